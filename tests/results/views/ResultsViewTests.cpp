/*
 * Tests the results window, where duplicate groups are listed with file rows, check boxes mark
 * files for removal, and a details pane and a shared preview window follow the selection. Every
 * test starts from the fixture: one group "a" of three files is loaded through the controller and
 * expanded in the shown and exposed view, with animations off. Tests drive the view with simulated
 * clicks and key presses on the list viewport, its header and the preview panel. They then check
 * the controller's selection, marks, details and preview state. Where expansion or resizing
 * schedules layout work, the tests call processEvents before checking.
 */
#include "results/ResultsTestSupport.h"

#include "model/QuickLookImage.h"
#include "results/ResultsListModel.h"
#include "results/SelectionDetails.h"
#include "results/views/PreviewPictureView.h"
#include "results/views/PreviewWindow.h"
#include "results/views/ResultsView.h"
#include "results/views/SelectionDetailsView.h"
#include "settings/PairsiftDefaults.h"
#include "support/foundation/PairsiftColors.h"
#include "testkit/EventLoopWait.h"
#include "ui/Animations.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QStyleOptionViewItem>
#include <QTest>

#include <functional>
#include <tuple>

namespace pairsift {
namespace {

// Fixture whose view wraps the base's controller; group a's files are named /loc/a0, /loc/a1 and
// /loc/a2, in list order.
class ResultsViewTest : public test::ResultsFixture {
protected:
    void SetUp() override
    {
        // A zero duration lets expanding, collapsing and showing the preview settle without
        // waiting on timed transitions.
        Animations::setDuration(0);
        // addGroup returns the group's digest, the key that group(), groupIndex() and fileIndex()
        // take; it must precede the load so the group is listed.
        a = addGroup(QStringLiteral("a"), 3);
        controller.loadFilesFromDatabase();
        view.resize(900, 400);
        view.show();
        // Rows have no usable visual rects until the window is exposed, so every later click
        // position depends on this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Expanded, so group a's file rows have on-screen rects to click.
        list().expand(groupIndex(a));
    }
    KeyForwardingOutlineView& list() { return *view.dupView(); }
    // Marks of group a's files in row order; after a plain click on the third box it reads {false,
    // false, true}.
    QList<bool> marks()
    {
        QList<bool> result;
        for (const FileItemPtr& file : group(a)->files())
            result.append(file->markedForRemoval());
        return result;
    }
    // Clicks the check box of a row as the user does.
    void clickBox(const QModelIndex& index, Qt::KeyboardModifiers modifiers)
    {
        // The option mirrors what the view paints, so the style reports the same check indicator
        // rect the user sees inside the row.
        QStyleOptionViewItem option;
        option.initFrom(&list());
        option.rect = list().visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list().style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list());
        // Clicking the indicator's centre toggles the box rather than just selecting the row.
        QTest::mouseClick(list().viewport(), Qt::LeftButton, modifiers, box.center());
    }
    // Name of the file the shared preview shows; empty when no panel exists or it has no current
    // item.
    QString previewed()
    {
        PreviewWindow* panel = view.sharedPreviewPanel();
        return panel && panel->currentPreviewItem() ? panel->currentPreviewItem()->name() : QString();
    }
    // Replaces the selection with whole rows; an empty list leaves nothing selected.
    void selectRows(const QModelIndexList& rows)
    {
        list().selectionModel()->clearSelection();
        for (const QModelIndex& row : rows)
            list().selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QByteArray a;
    // Built from the base's controller, which exists before this member is constructed.
    ResultsView view{controller};
};

// The rows name no file on disk: the preview is made on its worker from the workspace icon, which the
// main thread draws for it.
TEST_F(ResultsViewTest, aFileThatIsNoPictureIsPreviewedByItsIconAtTheFullSize)
{
    // The details start with a placeholder image; the real preview arrives later, so the test
    // waits for it to differ.
    const QImage placeholder = controller.details()->preview();
    list().setCurrentIndex(fileIndex(a, 1));
    ASSERT_TRUE(test::waitUntil([&] { return controller.details()->preview() != placeholder; }));
    // The icon comes at the full 96 by 96, not at the size of the list's icon column.
    EXPECT_EQ(controller.details()->preview().size(), QSize(96, 96));
    // The file item keeps the same image the details show.
    EXPECT_EQ(group(a)->files()[1]->preview(), controller.details()->preview());
}

// With a GUI application a file that is no picture has its workspace icon; the empty path names no file.
TEST_F(ResultsViewTest, aPreviewIsTheIconOfAPathThatNamesAFile)
{
    // Each case pairs a path with the size expected when asking for a 64 by 64 icon.
    const struct {
        QString path;
        QSize expected;
    } cases[] = {
        {QStringLiteral("/loc/a1"), {64, 64}},
        {QStringLiteral("notes.txt"), {64, 64}}, // relative: still a file's name
        {QStringLiteral(""), {0, 0}},
        {QString(), {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageWithPreviewOfFileAtPath(c.path, {64, 64}, true).size(), c.expected) << c.path.toStdString();
}

TEST_F(ResultsViewTest, afterSelectAllACtrlClickOnAFileDeselectsOnlyThatFile)
{
    // Selecting all selects the group row and its three file rows.
    list().selectAll();
    // The size column is clicked so the press lands away from the check box and only changes the
    // selection.
    const QRect second = list().visualRect(fileIndex(a, 1, ResultsListModel::FileSizeColumn));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
    const QList<std::pair<QModelIndex, bool>> rows = {
        {groupIndex(a), true}, {fileIndex(a, 0), true}, {fileIndex(a, 1), false}, {fileIndex(a, 2), true}};
    for (const auto& [row, isSelected] : rows)
        EXPECT_EQ(controller.selectionModel()->isRowSelected(row), isSelected) << row.row();
}

// A plain box click marks one file; an Alt click on a1 marks every other file of the group, so a0
// and a2, giving 200 B for two files.
TEST_F(ResultsViewTest, boxClicksMarkAndAnOptionClickKeepsOnlyTheClickedFile)
{
    clickBox(fileIndex(a, 2), Qt::NoModifier);
    EXPECT_EQ(marks(), (QList<bool>{false, false, true}));
    clickBox(fileIndex(a, 1), Qt::AltModifier);
    EXPECT_EQ(marks(), (QList<bool>{true, false, true}));
    EXPECT_EQ(controller.selectionInfoText(), QStringLiteral("Selected 2 files (200 B)"));
    // The group's box acts on all its files at once.
    clickBox(groupIndex(a), Qt::NoModifier); // from mixed: every file
    EXPECT_EQ(marks(), (QList<bool>{true, true, true}));
    EXPECT_EQ(controller.selectionInfoText(), QStringLiteral("Selected 0 files (0 B)"));
}

TEST_F(ResultsViewTest, previewFollowsTheArrowsWhileTheListKeepsTheKeyboard)
{
    // Space on the focused list opens the preview for the current file, a0.
    controller.selectItemInGroup(group(a), 0);
    list().setFocus();
    QTest::keyClick(&list(), Qt::Key_Space);
    ASSERT_TRUE(view.isPreviewVisible());
    EXPECT_EQ(previewed(), QStringLiteral("/loc/a0"));
    EXPECT_EQ(QApplication::focusWidget(), &list());
    // The panel refuses focus, which is why the keys keep reaching the list.
    EXPECT_TRUE(view.sharedPreviewPanel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    // Moving the current row down moves the preview to a1 without reopening it.
    QTest::keyClick(&list(), Qt::Key_Down);
    EXPECT_EQ(previewed(), QStringLiteral("/loc/a1"));
    // A key pressed in the preview reaches the list.
    QTest::keyClick(view.sharedPreviewPanel(), Qt::Key_Down);
    EXPECT_EQ(list().currentIndex(), fileIndex(a, 2));
    EXPECT_EQ(previewed(), QStringLiteral("/loc/a2"));
    // Space pressed in the panel is forwarded too and closes the preview.
    QTest::keyClick(view.sharedPreviewPanel(), Qt::Key_Space);
    EXPECT_FALSE(view.isPreviewVisible());
}

TEST_F(ResultsViewTest, aPictureFillsThePreviewFromItsFirstFrameNeverAboveItsOwnSizeAndEscCloses)
{
    // Both copies get this digest so they form one group.
    const QByteArray digest(20, 'p');
    // Wider and taller than the panel's opening size, so the first case has to scale the picture
    // down.
    const QSize pictureSize(900, 700);
    QImage image(pictureSize, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = tree.path(QStringLiteral("beach.png"));
    ASSERT_TRUE(image.save(path));
    for (const QString& copy : {path, tree.path(QStringLiteral("beach copy.png"))}) {
        // The size 100 is only the stored size; it does not have to match the picture's bytes.
        ASSERT_TRUE(store->addFile(copy, 100, QDateTime(), QStringLiteral("directory"), tree.root()));
        ASSERT_TRUE(store->updateFile(copy, digest));
    }
    controller.loadFilesFromDatabase();
    list().expand(groupIndex(digest));
    controller.selectItemInGroup(group(digest), 0);
    list().setFocus();
    QTest::keyClick(&list(), Qt::Key_Space);
    PreviewWindow* panel = view.sharedPreviewPanel();
    ASSERT_TRUE(panel && view.isPreviewVisible());
    PreviewPictureView* picture = panel->pictureView();
    // The picture is decoded asynchronously, so the test waits for a non-null picture before
    // measuring.
    ASSERT_TRUE(test::waitUntil([&] { return !picture->picture().isNull(); }));

    // Smaller and larger than the picture: it fills the room one way, keeps its shape, never grows past itself.
    for (const QSize& inside : {panel->size(), QSize(300, 500), QSize(1400, 1000)}) {
        panel->resize(inside);
        QCoreApplication::processEvents();
        const QRect shown = picture->pictureRect();
        EXPECT_TRUE(picture->rect().contains(shown));
        EXPECT_EQ(shown.center(), picture->rect().center());
        // At least one side fills the view, capped at the picture's side: at 300 by 500 the width
        // fills, so the height stays near 233.
        EXPECT_TRUE(shown.width() == std::min(picture->width(), pictureSize.width())
                    || shown.height() == std::min(picture->height(), pictureSize.height()));
        // The shape is kept: 900/700 is about 1.286.
        EXPECT_NEAR(double(shown.width()) / shown.height(), 900.0 / 700.0, 0.01);
        EXPECT_LE(shown.width(), pictureSize.width());
    }
    // After the last, 1400 by 1000, case the picture is shown at exactly its own 900 by 700.
    EXPECT_EQ(picture->pictureRect().size(), pictureSize);

    // Escape on the list closes the preview.
    QTest::keyClick(&list(), Qt::Key_Escape);
    EXPECT_FALSE(view.isPreviewVisible());
}

TEST_F(ResultsViewTest, thePreviewStepsThroughEverySelectedFileAndIsControlledOnlyWhileOpen)
{
    // Chosen while the preview was closed: opening it from the menu still shows this selection.
    controller.selectItemInGroup(group(a), 0);
    // Two launches open and then close the preview, so the selection below is made while it is
    // closed.
    view.launchQuickLook();
    view.launchQuickLook();
    selectRows({fileIndex(a, 2), groupIndex(a), fileIndex(a, 1)});
    // No preview panel is current while the preview is closed.
    EXPECT_EQ(view.previewPanel(), nullptr);
    view.togglePreviewPanel();
    PreviewWindow* panel = view.sharedPreviewPanel();
    ASSERT_TRUE(view.isPreviewVisible());
    EXPECT_EQ(view.previewPanel(), panel);
    // The group stands for its kept file, which its own row already brings: three distinct files.
    EXPECT_EQ(panel->numberOfItems(), 3);
    QStringList stepped{previewed()};
    // Three nexts go a1, a2 and then wrap to a0; the previous goes back across the wrap to a2.
    for (QToolButton* button : {panel->nextButton(), panel->nextButton(), panel->nextButton(), panel->previousButton()}) {
        QTest::mouseClick(button, Qt::LeftButton);
        stepped.append(previewed());
    }
    EXPECT_EQ(stepped, (QStringList{"/loc/a0", "/loc/a1", "/loc/a2", "/loc/a0", "/loc/a2"}));

    // A reload keeps the file on show while it is still among the items.
    selectRows({fileIndex(a, 2)});
    EXPECT_EQ(panel->numberOfItems(), 1);
    EXPECT_EQ(previewed(), QStringLiteral("/loc/a2"));
    // Toggling again closes the preview, and the view drops its current panel.
    view.togglePreviewPanel();
    EXPECT_FALSE(view.isPreviewVisible());
    EXPECT_EQ(view.previewPanel(), nullptr);
}

// A file of a collapsed group stays selected, out of sight: the preview leaves it out until it is shown.
TEST_F(ResultsViewTest, thePreviewTakesOnlyTheSelectedRowsTheListShows)
{
    // Group b is added after the fixture's expansion, so it is listed collapsed.
    const QByteArray b = addGroup(QStringLiteral("b"), 2);
    controller.loadFilesFromDatabase();
    ASSERT_TRUE(list().isExpanded(groupIndex(a)));
    ASSERT_FALSE(list().isExpanded(groupIndex(b)));
    // Names of the files the view would hand the preview, in that order.
    const auto collected = [this] {
        QStringList names;
        for (const FileItemPtr& file : view.selectedItemsForQuickLook())
            names.append(file->name());
        return names;
    };
    // Each case holds a selection and the files the preview should collect with group a expanded
    // and collapsed.
    const struct {
        const char* selection;
        std::function<void()> select;
        QStringList whileExpanded;
        QStringList whileCollapsed;
    } cases[] = {
        {"a file", [&] { controller.selectItemInGroup(group(a), 1); }, {"/loc/a1"}, {}},
        // Group a stands for its kept file once its own files are out of sight; b is collapsed throughout.
        {"every row", [&] { list().selectAll(); }, {"/loc/a0", "/loc/a1", "/loc/a2", "/loc/b0"}, {"/loc/a0", "/loc/b0"}},
    };
    for (const auto& c : cases) {
        list().expand(groupIndex(a));
        c.select();
        // Collapsing a after selecting hides its file rows while they stay selected.
        list().collapse(groupIndex(a));
        QCoreApplication::processEvents();
        // Opens the preview; the matching launch at the loop's end closes it for the next case.
        view.launchQuickLook();
        ASSERT_TRUE(view.isPreviewVisible());
        EXPECT_EQ(collected(), c.whileCollapsed) << c.selection << ", collapsed, then opened";
        EXPECT_EQ(view.sharedPreviewPanel()->numberOfItems(), c.whileCollapsed.size()) << c.selection;
        // While the preview is open it follows the rows that appear and disappear.
        const struct {
            const char* step;
            std::function<void()> change;
            const QStringList& shown;
        } steps[] = {
            {"a expanded", [&] { list().expand(groupIndex(a)); }, c.whileExpanded},
            {"all collapsed", [&] { controller.collapseAll(); }, c.whileCollapsed},
            {"all expanded", [&] { controller.expandAll(); }, c.whileExpanded},
            {"all collapsed again", [&] { controller.collapseAll(); }, c.whileCollapsed},
        };
        for (const auto& step : steps) {
            // collapseAll and expandAll act through the controller and must also fold and unfold
            // the list.
            step.change();
            QCoreApplication::processEvents();
            EXPECT_EQ(collected(), step.shown) << c.selection << ", " << step.step << " while open";
        }
        view.launchQuickLook();
    }
}

// The details show a selected row the list shows: a file of a collapsed group is no row.
TEST_F(ResultsViewTest, theDetailsShowOnlyASelectedRowTheListShows)
{
    const QByteArray b = addGroup(QStringLiteral("b"), 2);
    controller.loadFilesFromDatabase();
    // The size column cell selects the row without hitting its check box.
    const auto clickRow = [this](const QModelIndex& row) {
        const QRect cell = list().visualRect(row.siblingAtColumn(ResultsListModel::FileSizeColumn));
        QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    // Expected name label text after group a is collapsed and after it is expanded again; an empty
    // string means the details show no name.
    const struct {
        const char* selection;
        std::function<void()> select;
        QString whileCollapsed;
        QString whileExpanded;
    } cases[] = {
        {"a file", [&] { clickRow(fileIndex(a, 1)); }, QString(), "/loc/a1"},
        {"every row", [&] { clickRow(fileIndex(a, 1)); list().selectAll(); }, "a0", "/loc/a1"},
        // Its files were not shown, so not selected: they stay out once shown.
        {"every row, a collapsed", [&] {
             clickRow(fileIndex(a, 1));
             list().collapse(groupIndex(a));
             list().selectAll();
         }, "a0", "a0"},
    };
    for (const auto& c : cases) {
        list().expand(groupIndex(a));
        list().expand(groupIndex(b));
        c.select();
        for (const auto& [step, isExpanded, shown] :
             {std::tuple("collapsed", false, c.whileCollapsed), std::tuple("expanded again", true, c.whileExpanded)}) {
            // Group a is folded or unfolded directly on the list, then the queued updates run
            // before the details are read.
            isExpanded ? list().expand(groupIndex(a)) : list().collapse(groupIndex(a));
            QCoreApplication::processEvents();
            EXPECT_EQ(view.detailsView()->nameLabel()->text(), shown) << c.selection << ", " << step;
            // The controller's idea of each group's expansion must match the list's after every
            // step.
            for (const QByteArray& digest : {a, b})
                EXPECT_EQ(controller.isGroupExpanded(group(digest)), list().isExpanded(groupIndex(digest))) << step;
        }
    }
}

// Squeezed at the window's minimum size, the name gets back all the lines it needs once the window grows.
TEST_F(ResultsViewTest, theDetailsShowTheWholeNameOnceTheWindowGrowsBack)
{
    // A long name forces the label to wrap onto several lines.
    const QByteArray b = addGroup(QStringLiteral("Holidays by the lake in the summer of the year before last "), 2);
    controller.loadFilesFromDatabase();
    list().expand(groupIndex(b));
    controller.selectItemInGroup(group(b), 1);
    const QLabel& name = *view.detailsView()->nameLabel();
    // Normal size, squeezed to the minimum size hint, then normal again.
    for (const QSize& size : {QSize(900, 400), view.minimumSizeHint(), QSize(900, 400)}) {
        view.resize(size);
        QCoreApplication::processEvents();
    }
    // The label must be at least as tall as its text needs at its current width.
    EXPECT_GE(name.height(), name.heightForWidth(name.width()));
}

TEST_F(ResultsViewTest, zoomFramesAreTheIconColumnOfAShownRowOnScreen)
{
    // Listed above a: b, then c, both collapsed.
    const QByteArray b = addGroup(QStringLiteral("b"), 40);
    addGroup(QStringLiteral("c"), 40, 50);
    controller.loadFilesFromDatabase();
    controller.selectItemInGroup(group(a), 1);
    // Collects the selected shown rows, here a1, as the preview's items.
    view.quickLookSelectedItems();
    // Parented to the view, which therefore owns and deletes the panel.
    PreviewWindow& panel = *new PreviewWindow(view, controller.icons(), &view);
    const FileItemPtr shown = group(a)->fileAtIndex(1);
    const QRect frame = view.sourceFrameOnScreenForPreviewItem(panel, shown);
    const QModelIndex nameCell = fileIndex(a, 1, ResultsListModel::NameColumn);
    ASSERT_FALSE(frame.isNull());
    // The frame covers the 16-pixel icon column across the full height of the row.
    EXPECT_EQ(frame.size(), QSize(16, list().visualRect(nameCell).height()));
    // Its top-left corner maps back onto a1's name cell.
    EXPECT_EQ(list().indexAt(list().viewport()->mapFromGlobal(frame.topLeft())), nameCell);
    // Looking a1 up by its local file URL gives the same frame.
    EXPECT_EQ(view.frameForURL(panel, QUrl::fromLocalFile(QStringLiteral("/loc/a1"))), frame);

    // Rows not shown: a file of a collapsed group, a file pushed below the view, nothing at the path.
    const FileItemPtr folded = group(b)->fileAtIndex(0);
    // b is still collapsed, so its first file has no visible row and no frame.
    EXPECT_EQ(view.visibleItemWithFileInfo(folded), nullptr);
    EXPECT_TRUE(view.frameForURL(panel, QUrl::fromLocalFile(QStringLiteral("/loc/b0"))).isNull());
    list().expand(groupIndex(b));
    // Expanding b's 40 rows pushes a1 below the viewport, so it counts as not shown.
    EXPECT_EQ(view.visibleItemWithFileInfo(shown), nullptr);
    EXPECT_TRUE(view.sourceFrameOnScreenForPreviewItem(panel, shown).isNull());
    list().scrollToBottom();
    // Scrolling to the bottom brings a1 back into view.
    EXPECT_EQ(view.visibleItemWithFileInfo(shown), shown);
    // With nothing selected the collected items are empty, so no frame is given even for a visible
    // row.
    selectRows({});
    view.quickLookSelectedItems();
    EXPECT_TRUE(view.sourceFrameOnScreenForPreviewItem(panel, shown).isNull()) << "nothing collected, no zoom";
}

TEST_F(ResultsViewTest, thePreviewOpensWhollyOnTheMainWindowsScreen)
{
    // The screen's available area, excluding areas the system reserves.
    const QRect screen = view.screen()->availableGeometry();
    controller.selectItemInGroup(group(a), 0);
    // Near the bottom-right corner, where a preview placed beside the window would spill off the
    // screen.
    view.move(screen.right() - 200, screen.bottom() - 150);
    view.launchQuickLook();
    PreviewWindow* panel = view.sharedPreviewPanel();
    EXPECT_TRUE(screen.contains(panel->frameGeometry())) << "opened beside a window near the corner";

    // A frame the user left where no screen is now is not restored; one on a screen is.
    const struct {
        QPoint left;
        bool isKept;
    } cases[] = {{{screen.left() - 4000, screen.top() + 10}, false}, {screen.topLeft() + QPoint(5, 7), true}};
    for (const auto& testCase : cases) {
        panel->move(testCase.left);
        // Closes the open preview; the next launch reopens it, which is when a saved frame is
        // restored or dropped.
        view.launchQuickLook();
        view.launchQuickLook();
        EXPECT_TRUE(screen.contains(panel->frameGeometry()));
        EXPECT_EQ(panel->frameGeometry().topLeft() == testCase.left, testCase.isKept);
    }
}

TEST_F(ResultsViewTest, onlyColumnsWithAnOrderTakeHeaderClicks)
{
    QHeaderView* header = list().header();
    // Clicks the middle of the section, at half the header's height.
    const auto clickSection = [header](int column) {
        const int middle = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(middle, header->height() / 2));
    };
    QList<int> pressed;
    // Records every section the header treats as pressed.
    QObject::connect(header, &QHeaderView::sectionPressed, [&pressed](int column) { pressed.append(column); });
    for (int column : {int(ResultsListModel::DateCreatedColumn), int(ResultsListModel::MarkedForRemovalColumn),
                       int(ResultsListModel::FileSizeColumn)})
        clickSection(column);
    // Only the size column sorts; clicks on the date and mark columns are not even reported as
    // presses.
    EXPECT_EQ(pressed, QList<int>{ResultsListModel::FileSizeColumn}) << "the others do not even look pressed";
    EXPECT_EQ(header->sortIndicatorSection(), ResultsListModel::FileSizeColumn);
    // The chosen order is also stored as a setting.
    EXPECT_EQ(PairsiftDefaults::sortKey(), QStringLiteral("fileSize"));
}

TEST_F(ResultsViewTest, detailsFollowTheHighlightWhenTheKeepChoiceChanges)
{
    controller.selectItemInGroup(group(a), 0);
    const QModelIndex headName = fileIndex(a, 0, ResultsListModel::NameColumn);
    EXPECT_EQ(headName.data().toString(), QStringLiteral("/loc/a0"));
    // Row 0 holds the file that is kept, drawn in the top item colour.
    EXPECT_EQ(headName.data(Qt::ForegroundRole), QVariant(topItemColor()));

    // Switching to prefer new files reorders the group so that the newest file becomes row 0.
    QTest::mouseClick(view.detailsView()->preferNewFilesButton(), Qt::LeftButton);
    // The setting stores the choice as 1.
    EXPECT_EQ(PairsiftDefaults::preferFiles(), 1);
    EXPECT_TRUE(view.detailsView()->preferNewFilesButton()->isChecked());
    // The newest file is kept now; the highlight stayed on a0, now last, and the details show it.
    EXPECT_EQ(fileIndex(a, 0, ResultsListModel::NameColumn).data().toString(), QStringLiteral("/loc/a2"));
    // The highlight followed a0 to its new place in the last row.
    EXPECT_EQ(list().currentIndex().row(), 2);
    EXPECT_TRUE(list().selectionModel()->isRowSelected(2, groupIndex(a)));
    EXPECT_EQ(view.detailsView()->nameLabel()->text(), QStringLiteral("/loc/a0"));
    // Reordering the group does not collapse it.
    EXPECT_TRUE(list().isExpanded(groupIndex(a)));
}

} // namespace
} // namespace pairsift
