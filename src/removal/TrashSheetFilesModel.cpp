/*
 * Serves as the Qt table model for the staged-files list. It holds no rows of its own: every row,
 * name, failure text and error mark is read live from the controller that owns it. Because the
 * rows live in the controller, the controller must make every change to its list inside
 * replaceRows or removeRowRanges, so that views hear about the change around it. reloadData
 * repaints every cell after marks or failure texts change without rows moving. data builds the
 * icon, error and name columns for each row from that controller state.
 */
#include "removal/TrashSheetFilesModel.h"

#include "removal/TrashSheetController.h"
#include "results/IconAndKindCache.h"

#include "support/foundation/FallbackIcons.h"

#include <QIcon>

namespace pairsift {
namespace {

// Above this many ranges a removal is one reset.
constexpr qsizetype maximumRemovedRanges = 64;

} // namespace

TrashSheetFilesModel::TrashSheetFilesModel(TrashSheetController* controller)
    : QAbstractTableModel(controller)
    , m_controller(controller)
{
}

void TrashSheetFilesModel::replaceRows(const std::function<void()>& change)
{
    beginResetModel();
    change();
    endResetModel();
}

// The ranges must come in descending row order, because each beginRemoveRows uses the row numbers
// as they are at that moment. Removing a lower range first would shift every range above it. erase
// must remove exactly the rows of the range it is given.
void TrashSheetFilesModel::removeRowRanges(const QList<RowRange>& bottomUp,
    const std::function<void(const RowRange&)>& erase)
{
    // With 65 or more ranges the list is changed inside one model reset, so the views do not run
    // one remove notification per range.
    if (bottomUp.size() > maximumRemovedRanges) {
        replaceRows([&] {
            for (const RowRange& range : bottomUp)
                erase(range);
        });
        return;
    }
    for (const RowRange& range : bottomUp) {
        beginRemoveRows({}, range.first, range.last);
        erase(range);
        endRemoveRows();
    }
}

void TrashSheetFilesModel::reloadData()
{
    // An empty list emits nothing, since index(rowCount() - 1, …) would then ask for row -1.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

QString TrashSheetFilesModel::columnIdentifier(int column)
{
    switch (column) {
    case IconColumn:
        return QStringLiteral("iconColumn");
    case ErrorColumn:
        return QStringLiteral("errorColumn");
    default:
        return QStringLiteral("nameColumn");
    }
}

int TrashSheetFilesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_controller->deletedFiles().size());
}

int TrashSheetFilesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrashSheetFilesModel::data(const QModelIndex& index, int role) const
{
    // The row check makes a stale index past the end of the controller's list return an empty
    // value instead of reading outside it.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FileItem& file = *m_controller->deletedFiles().at(index.row());
    const QString reason = m_controller->failureText(file.name());
    switch (index.column()) {
    case IconColumn: {
        if (role != Qt::DecorationRole)
            return {};
        return m_controller->icons().iconForListType(m_controller->listTypeName(index.row()));
    }
    case ErrorColumn: {
        // A file shows the error icon when it has a failure text or only an error mark. The
        // tooltip then carries the text, which is empty in the mark-only case.
        const bool showsError = !reason.isEmpty() || m_controller->hasErrorMark(file.name());
        if (role == ErrorMarkRole)
            return showsError;
        if (role == Qt::DecorationRole && showsError)
            return themeIcon(QStringLiteral("dialog-error"), FallbackIcon::Error);
        if (role == Qt::ToolTipRole && showsError)
            return reason;
        return {};
    }
    default:
        if (role == Qt::DisplayRole)
            return file.name();
        if (role == Qt::ToolTipRole)
            return reason.isEmpty() ? file.name() : file.name() + QLatin1Char('\n') + reason;
        return {};
    }
}

QVariant TrashSheetFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == NameColumn)
        return tr("File");
    return {};
}

} // namespace pairsift
