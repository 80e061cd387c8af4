// The ways a removal could destroy a file the user never chose to lose, driven through the sheet's
// controller with a real store and the isolated Trash: changes on disk since the scan, a Trash that
// fails, and a crash in the middle of Delete and link.
#include "RemovalScene.h"
#include "RemovalTestSupport.h"
#include "platform/desktop/Trash.h"
#include "removal/InterruptedRemovals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>

namespace pairsift {
namespace {

using test::RemovalScene;

// Where the staged file ends.
enum class End { Untouched, InTrash, DeletedForGood };

const auto deleteAction = &TrashSheetController::deletePermanently;
const auto linkAction = &TrashSheetController::deleteAndLink;

RemovalFileSystem failingTrash()
{
    return test::desktopFileSystemAfter([](const QString&, Error* error) {
        setError(error, QStringLiteral("POSIX"), EACCES, QStringLiteral("Unable to find or create the home Trash"));
        return false;
    });
}

// The program ends when the link is about to take the file's place for the `attempt`-th time: the call
// throws, and nothing more of the program reaches the disk.
test::StepHook crashingBeforeTheLinkTakesItsPlace(int attempt = 1)
{
    auto links = std::make_shared<int>(0);
    auto isEnded = std::make_shared<bool>(false);
    return [=](const test::NameStep& step) {
        if (*isEnded)
            return EIO;
        if (qstrcmp(step.call, "symlink") == 0 && ++*links == attempt) {
            *isEnded = true;
            throw std::runtime_error("simulated crash");
        }
        return 0;
    };
}

QStringList hiddenEntries(const QString& folder)
{
    return test::folderEntries(folder).filter(QStringLiteral(".pairsift-"));
}

// The staged file is edited after the scan, then the user presses Delete twice.
auto deleteTwiceAfterEditing(const QByteArray& edited, bool isTrashFailing)
{
    return [edited, isTrashFailing](RemovalScene& scene, const QString& staged) {
        if (isTrashFailing)
            scene.controller.setFileSystem(failingTrash());
        scene.tree.writeFile(QDir(scene.tree.root()).relativeFilePath(staged), edited);
        scene.runOnAll(deleteAction);
        scene.runOnAll(deleteAction);
    };
}

struct Trap {
    const char* name;
    // Changes on disk after the scan, then the user's runs; the last run's status is checked.
    std::function<void(RemovalScene& scene, const QString& staged)> act;
    End end;
    QList<quint64> questions;
    QString status;
};

TEST(RemovalTraps, noSequenceOfActionsLosesAFileTheUserDidNotChoose)
{
    const QString refusedAfterScan = QStringLiteral("1 file was not removed: %1. Scan again to see the current duplicates.");
    const QList<Trap> traps = {
        {"kept copy moved away, then back",
            [](RemovalScene& scene, const QString&) {
                const QString folder = QFileInfo(scene.kept).path();
                ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("-away")));
                scene.runOnAll(deleteAction);
                EXPECT_EQ(scene.controller.message(),
                    QStringLiteral("1 file was not removed: its kept copy is missing. Scan again to see the current duplicates."));
                ASSERT_TRUE(QDir().rename(folder + QStringLiteral("-away"), folder));
                scene.runOnAll(deleteAction);
            },
            End::InTrash, {}, QStringLiteral("Idle.")},
        {"staged file grew, working Trash", deleteTwiceAfterEditing("same, but edited", false), End::Untouched, {},
            refusedAfterScan.arg(QStringLiteral("its size has changed"))},
        {"staged file grew, failing Trash twice", deleteTwiceAfterEditing("same, but edited", true), End::Untouched, {},
            refusedAfterScan.arg(QStringLiteral("its size has changed"))},
        // Its mark stays, but the checks before the question refuse it: nothing is asked.
        {"staged file edited at the same size, failing Trash twice", deleteTwiceAfterEditing("SAME", true),
            End::Untouched, {},
            refusedAfterScan.arg(QStringLiteral("its content differs from its kept copy")) + QLatin1Char(' ')
                + TrashSheetController::trashFailureMessage},
        {"kept copy rewritten at the same size, Delete and link",
            [](RemovalScene& scene, const QString&) {
                scene.tree.writeFile(QStringLiteral("kept/kept.txt"), "SAME");
                scene.runOnAll(linkAction);
            },
            End::Untouched, {}, refusedAfterScan.arg(QStringLiteral("its content differs from its kept copy"))},
        {"Trash fails three times: Cancel, then Delete Permanently",
            [](RemovalScene& scene, const QString& staged) {
                scene.controller.setFileSystem(failingTrash());
                scene.runOnAll(deleteAction);
                EXPECT_EQ(scene.controller.message(), TrashSheetController::trashFailureMessage);
                scene.answer = false;
                scene.runOnAll(deleteAction);
                EXPECT_TRUE(QFileInfo(staged).isFile());
                EXPECT_EQ(scene.controller.message(), TrashSheetController::trashFailureMessage);
                EXPECT_TRUE(scene.controller.hasErrorMark(staged));
                scene.answer = true;
                scene.runOnAll(deleteAction);
            },
            End::DeletedForGood, {1, 1}, QStringLiteral("Idle.")},
        {"crash in Delete and link, then Delete",
            [](RemovalScene& scene, const QString& staged) {
                {
                    const ScopedNameCalls crashing(test::nameCallsLike(test::FileSystemKind::Local, crashingBeforeTheLinkTakesItsPlace()));
                    scene.runOnAll(linkAction);
                }
                EXPECT_FALSE(QFileInfo::exists(staged));
                EXPECT_EQ(hiddenEntries(QFileInfo(staged).path()).size(), 1);
                EXPECT_EQ(scene.controller.message(), QStringLiteral("The removal ended with an error: simulated crash"));
                EXPECT_EQ(scene.controller.runOutcome(), RunOutcome::failed(QStringLiteral("simulated crash")));
                scene.runOnAll(deleteAction);
            },
            End::InTrash, {}, QStringLiteral("Idle.")},
        {"crash in a permanent Delete and link, then Put back",
            [](RemovalScene& scene, const QString& staged) {
                scene.controller.setFileSystem(failingTrash());
                scene.runOnAll(deleteAction);
                // The Trash is tried again first; the permanent run that follows crashes.
                {
                    const ScopedNameCalls crashing(test::nameCallsLike(test::FileSystemKind::Local, crashingBeforeTheLinkTakesItsPlace(2)));
                    scene.runOnAll(linkAction);
                }
                EXPECT_FALSE(QFileInfo::exists(staged)) << "only the copy set aside is left";
                scene.controller.setFileSystem(test::desktopFileSystem());
                scene.runOnAll(&TrashSheetController::putBack);
                EXPECT_TRUE(scene.stagedRows().isEmpty()) << "put back, never 'already gone'";
            },
            End::Untouched, {1}, QStringLiteral("Idle.")},
    };
    for (const Trap& trap : traps) {
        SCOPED_TRACE(trap.name);
        RemovalScene scene;
        const QString staged = scene.addFile(QStringLiteral("copies/copy.txt"));
        scene.load();
        trap.act(scene, staged);
        QFile file(staged);
        const bool isAtPath = file.open(QIODevice::ReadOnly);
        const bool isInTrash = test::trashedPaths(scene.tree.root()).contains(staged);
        switch (trap.end) {
        case End::Untouched:
            EXPECT_TRUE(isAtPath && !isInTrash);
            break;
        case End::InTrash:
            EXPECT_TRUE(!isAtPath && isInTrash);
            break;
        case End::DeletedForGood:
            EXPECT_TRUE(!isAtPath && !isInTrash);
            break;
        }
        EXPECT_EQ(scene.questions, trap.questions);
        EXPECT_EQ(scene.controller.message(), trap.status);
        EXPECT_TRUE(hiddenEntries(QFileInfo(staged).path()).isEmpty());
        EXPECT_TRUE(QFileInfo(scene.kept).isFile());
    }
}

// The program ends at any one name call of a run over three files (Trash, or a permanent deletion after the
// Trash refused them): the next launch's recovery and one more run finish the job, and nothing is lost,
// left hidden, left in the Trash without its file, or left staged for a file that has gone.
TEST(RemovalTraps, aRunEndedAtAnyStepIsFinishedByTheNextLaunchAndRun)
{
    for (bool isTrashFailing : {false, true}) {
        for (int step = 1;; ++step) {
            SCOPED_TRACE(testing::Message() << "Trash failing " << isTrashFailing << ", ended at call " << step);
            RemovalScene scene;
            QStringList files;
            for (const char* name : {"copies/a.txt", "copies/b.txt", "other/c.txt"})
                files.append(scene.addFile(QLatin1String(name)));
            files.sort();
            scene.load();
            if (isTrashFailing)
                scene.controller.setFileSystem(failingTrash());
            {
                const ScopedNameCalls ending(test::nameCallsLike(test::FileSystemKind::Local, test::crashingAt(step)));
                scene.runOnAll(deleteAction);
            }
            if (!scene.controller.runOutcome().hasFailed())
                break;
            // The next launch.
            recoverInterruptedRemovals(stagedPlaces(*scene.store), scene.log.logger());
            removeUnmovedTrashInfo(scene.stagedRows());
            scene.runOnAll(deleteAction);
            // Files the Trash refused only now carry their mark, and go on the next Delete.
            if (isTrashFailing)
                scene.runOnAll(deleteAction);
            EXPECT_TRUE(scene.stagedRows().isEmpty());
            EXPECT_TRUE(scene.listed().isEmpty());
            for (const QString& path : files) {
                EXPECT_FALSE(QFileInfo::exists(path));
                EXPECT_TRUE(hiddenEntries(QFileInfo(path).path()).isEmpty());
            }
            EXPECT_EQ(test::trashedPaths(scene.tree.root()), isTrashFailing ? QStringList() : files);
            // Every info file has its entry.
            const QStringList info = test::folderEntries(test::trashFolder() + QStringLiteral("/info"));
            EXPECT_EQ(info.size(), test::folderEntries(test::trashFolder() + QStringLiteral("/files")).size());
            EXPECT_TRUE(QFileInfo(scene.kept).isFile());
        }
    }
}

} // namespace
} // namespace pairsift
