/*
 * Builds the details pane once and keeps it in step with SelectionDetails through three change
 * signals. Each signal redraws only its own part: the four text labels, the preview, or the two
 * keep buttons. The constructor calls all three show methods after connecting, so the pane starts
 * filled. The buttons write the choice back only when clicked.
 */
#include "results/views/SelectionDetailsView.h"

#include "results/SelectionDetails.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pairsift {

namespace {

constexpr int PreviewSide = 96;

QLabel* valueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Text can be selected and copied but not edited; a minimum width of 1 lets a long name wrap
    // instead of widening the pane.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->setMinimumWidth(1);
    return label;
}

} // namespace

SelectionDetailsView::SelectionDetailsView(SelectionDetails& details, QWidget* parent)
    : QWidget(parent)
    , m_details(details)
    , m_preview(new QLabel(this))
    , m_name(valueLabel(this))
    , m_kind(valueLabel(this))
    , m_size(valueLabel(this))
    , m_date(valueLabel(this))
    , m_preferOld(new QRadioButton(QStringLiteral("Keep older files"), this))
    , m_preferNew(new QRadioButton(QStringLiteral("Keep newer files"), this))
{
    // Room for a path of a few folders without squeezing the list.
    setMinimumWidth(260);
    // A fixed square keeps the layout from moving when the picture changes size or is empty.
    m_preview->setFixedSize(PreviewSide, PreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // A wrapped path is measured at the width it is drawn with.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Kind:"), m_kind);
    form->addRow(QStringLiteral("Size:"), m_size);
    form->addRow(QStringLiteral("Created:"), m_date);

    // The group makes the two buttons exclusive, so checking one unchecks the other.
    auto* choices = new QButtonGroup(this);
    choices->addButton(m_preferOld);
    choices->addButton(m_preferNew);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addLayout(form);
    // The stretch pushes the keep choices to the bottom of the pane.
    layout->addStretch(1);
    layout->addWidget(m_preferOld);
    layout->addWidget(m_preferNew);

    // Only a click writes the setting; showing the setting never does.
    connect(m_preferOld, &QRadioButton::clicked, this, [this] { m_details.setPreferOldFiles(true); });
    connect(m_preferNew, &QRadioButton::clicked, this, [this] { m_details.setPreferNewFiles(true); });
    connect(&m_details, &SelectionDetails::selectionChanged, this, &SelectionDetailsView::showSelection);
    connect(&m_details, &SelectionDetails::previewChanged, this, &SelectionDetailsView::showPreview);
    connect(&m_details, &SelectionDetails::preferFilesChanged, this, &SelectionDetailsView::showPreferFiles);
    // Filled from the details object's current state, since its signals only report later changes.
    showSelection();
    showPreview();
    showPreferFiles();
}

void SelectionDetailsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Squeezed below the wrapped name's height, the form keeps the squeezed heights when it grows again;
    // laid out afresh, the name gets every line it needs.
    layout()->invalidate();
}

void SelectionDetailsView::showSelection()
{
    m_name->setText(m_details.selectedFileName());
    m_kind->setText(m_details.selectedFileKind());
    m_size->setText(m_details.selectedFileSize());
    m_date->setText(m_details.selectedFileDate());
}

void SelectionDetailsView::showPreview()
{
    QImage picture = m_details.preview();
    // Pictures are only ever shrunk, keeping their aspect ratio: 400×200 becomes 96×48, while a
    // 50×50 picture keeps its own size.
    if (picture.width() > PreviewSide || picture.height() > PreviewSide)
        picture = picture.scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_preview->setPixmap(QPixmap::fromImage(picture));
}

void SelectionDetailsView::showPreferFiles()
{
    // setChecked() does not emit clicked(), so showing the setting never calls back into the
    // details object.
    m_preferOld->setChecked(m_details.preferOldFiles());
    m_preferNew->setChecked(m_details.preferNewFiles());
}

} // namespace pairsift
