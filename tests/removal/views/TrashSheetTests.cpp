// The removal sheet's window offscreen over a temporary store: window-modal, the buttons follow the
// controller, and the completion tells whether files changed.
#include "removal/views/TrashSheet.h"

#include "RemovalScene.h"
#include "RemovalTestSupport.h"
#include "photolibs/ContainerType.h"
#include "platform/desktop/Trash.h"
#include "removal/TrashSheetController.h"
#include "removal/TrashSheetFilesModel.h"
#include "store/PairsiftDatabase.h"
#include "testkit/TemporaryTree.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace pairsift {
namespace {

// Returns the first child button whose text equals the title exactly. If no button matches, it
// records a non-fatal gtest failure naming the title and returns null.
QPushButton* button(QWidget* sheet, const QString& title)
{
    for (QPushButton* candidate : sheet->findChildren<QPushButton*>()) {
        if (candidate->text() == title)
            return candidate;
    }
    ADD_FAILURE() << "no button " << title.toStdString();
    return nullptr;
}

// The sheet over a shown window, with the scene's staged files listed; null when they never load.
TrashSheet* openLoadedSheet(QWidget& window, const test::RemovalScene& scene)
{
    // The window is shown before the sheet opens over it, as in the tests that open the sheet
    // directly.
    window.show();
    // The store is passed with the two further arguments left empty; the other tests pass a
    // completion callback as the last one.
    TrashSheet* sheet = TrashSheet::openOver(&window, scene.store, {}, {});
    // isBusy covers reading the staged list. This returns null if that read never ends within
    // waitUntil's limit, so callers ASSERT on the result.
    return test::waitUntil([&] { return !sheet->controller()->isBusy(); }) ? sheet : nullptr;
}

// One store and one window serve three sheets in turn, so the steps depend on their order. Nothing
// leaves both staged rows, Delete then removes the plain file, and PutBackGone sees only the
// photo.
TEST(TrashSheet, opensWindowModalAndReportsWhetherFilesChanged)
{
    test::TemporaryTree tree;
    std::shared_ptr<PairsiftDatabase> store = PairsiftDatabase::databaseWithPath(tree.path(QStringLiteral("store.db3")));
    ASSERT_TRUE(store);
    const QString plain = tree.writeFile(QStringLiteral("plain.txt"), "x");
    const QString photo = tree.writeFile(QStringLiteral("Lib.photolibrary/Masters/p.jpg"), "x");
    // Both files share the tree root but have different container types. With both selected,
    // Delete and Link is expected disabled; with only the plain file selected, enabled.
    ASSERT_TRUE(store->addFile(plain, 1, {}, containerTypeDirectory, tree.root()));
    ASSERT_TRUE(store->addFile(photo, 1, {}, containerTypeiPhoto, tree.root()));
    // Trashing in the store stages the files, and the sheet then lists them.
    ASSERT_TRUE(store->trashFile(plain, {}));
    ASSERT_TRUE(store->trashFile(photo, {}));

    QWidget window;
    window.show();
    // Nothing done; the plain file deleted; the photo, gone from its place, taken off the list by Put Back.
    enum class Step { Nothing, Delete, PutBackGone };
    for (Step step : {Step::Nothing, Step::Delete, Step::PutBackGone}) {
        // Empty until the completion runs, so a false result can be told apart from no call at
        // all.
        std::optional<bool> changed;
        TrashSheet* sheet = TrashSheet::openOver(&window, store, {}, [&](bool hasChanged) { changed = hasChanged; });
        EXPECT_EQ(QApplication::activeModalWidget(), sheet);
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        TrashSheetController* controller = sheet->controller();
        // Rows are read only after the staged list has loaded.
        ASSERT_TRUE(test::waitUntil([&] { return !controller->isBusy(); }));
        auto* table = sheet->findChild<QTableView*>();
        if (step == Step::PutBackGone) {
            // One row, because the Delete step before it already took the plain file off.
            ASSERT_EQ(table->model()->rowCount(), 1);
            // The photo is deleted from disk first. Put Back is still expected to drop its row,
            // and the completion to report a change.
            ASSERT_TRUE(QFile::remove(photo));
            table->selectRow(0);
            button(sheet, QStringLiteral("Put Back"))->click();
            ASSERT_TRUE(test::waitUntil([&] { return !controller->isRunning(); }));
            EXPECT_EQ(table->model()->rowCount(), 0);
            sheet->reject();
            ASSERT_TRUE(test::waitUntil([&] { return changed.has_value(); }));
            EXPECT_TRUE(*changed) << "its row left the store";
            continue;
        }
        // Nothing and Delete both start from both staged files.
        ASSERT_EQ(table->model()->rowCount(), 2);

        table->selectAll();
        // Selecting in the table is expected to reach the controller as row indexes.
        EXPECT_EQ(controller->selectionIndexes(), (QList<int>{0, 1}));
        EXPECT_FALSE(button(sheet, QStringLiteral("Delete and Link"))->isEnabled());
        EXPECT_EQ(controller->message(), QStringLiteral("Selected 2 files"));
        if (step == Step::Delete) {
            // The row order is not assumed. If deletedFiles' first entry is the plain file, row 0
            // is selected; otherwise row 1.
            table->selectRow(controller->deletedFiles().at(0)->name() == plain ? 0 : 1);
            EXPECT_TRUE(button(sheet, QStringLiteral("Delete and Link"))->isEnabled());
            button(sheet, QStringLiteral("Delete"))->click();
            ASSERT_TRUE(test::waitUntil([&] { return !controller->isRunning(); }));
            // Only the plain file should show up among the tree's trashed paths; the photo stays.
            EXPECT_EQ(test::trashedPaths(tree.root()), QStringList{plain});
            EXPECT_EQ(table->model()->rowCount(), 1);
        }
        sheet->reject();
        // The completion may arrive after reject returns, so the test waits for it.
        ASSERT_TRUE(test::waitUntil([&] { return changed.has_value(); }));
        // Only the Delete step reports a change; closing after doing nothing reports false.
        EXPECT_EQ(*changed, step == Step::Delete);
    }
}

// The texts of the sheet's labels, the status line among them.
QStringList labelTexts(const QWidget* sheet)
{
    // Collects the text of every label in the sheet, in findChildren order.
    QStringList all;
    for (const QLabel* label : sheet->findChildren<QLabel*>())
        all.append(label->text());
    return all;
}

TEST(TrashSheet, showsWhyAFileWasNotRemovedAndAsksBeforeDeletingPermanently)
{
    test::RemovalScene scene;
    const QString staged = scene.addFile(QStringLiteral("copy.txt"));
    QWidget window;
    TrashSheet* sheet = openLoadedSheet(window, scene);
    ASSERT_TRUE(sheet);
    TrashSheetController* controller = sheet->controller();
    auto* table = sheet->findChild<QTableView*>();
    // Selects the only row, clicks Delete and waits for the run to end. It returns whether the run
    // ended within waitUntil's limit.
    const auto clickDelete = [&] {
        table->selectRow(0);
        button(sheet, QStringLiteral("Delete"))->click();
        return test::waitUntil([&] { return !controller->isRunning(); });
    };

    // New content of another size, so the removal is expected to be refused for a changed size.
    scene.tree.writeFile(QStringLiteral("copy.txt"), "same, edited");
    ASSERT_TRUE(clickDelete());
    const QModelIndex error = table->model()->index(0, TrashSheetFilesModel::ErrorColumn);
    EXPECT_FALSE(error.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(error.data(Qt::ToolTipRole).toString(), QStringLiteral("Not removed: its size has changed."));
    EXPECT_TRUE(labelTexts(sheet).contains(QStringLiteral("1 file was not removed: its size has changed. Scan again to see the current duplicates.")));

    // Restoring the staged content passes the size check. The swapped file system is then expected
    // to refuse the Trash, which leaves an error mark.
    scene.tree.writeFile(QStringLiteral("copy.txt"), test::RemovalScene::content);
    controller->setFileSystem(RemovalFileSystem::withTrash({}));
    ASSERT_TRUE(clickDelete());
    ASSERT_TRUE(controller->hasErrorMark(staged));
    // The Trash refuses it again: only then is it offered for permanent deletion, and neither Enter nor
    // Esc deletes it.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        table->selectRow(0);
        button(sheet, QStringLiteral("Delete"))->click();
        QMessageBox* alert = nullptr;
        // The confirmation may be opened asynchronously, so the test polls until the active modal
        // widget is a message box.
        ASSERT_TRUE(test::waitUntil([&] { return (alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }));
        EXPECT_EQ(alert->text(), QStringLiteral("Delete 1 file permanently?"));
        // Cancel is the default button, so Return picks Cancel instead of deleting.
        EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Cancel"));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The key goes straight to the alert. Both keys are expected to return modality to the
        // sheet without starting a run or touching the file.
        QApplication::sendEvent(alert, &press);
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeModalWidget() == sheet; }));
        EXPECT_FALSE(controller->isRunning());
        EXPECT_TRUE(QFileInfo(staged).isFile());
    }
    sheet->reject();
}

TEST(TrashSheet, saysWhatItIsDoingAndEnterOnlyClosesIt)
{
    test::RemovalScene scene;
    const QString staged = scene.addFile(QStringLiteral("copy.txt"));
    QWidget window;
    window.show();
    std::optional<bool> changed;
    TrashSheet* sheet = TrashSheet::openOver(&window, scene.store, {}, [&](bool hasChanged) { changed = hasChanged; });
    TrashSheetController* controller = sheet->controller();
    const QList<QPushButton*> actions = {button(sheet, QStringLiteral("Delete")),
        button(sheet, QStringLiteral("Delete and Link")), button(sheet, QStringLiteral("Put Back"))};
    // Picks the progress bar whose maximum is 0, the setting Qt shows as a busy indicator.
    const auto* indicator = [&]() -> QProgressBar* {
        for (QProgressBar* bar : sheet->findChildren<QProgressBar*>()) {
            if (bar->maximum() == 0)
                return bar;
        }
        return nullptr;
    }();
    ASSERT_TRUE(indicator);

    // Until the staged list is read, nothing can be asked of it.
    EXPECT_TRUE(labelTexts(sheet).contains(TrashSheetController::loadingMessage));
    EXPECT_TRUE(indicator->isVisible());
    for (const QPushButton* action : actions)
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    // After loading, the status is expected to read idle and the indicator to hide.
    ASSERT_TRUE(test::waitUntil([&] { return !controller->isBusy(); }));
    EXPECT_TRUE(labelTexts(sheet).contains(TrashSheetController::idleMessage));
    EXPECT_FALSE(indicator->isVisible());

    // No row is selected, so each action should only show a hint and not run. Put Back has a hint
    // of its own.
    for (QPushButton* action : actions) {
        action->click();
        EXPECT_FALSE(controller->isRunning()) << action->text().toStdString();
        const QString& hint = action->text() == QStringLiteral("Put Back") ? TrashSheetController::emptyPutBackSelectionMessage
                                                                           : TrashSheetController::emptySelectionMessage;
        EXPECT_TRUE(labelTexts(sheet).contains(hint)) << action->text().toStdString();
    }
    // The staged row is still in the store after the empty clicks.
    EXPECT_EQ(scene.stagedRows(), QStringList{staged});

    // Enter dismisses the sheet: it never opens the help nor starts a removal, wherever the focus is.
    int helpRequests = 0;
    QObject::connect(sheet, &TrashSheet::helpRequested, [&] { ++helpRequests; });
    auto* table = sheet->findChild<QTableView*>();
    table->selectRow(0);
    // The sheet is made the active window, so focus and key events reach it.
    QApplication::setActiveWindow(sheet);
    button(sheet, QStringLiteral("Help"))->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), button(sheet, QStringLiteral("Help")));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return is sent to the focused Help button. The sheet is expected to close with no change, no
    // help request and the file still on disk.
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    ASSERT_TRUE(test::waitUntil([&] { return changed.has_value(); }));
    EXPECT_FALSE(*changed);
    EXPECT_EQ(helpRequests, 0);
    EXPECT_TRUE(QFileInfo(staged).isFile());
}

TEST(TrashSheet, closesAtOnceWhileTheStagedFilesLoadAndChangesNothing)
{
    test::RemovalScene scene;
    QStringList staged;
    // 200 rows are staged in one transaction. The test asserts the load is still busy right after
    // the sheet opens.
    ASSERT_TRUE(scene.store->beginTransaction());
    for (int index = 0; index < 200; ++index)
        staged.append(scene.addFile(QStringLiteral("copy %1.txt").arg(index)));
    ASSERT_TRUE(scene.store->commit());
    // Sorted, the order the final comparison with stagedRows expects.
    staged.sort();
    QWidget window;
    window.show();
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        std::optional<bool> changed;
        // A QPointer because the sheet is expected to delete itself after closing; the pointer
        // becomes null when it does.
        QPointer<TrashSheet> sheet = TrashSheet::openOver(&window, scene.store, {}, [&](bool hasChanged) { changed = hasChanged; });
        ASSERT_TRUE(sheet->controller()->isBusy());
        QApplication::setActiveWindow(sheet);
        ASSERT_TRUE(QApplication::focusWidget() && sheet->isAncestorOf(QApplication::focusWidget()));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        // Closed without waiting for the load; what it read is never listed.
        EXPECT_EQ(changed, std::optional<bool>(false));
        // Whatever the load reads after closing is never listed.
        EXPECT_TRUE(sheet->controller()->deletedFiles().isEmpty());
        ASSERT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));
        EXPECT_EQ(scene.stagedRows(), staged);
    }
}

// Sends a left press and release at the center of the row's name cell to the viewport. The click
// then goes through the view's own mouse handling, modifiers included.
void clickRow(QTableView* table, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect cell = table->visualRect(table->model()->index(row, TrashSheetFilesModel::NameColumn));
    // The event needs both the local position and the global one, which is mapped through the
    // viewport.
    const QPointF global = table->viewport()->mapToGlobal(cell.center());
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(), global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QMouseEvent release(QEvent::MouseButtonRelease, cell.center(), global, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(table->viewport(), &press);
    QApplication::sendEvent(table->viewport(), &release);
}

QList<int> shownRows(QTableView* table)
{
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.append(index.row());
    // Sorted so comparisons do not depend on the order of the selection ranges.
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(TrashSheet, theSelectionMakesOneRoundTripBetweenListAndControllerAlsoDuringARun)
{
    test::RemovalScene scene;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        scene.addFile(QString::fromLatin1(name));
    QWidget window;
    TrashSheet* sheet = openLoadedSheet(window, scene);
    ASSERT_TRUE(sheet);
    TrashSheetController* controller = sheet->controller();
    auto* table = sheet->findChild<QTableView*>();
    int viewChanges = 0;
    // Counts selectionChanged signals to check that the controller does not echo a change back to
    // the view.
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, [&] { ++viewChanges; });

    // The user's clicks reach the controller, and are not applied to the list a second time.
    clickRow(table, 1);
    clickRow(table, 3, Qt::ShiftModifier);
    // Click row 1, then Shift-click row 3, selects 1 through 3. Only the two clicks change the
    // view.
    EXPECT_EQ(controller->selectionIndexes(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(viewChanges, 2);

    // The controller's selection reaches the list as contiguous ranges.
    controller->setSelectionIndexes({0, 2, 3});
    EXPECT_EQ(shownRows(table), (QList<int>{0, 2, 3}));
    // {0, 2, 3} becomes two ranges: row 0 alone, and rows 2–3.
    EXPECT_EQ(table->selectionModel()->selection().size(), 2);

    // A click during a run changes nothing; afterwards the file the Trash refused is still listed and selected.
    const QString refused = controller->deletedFiles().at(2)->name();
    std::atomic<bool> isReleased{false};
    // Each file-system call blocks until released or for up to 10 seconds. It reports failure only
    // for the refused path, which keeps the run going while the table is clicked.
    controller->setFileSystem(test::desktopFileSystemAfter([&](const QString& path, Error*) {
        const QDeadlineTimer deadline(10000);
        while (!isReleased && !deadline.hasExpired())
            QThread::msleep(5);
        return path != refused;
    }));
    button(sheet, QStringLiteral("Delete"))->click();
    ASSERT_TRUE(controller->isRunning());
    // This click comes during the run, and the controller's selection is expected to stay {0, 2,
    // 3}.
    clickRow(table, 4);
    EXPECT_EQ(controller->selectionIndexes(), (QList<int>{0, 2, 3}));
    isReleased = true;
    ASSERT_TRUE(test::waitUntil([&] { return !controller->isRunning(); }));
    // Five rows, three selected, one refused: two removed, three left.
    ASSERT_EQ(table->model()->rowCount(), 3);
    // The refused file is looked up again, since its row index may have changed after the removal.
    const int refusedRow = static_cast<int>(controller->deletedFiles().indexOf(
        *std::find_if(controller->deletedFiles().cbegin(), controller->deletedFiles().cend(),
                      [&](const FileItemPtr& file) { return file->name() == refused; })));
    EXPECT_EQ(controller->selectionIndexes(), QList<int>{refusedRow});
    EXPECT_EQ(shownRows(table), QList<int>{refusedRow});
    sheet->reject();
}

} // namespace
} // namespace pairsift
