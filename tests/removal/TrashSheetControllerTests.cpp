// The removal sheet's controller over a temporary store and tree, with the isolated Trash: loading, the status
// line, the enabling rules, and whole runs of the three actions.
#include "removal/TrashSheetController.h"

#include "RemovalScene.h"
#include "RemovalTestSupport.h"
#include "photolibs/ContainerType.h"
#include "removal/InterruptedRemovals.h"
#include "removal/PhotoLibraryHandlers.h"
#include "removal/TrashSheetFilesModel.h"
#include "store/PairsiftDatabase.h"
#include "testkit/LogCapture.h"
#include "testkit/TemporaryTree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace pairsift {
namespace {

// gtest makes a new fixture for each test, so each test starts from its own RemovalScene with a
// fresh store, tree and controller.
class TrashSheetControllerTest : public testing::Test, public test::RemovalScene {};

// Sorted so that comparisons do not depend on the order in which the controller listed the files.
QStringList pathsOf(const QList<FileItemPtr>& files)
{
    QStringList paths;
    for (const FileItemPtr& file : files)
        paths.append(file->name());
    paths.sort();
    return paths;
}

TEST_F(TrashSheetControllerTest, loadsTheStagedRowsAndShowsTheSelectionInTheStatusLine)
{
    // Nothing is added yet, so loading gives no rows and the idle status.
    load();
    EXPECT_TRUE(controller.deletedFiles().isEmpty());
    EXPECT_EQ(controller.message(), QStringLiteral("Idle."));

    // A second controller on the same store sees the three files added after the fixture's load;
    // loading runs in the background, so the test waits until the controller is no longer busy.
    TrashSheetController sheet;
    sheet.setDatabase(store);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        addFile(QString::fromLatin1(name));
    sheet.loadStagedFiles();
    ASSERT_TRUE(test::waitUntil([&] { return !sheet.isBusy(); }));
    ASSERT_EQ(sheet.filesModel()->rowCount(), 3);
    // Each row carries its kept copy's path and the size of the content every staged file shares
    // with it.
    EXPECT_EQ(sheet.deletedFiles().first()->remainingFileName(), kept);
    EXPECT_EQ(sheet.deletedFiles().first()->totalSize(), quint64(content.size()));
    // One row and three rows give the singular and plural counts; clearing the selection brings
    // back the idle text.
    const QList<std::pair<QList<int>, QString>> cases = {
        {{1}, QStringLiteral("Selected 1 file")}, {{0, 1, 2}, QStringLiteral("Selected 3 files")}, {{}, QStringLiteral("Idle.")}};
    for (const auto& [rows, text] : cases) {
        sheet.setSelectionIndexes(rows);
        EXPECT_EQ(sheet.message(), text);
    }
}

TEST_F(TrashSheetControllerTest, onlyPlainFolderFilesCanBeDeletedAndLinked)
{
    addFile(QStringLiteral("plain.txt"));
    addFile(QStringLiteral("Photos.photolibrary/Masters/p.jpg"), true, containerTypeiPhoto);
    addFile(QStringLiteral("Lib.aplibrary/Masters/a.jpg"), true, containerTypeAperture);
    load();
    // Each container type appears in exactly one row here.
    const auto rowOf = [this](const QString& type) {
        return rowWhere([&](const FileItem& file) { return file.containerType() == type; });
    };
    // An empty selection still counts as allowed, a plain folder file alone is allowed, and any
    // selection holding an iPhoto or Aperture file is not.
    const QList<std::pair<QList<int>, bool>> cases = {{{}, true}, {{rowOf(containerTypeDirectory)}, true},
        {{rowOf(containerTypeDirectory), rowOf(containerTypeiPhoto)}, false}, {{rowOf(containerTypeAperture)}, false}};
    for (const auto& [rows, canLink] : cases) {
        controller.setSelectionIndexes(rows);
        EXPECT_EQ(controller.canDeleteAndLink(), canLink);
    }

    // classifyFiles splits all rows by container type; both photo libraries' files are keyed under
    // the tree's root.
    const ClassifiedFiles classified = TrashSheetController::classifyFiles(controller.deletedFiles());
    EXPECT_EQ(classified.directory.size(), 1);
    EXPECT_EQ(classified.iPhoto.keys(), QStringList{tree.root()});
    EXPECT_EQ(classified.aperture.keys(), QStringList{tree.root()});
}

TEST_F(TrashSheetControllerTest, aSecondAttemptTriesTheTrashAgainAndAsksOnlyAboutTheFilesItRefusesAgain)
{
    const QString first = addFile(QStringLiteral("copies/first.txt"));
    const QString flaky = addFile(QStringLiteral("copies/flaky.txt"));
    const QString refused = addFile(QStringLiteral("copies/refused.txt"));
    const QString edited = addFile(QStringLiteral("copies/edited.txt"));
    const QString altered = addFile(QStringLiteral("copies/altered.txt"));
    // edited grows after being staged, so the size check refuses it before the Trash is tried.
    tree.writeFile(QStringLiteral("copies/edited.txt"), "same, edited");
    load();
    int flakyAttempts = 0;
    controller.setFileSystem(test::desktopFileSystemAfter([&](const QString& path, Error*) {
        // refused and altered are always refused. flaky is refused on its first move (the counter
        // becomes 1, not above 1) and taken on its second (2).
        return path != refused && path != altered && (path != flaky || ++flakyAttempts > 1);
    }));
    runOnAll(&TrashSheetController::deletePermanently);

    // With the Trash refusing, nothing is deleted permanently and nothing is asked; only first
    // reaches the Trash.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(test::trashedPaths(tree.root()), QStringList{first});
    EXPECT_EQ(listed(), (QStringList{altered, edited, flaky, refused}));
    EXPECT_EQ(stagedRows(), listed());
    // Three files are counted as Trash refusals (flaky, refused, altered) and one as changed
    // (edited).
    EXPECT_EQ(controller.automaticMessage(),
        QStringLiteral("4 files were not removed: 3 could not be moved to the Trash, 1 changed after the scan. "
                       "Scan again to see the current duplicates. ")
            + TrashSheetController::trashFailureMessage);
    // Each row keeps its own reason.
    EXPECT_EQ(controller.failureReason(edited), QStringLiteral("its size has changed"));
    EXPECT_TRUE(controller.failureReason(refused).startsWith(QStringLiteral("it could not be moved to the Trash")));
    // Only Trash refusals carry an error mark; a file refused for changing does not.
    EXPECT_TRUE(controller.hasErrorMark(flaky) && controller.hasErrorMark(refused) && !controller.hasErrorMark(edited));

    // The same size with other bytes: the Trash would take it, a permanent deletion never.
    tree.writeFile(QStringLiteral("copies/altered.txt"), "sane");
    // The second run takes flaky into the Trash; refused is refused again and asked about once
    // (questions gains an entry of 1) and then deleted for good. altered's Trash attempt fails
    // again and its permanent deletion is refused by the content check.
    runOnAll(&TrashSheetController::deletePermanently);
    EXPECT_EQ(questions, QList<quint64>{1});
    EXPECT_FALSE(QFileInfo::exists(refused));
    EXPECT_EQ(test::trashedPaths(tree.root()), (QStringList{first, flaky}));
    EXPECT_EQ(listed(), (QStringList{altered, edited}));
    EXPECT_EQ(stagedRows(), listed());
    // refused has gone and edited never had a mark, so only altered keeps one.
    EXPECT_EQ(controller.fileErrors().keys(), QStringList{altered});
    const QString refusalReport = QStringLiteral("2 files were not removed: 2 changed after the scan. "
                                                 "Scan again to see the current duplicates. ")
        + TrashSheetController::trashFailureMessage;
    EXPECT_EQ(controller.automaticMessage(), refusalReport);
    EXPECT_EQ(controller.failureReason(altered), QStringLiteral("its content differs from its kept copy"));

    // Following "click Delete again" asks nothing while the checks refuse it.
    controller.setSelectionIndexes({rowWhere([&](const FileItem& file) { return file.name() == altered; })});
    // finishedRuns is read before the action, so the wait below needs this run to finish, not an
    // earlier one.
    const int before = finishedRuns;
    controller.deletePermanently();
    ASSERT_TRUE(test::waitUntil([&] { return finishedRuns > before && !controller.isRunning(); }));
    // questions still holds only the earlier entry: no new question was asked for altered.
    EXPECT_EQ(questions, QList<quint64>{1});
    EXPECT_EQ(controller.message(),
        QStringLiteral("1 file was not removed: its content differs from its kept copy. "
                       "Scan again to see the current duplicates. ")
            + TrashSheetController::trashFailureMessage);
    EXPECT_TRUE(QFileInfo(altered).isFile());
    EXPECT_TRUE(QFileInfo(kept).isFile());
}

TEST_F(TrashSheetControllerTest, progressReachesTheSheetDuringTheRunAndAMovedFileIsTakenOffTheList)
{
    QStringList paths;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        paths.append(addFile(QString::fromLatin1(name)));
    // c.txt is moved away before loading, so its row stands for a path with nothing there.
    ASSERT_TRUE(QFile::rename(paths.at(2), tree.path(QStringLiteral("moved.txt"))));
    load();
    // The last file waits until the sheet has shown the first three as done.
    std::atomic<bool> hasShownThree{false};
    QObject::connect(&controller, &TrashSheetController::messageChanged, [&] {
        // 75.0 is three of four files done, with the moved file counted among them.
        if (controller.progress() == 75.0 && controller.automaticMessage() == QStringLiteral("Remaining files: 1"))
            hasShownThree = true;
    });
    controller.setFileSystem(test::desktopFileSystemAfter([&, last = paths.at(3)](const QString& path, Error*) {
        // The ten-second deadline lets the run go on if the status never shows three done; the
        // check on hasShownThree afterwards then fails instead of the test hanging.
        const QDeadlineTimer deadline(10000);
        while (path == last && !hasShownThree && !deadline.hasExpired())
            QThread::msleep(5);
        return true;
    }));
    runOnAll(&TrashSheetController::deletePermanently);

    EXPECT_TRUE(hasShownThree);
    EXPECT_EQ(controller.progress(), 100.0);
    EXPECT_EQ(test::trashedPaths(tree.root()), (QStringList{paths.at(0), paths.at(1), paths.at(3)}));
    // Nothing on disk changed for it, and only its row went; it counts apart from the removed files.
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(stagedRows().isEmpty());
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("moved.txt"))).isFile());
    // A file that is simply missing gets no error mark, and it is listed among the files no longer
    // there, not among the removed ones.
    EXPECT_FALSE(controller.hasErrorMark(paths.at(2)));
    EXPECT_EQ(pathsOf(controller.removedFiles()), (QStringList{paths.at(0), paths.at(1), paths.at(3)}));
    EXPECT_EQ(pathsOf(controller.filesNoLongerThere()), QStringList{paths.at(2)});
    EXPECT_EQ(controller.message(), QStringLiteral("1 file is no longer at its place and was taken off the list."));
}

TEST_F(TrashSheetControllerTest, theTrashFailureTextStaysWhileAnyFileIsMarked)
{
    const QString first = addFile(QStringLiteral("copies/a-first.txt"));
    const QString other = addFile(QStringLiteral("copies/b-other.txt"));
    const QString refused = addFile(QStringLiteral("copies/c-refused.txt"));
    load();
    const auto rowOf = [this](const QString& path) {
        return rowWhere([&](const FileItem& file) { return file.name() == path; });
    };
    // Selects the rows of the given paths, runs the action, and waits until the run count goes up.
    const auto runOn = [&](const QStringList& paths, void (TrashSheetController::*action)()) {
        const int before = finishedRuns;
        QList<int> rows;
        for (const QString& path : paths)
            rows.append(rowOf(path));
        controller.setSelectionIndexes(rows);
        (controller.*action)();
        ASSERT_TRUE(test::waitUntil([&] { return finishedRuns > before; }));
    };
    // Only refused is kept out of the Trash, which gives it the error mark.
    controller.setFileSystem(test::desktopFileSystemAfter([&](const QString& path, Error*) { return path != refused; }));
    runOn({refused}, &TrashSheetController::deletePermanently);
    ASSERT_TRUE(controller.hasErrorMark(refused));
    EXPECT_EQ(controller.message(), TrashSheetController::trashFailureMessage);

    // Whatever is asked or selected meanwhile, the text comes back with the marks.
    const QString failure = TrashSheetController::trashFailureMessage;
    // Each step is paired with the status it must leave. A selection replaces the failure text
    // with its count; an action without a selection prefixes its prompt to that text; clearing the
    // selection brings the text back.
    const QList<std::pair<std::function<void()>, QString>> steps = {
        {[&] { controller.setSelectionIndexes({}); }, failure},
        {[&] { controller.putBack(); }, QStringLiteral("Select the files to put back first. ") + failure},
        {[&] { controller.deleteAndLink(); }, QStringLiteral("Select the files to remove first. ") + failure},
        {[&] { controller.setSelectionIndexes({rowOf(first)}); }, QStringLiteral("Selected 1 file")},
        {[&] { controller.setSelectionIndexes({}); }, failure},
    };
    for (const auto& [step, text] : steps) {
        step();
        EXPECT_EQ(controller.message(), text);
    }

    // Putting back another file leaves refused's mark, so the failure text stays.
    runOn({other}, &TrashSheetController::putBack);
    EXPECT_EQ(controller.message(), TrashSheetController::trashFailureMessage);

    // Stopped after the first file, before the marked one.
    controller.setFileSystem(test::desktopFileSystemAfter([&](const QString& path, Error*) {
        // The stop is asked during first's move, which still succeeds, so refused is never reached
        // and stays listed with its mark.
        if (path == first)
            controller.stopDeleting();
        return true;
    }));
    runOn({first, refused}, &TrashSheetController::deletePermanently);
    EXPECT_TRUE(controller.runOutcome().isStopped());
    EXPECT_EQ(listed(), QStringList{refused});
    EXPECT_EQ(controller.message(), TrashSheetController::trashFailureMessage);
}

TEST_F(TrashSheetControllerTest, stopLeavesTheRestListedAndStaged)
{
    QStringList paths;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        paths.append(addFile(QString::fromLatin1(name)));
    load();
    controller.setFileSystem(test::desktopFileSystemAfter([this, second = paths.at(1)](const QString& path, Error*) {
        // The stop is asked while the second file moves; that move still completes, so two files
        // reach the Trash and the other two stay.
        if (path == second)
            controller.stopDeleting();
        return true;
    }));
    runOnAll(&TrashSheetController::deletePermanently);

    const QStringList rest = {paths.at(2), paths.at(3)};
    EXPECT_EQ(test::trashedPaths(tree.root()), (QStringList{paths.at(0), paths.at(1)}));
    EXPECT_EQ(listed(), rest);
    EXPECT_EQ(stagedRows(), rest);
    // The stop flag is cleared once the run ends, while the run's outcome still records that it
    // was stopped.
    EXPECT_FALSE(controller.isStopped());
    EXPECT_TRUE(controller.runOutcome().isStopped());
    // The two remaining rows stay selected, so the status shows their count while the automatic
    // message is idle.
    EXPECT_EQ(controller.message(), QStringLiteral("Selected 2 files"));
    EXPECT_EQ(controller.automaticMessage(), QStringLiteral("Idle."));
}

TEST_F(TrashSheetControllerTest, deleteAndLinkAndPutBack)
{
    const QString linked = addFile(QStringLiteral("copies/linked.txt"));
    const QString restored = addFile(QStringLiteral("copies/restored.txt"));
    QStringList vanished;
    for (const char* name : {"copies/vanished-1.txt", "copies/vanished-2.txt", "copies/vanished-3.txt"}) {
        vanished.append(addFile(QString::fromLatin1(name)));
        // Each vanished file has its row but nothing on disk.
        QFile::remove(vanished.last());
    }
    // Set aside by an interrupted removal, as something the recovery cannot put back at its path.
    const QString setAside = addFile(QStringLiteral("copies/set-aside.txt"));
    const QString aside = QFile::decodeName(asidePath(QFile::encodeName(setAside)));
    // The file is gone from its path and a folder stands under its hidden name, so recovery has
    // nothing it can put back.
    ASSERT_TRUE(QFile::remove(setAside) && QDir().mkdir(aside));
    load();
    const auto runOn = [&](const QStringList& paths, void (TrashSheetController::*action)()) {
        QList<int> rows;
        for (const QString& path : paths)
            rows.append(rowWhere([&](const FileItem& file) { return file.name() == path; }));
        controller.setSelectionIndexes(rows);
        const int before = finishedRuns;
        (controller.*action)();
        ASSERT_TRUE(test::waitUntil([&] { return finishedRuns > before; }));
    };
    runOn({linked}, &TrashSheetController::deleteAndLink);
    EXPECT_EQ(test::linkTarget(linked), kept);
    // The linked file's row leaves the staged rows; the others remain in path order.
    EXPECT_EQ(stagedRows(), (QStringList{restored, setAside} + vanished));

    // Nothing at its place: only its row goes, and it counts apart from the files put back.
    runOn({vanished.at(0)}, &TrashSheetController::putBack);
    EXPECT_EQ(controller.message(), QStringLiteral("1 file is no longer at its place and was taken off the list."));
    // The second run puts back restored, drops the two remaining vanished rows and refuses
    // setAside, naming its hidden path.
    runOnAll(&TrashSheetController::putBack);
    EXPECT_EQ(pathsOf(controller.restoredFiles()), QStringList{restored});
    // These lists accumulate across runs: all three vanished files and the earlier linked file
    // appear, though this run handled only some of them.
    EXPECT_EQ(pathsOf(controller.filesNoLongerThere()), vanished);
    EXPECT_EQ(pathsOf(controller.removedFiles()), QStringList{linked});
    // The status counts only this run: two vanished files, not three.
    EXPECT_EQ(controller.message(),
        QStringLiteral("1 file was not put back: an interrupted removal left it as '%1'. "
                       "2 files are no longer at their place and were taken off the list.").arg(aside));
    EXPECT_EQ(listed(), QStringList{setAside});
    EXPECT_EQ(stagedRows(), listed());
    EXPECT_EQ(controller.failureText(setAside), QStringLiteral("Not put back: an interrupted removal left it as '%1'.").arg(aside));
    QStringList live;
    // The store lists only restored and kept; sorted for the comparison.
    store->enumerateFiles([&](const QString& path, auto&&...) { live.append(path); });
    live.sort();
    EXPECT_EQ(live, (QStringList{restored, kept}));
    EXPECT_TRUE(QFileInfo(restored).isFile());
}

TEST_F(TrashSheetControllerTest, theSheetCannotCloseDuringARun)
{
    addFile(QStringLiteral("a.txt"));
    load();
    std::promise<void> release;
    // A shared future so the copy captured in the hook can wait on it; the move of a.txt blocks
    // until release is set.
    std::shared_future<void> released = release.get_future().share();
    controller.setFileSystem(test::desktopFileSystemAfter([released](const QString&, Error*) {
        released.wait();
        return true;
    }));
    int closeRequests = 0;
    QObject::connect(&controller, &TrashSheetController::closeRequested, [&] { ++closeRequests; });
    selectAll();
    controller.deletePermanently();
    EXPECT_TRUE(controller.isRunning());
    // The remaining count is shown at once when the run starts, before any progress arrives.
    EXPECT_EQ(controller.message(), QStringLiteral("Remaining files: 1")) << "at once, before the first progress";
    controller.close();
    // Closing while running emits nothing; after the run, the same call emits closeRequested once.
    EXPECT_EQ(closeRequests, 0);
    release.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return finishedRuns == 1; }));
    controller.close();
    EXPECT_EQ(closeRequests, 1);
}

// Photo-library handlers that record what they were given and fail like a switch that does not work.
class RecordingHandlers : public PhotoLibraryHandlers {
public:
    // A fixed path, so the test can check that the controller passes the handler's answer through.
    QString iPhotoLibraryPath() override { return QStringLiteral("/current/iPhoto"); }
    QString apertureLibraryPath() override { return {}; }
    // Sets its status, sleeps through three progress intervals, counts every iPhoto file under
    // libraryPath as processed and done, then always leaves a failure text.
    void iPhotoHandler(PhotoRemovalRun& run) override
    {
        calls.append(QStringLiteral("iPhoto"));
        run.setStatus(QStringLiteral("Processing iPhoto library ") + libraryPath);
        // Long enough for the sheet's progress timer to tick meanwhile.
        QThread::msleep(3 * TrashSheetController::progressIntervalMs);
        for (const FileItemPtr& file : run.classified.iPhoto.value(libraryPath)) {
            run.processedFiles.append(file);
            run.countFileDone();
        }
        run.setFailureStatus(QStringLiteral("Unable to switch Aperture library"));
    }
    void apertureHandler(PhotoRemovalRun& run) override
    {
        calls.append(QStringLiteral("Aperture"));
        // Records how many files were counted done before this handler was called.
        doneBefore = *run.doneCount;
    }

    // The key looked up in the iPhoto map, which the test sets to the tree's root to match the
    // classification.
    QString libraryPath;
    QStringList calls;
    std::uint64_t doneBefore = 0;
};

TEST_F(TrashSheetControllerTest, aDeleteRunEndsWithThePhotoLibraryHandlersAndKeepsTheirFailureText)
{
    const auto handlers = std::make_shared<RecordingHandlers>();
    handlers->libraryPath = tree.root();
    controller.setPhotoLibraryHandlers(handlers);
    EXPECT_EQ(controller.iPhotoLibraryPath(), QStringLiteral("/current/iPhoto"));
    addFile(QStringLiteral("plain.txt"));
    const QString photo = addFile(QStringLiteral("Photos.photolibrary/Masters/p.jpg"), true, containerTypeiPhoto);
    load();
    QStringList statuses;
    QObject::connect(&controller, &TrashSheetController::messageChanged, [&] {
        // Records each automatic message that differs from the last one recorded; on an empty list
        // value(-1) gives an empty string, so the first message is always taken.
        if (statuses.value(statuses.size() - 1) != controller.automaticMessage())
            statuses.append(controller.automaticMessage());
    });
    runOnAll(&TrashSheetController::deletePermanently);

    // The handler's text stays until its next one.
    const qsizetype processing = statuses.indexOf(QStringLiteral("Processing iPhoto library ") + tree.root());
    ASSERT_GE(processing, 0);
    // The next recorded status is "Remaining files: 0", so the progress ticks during the handler's
    // sleep did not replace its text.
    EXPECT_EQ(statuses.value(processing + 1), QStringLiteral("Remaining files: 0"));
    EXPECT_EQ(handlers->calls, (QStringList{QStringLiteral("iPhoto"), QStringLiteral("Aperture")}));
    // Both the plain file and the photo were counted done before the Aperture handler ran.
    EXPECT_EQ(handlers->doneBefore, 2u);
    EXPECT_EQ(controller.progress(), 100.0);
    EXPECT_TRUE(QFileInfo(photo).isFile()) << "a photo never goes to the Trash";
    EXPECT_TRUE(listed().isEmpty());
    // The run ends showing the handler's failure text.
    EXPECT_EQ(controller.automaticMessage(), QStringLiteral("Unable to switch Aperture library"));
}

} // namespace
} // namespace pairsift
