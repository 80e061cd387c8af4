// The disk side of removal on temporary trees, with the isolated Trash: what each action refuses before
// touching anything, and that a failing step never leaves the staged path empty.
#include "removal/FileRemover.h"

#include "RemovalTestSupport.h"
#include "model/ContentOpen.h"
#include "photolibs/ContainerType.h"
#include "removal/PermanentDeletions.h"
#include "removal/RemovalCheck.h"
#include "testkit/LogCapture.h"
#include "testkit/TemporaryTree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace pairsift {
namespace {

using test::LogCapture;
using test::TemporaryTree;

// Shared bytes for the kept copy and its staged duplicate. At 17 bytes they stay under the 64-byte
// limit in snapshot, so entries show them verbatim. Tests derive variants from them:
// content.toUpper() keeps the size but changes the bytes, and content + "!" changes the size.
const QByteArray content("duplicate content");

// Each value maps to one FileRemover call in run: Delete and DeleteAndLink pass false for the
// marked flag, and the Marked variants pass true, which removes the file permanently instead of
// trashing it.
enum class Action { Delete, DeleteMarked, DeleteAndLink, DeleteAndLinkMarked };

// Every entry below the root with its kind and content, to show that nothing changed.
QStringList snapshot(const QString& root)
{
    QStringList entries;
    // Hidden and System are included so that leftover ".pairsift-" names, dot files and links all
    // appear in the listing; NoDotAndDotDot keeps "." and ".." out.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // A link is recorded by its target and is never followed, so retargeting a link changes
        // the entry. A folder gets a trailing "/", so a file replaced by a folder of the same name
        // also shows up as a difference.
        QString entry = path + (info.isSymLink() ? QStringLiteral(" -> ") + test::linkTarget(path)
                                                 : info.isDir() ? QStringLiteral("/") : QString());
        // Only regular files that are not links are read; a link to a file is described by its
        // target alone.
        if (info.isFile() && !info.isSymLink()) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Bytes over 64 are recorded as their SHA-1 hex; the multi-chunk pattern files in the
            // read test take this branch.
            entry += QStringLiteral(" = ")
                + QString::fromUtf8(bytes.size() > 64 ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex() : bytes);
        }
        entries.append(entry);
    }
    // Sorting makes the list independent of the iterator's order, so two snapshots of the same
    // tree compare equal.
    entries.sort();
    return entries;
}

class FileRemoverTest;
void moveAway(FileRemoverTest& test, const QString& folder);

// Every test starts from SetUp's tree. Tests that loop over cases call prepare again before each
// run, so each run sees only its own tree and log.
class FileRemoverTest : public testing::Test {
public:
    void SetUp() override { prepare(); }

    // A fresh tree with a kept copy and its staged duplicate.
    void prepare(const QByteArray& bytes = content)
    {
        // A new tree and a new log capture on every call, so log().has in a case can only match
        // lines written since this prepare.
        treePointer = std::make_unique<TemporaryTree>();
        logPointer = std::make_unique<LogCapture>();
        // GIO uses the home trash only for files on the home's device; anything else would go elsewhere.
        struct stat home {}, root {};
        // Both paths are stat'ed so that their st_dev values can be compared; the ASSERTs end
        // prepare early if either stat fails.
        ASSERT_EQ(::stat(QFile::encodeName(test::isolatedHome()).constData(), &home), 0);
        ASSERT_EQ(::stat(QFile::encodeName(tree().root()).constData(), &root), 0);
        ASSERT_EQ(home.st_dev, root.st_dev) << "the temporary tree must share the isolated home's volume";

        // Both files get the same bytes, and the item describes the staged one: its size is
        // bytes.size(), its remaining file is the kept path, and its container is a plain folder
        // rooted at the tree.
        kept = tree().writeFile(QStringLiteral("kept/original.txt"), bytes);
        staged = tree().writeFile(QStringLiteral("copies/duplicate.txt"), bytes);
        file = FileItem::create(staged);
        file->setTotalSize(bytes.size());
        file->setRemainingFileName(kept);
        file->setContainerType(containerTypeDirectory);
        file->setContainerPath(tree().root());
    }

    // Builds a new FileRemover on every call, so no state carries over between runs. By default it
    // gets the desktop file system with the isolated Trash and an empty stop test.
    RemovalResult run(Action action, RemovalFileSystem fileSystem = test::desktopFileSystem(), StopTest isStopped = {})
    {
        FileRemover remover(log().logger(), std::move(fileSystem), std::move(isStopped));
        switch (action) {
        case Action::Delete:
            return remover.deleteFile(*file, false);
        case Action::DeleteMarked:
            return remover.deleteFile(*file, true);
        case Action::DeleteAndLink:
            return remover.deleteAndLinkFile(*file, false);
        case Action::DeleteAndLinkMarked:
            return remover.deleteAndLinkFile(*file, true);
        }
        // Reached only for a value outside the enum; it gives the function a return on every path.
        return {};
    }

    const TemporaryTree& tree() const { return *treePointer; }
    // The paths from this tree that the isolated Trash now holds, in the form the tests compare
    // against staged.
    QStringList trashed() const { return test::trashedPaths(tree().root()); }

    const LogCapture& log() const { return *logPointer; }

    std::unique_ptr<TemporaryTree> treePointer;
    std::unique_ptr<LogCapture> logPointer;
    QString kept;
    QString staged;
    FileItemPtr file;
};

// Renames the folder to "<folder>-away" so its name can be taken by a link. The ASSERT only
// returns from moveAway, not from the calling lambda.
void moveAway(FileRemoverTest& test, const QString& folder)
{
    ASSERT_TRUE(QDir().rename(test.tree().path(folder), test.tree().path(folder + QStringLiteral("-away"))));
}

// Each case changes the freshly prepared tree in one way, then runs each listed action; every run
// must be refused with the case's reason, leave the tree exactly as it was after the change, trash
// nothing, and log the reason against the staged path.
TEST_F(FileRemoverTest, refusesWithoutTouchingAnythingWhenTheKeptCopyOrTheStagedPathChanged)
{
    // These actions are shared by most cases; DeleteAndLinkMarked is not run here.
    const QList<Action> actions = {Action::Delete, Action::DeleteMarked, Action::DeleteAndLink};
    struct Case {
        const char* name;
        std::function<void(FileRemoverTest&)> change;
        const char* reason;
        QList<Action> actions;
    };
    // Each entry lists the change to make, the reason expected verbatim in the result and the log,
    // and the actions to try.
    const QList<Case> cases = {
        {"kept copy vanished", [](FileRemoverTest& t) { QFile::remove(t.kept); }, "its kept copy is missing", actions},
        {"kept copy is a folder",
            [](FileRemoverTest& t) {
                // The kept path becomes an empty folder of the same name.
                QFile::remove(t.kept);
                QDir().mkpath(t.kept);
            },
            "its kept copy is not a regular file", actions},
        {"kept copy is the staged file",
            [](FileRemoverTest& t) {
                QFile::remove(t.staged);
                // The staged name becomes a hard link to the kept file, so both names lead to one
                // file with equal sizes and bytes.
                ASSERT_EQ(::link(QFile::encodeName(t.kept).constData(), QFile::encodeName(t.staged).constData()), 0);
            },
            "it is the same file as its kept copy", actions},
        {"kept copy changed size", [](FileRemoverTest& t) { t.tree().writeFile(QStringLiteral("kept/original.txt"), "x"); },
            "its kept copy has changed", actions},
        {"staged file changed size",
            [](FileRemoverTest& t) { t.tree().writeFile(QStringLiteral("copies/duplicate.txt"), content + "!"); },
            "its size has changed", actions},
        {"staged file has other bytes of the same size",
            [](FileRemoverTest& t) { t.tree().writeFile(QStringLiteral("copies/duplicate.txt"), content.toUpper()); },
            "its content differs from its kept copy", {Action::DeleteMarked, Action::DeleteAndLink}},
        {"staged path became a folder",
            [](FileRemoverTest& t) {
                QFile::remove(t.staged);
                // Writing below the staged name turns duplicate.txt into a folder with a file
                // inside; that file must survive the run.
                t.tree().writeFile(QStringLiteral("copies/duplicate.txt/inside.txt"), "keep me");
            },
            "it is no longer a regular file", actions},
        {"staged path became a link elsewhere",
            [](FileRemoverTest& t) {
                QFile::remove(t.staged);
                // The staged name becomes a link to the copies folder itself.
                t.tree().makeSymlink(QStringLiteral("copies/duplicate.txt"), t.tree().path(QStringLiteral("copies")));
            },
            "it is now a link", actions},
        // The link leads to a twin that was never scanned.
        {"a folder on the staged path became a link",
            [](FileRemoverTest& t) {
                // Copies is moved away and replaced by a link to elsewhere, which holds a file
                // with the same name and bytes. Only the link on the path can explain the refusal.
                moveAway(t, QStringLiteral("copies"));
                t.tree().writeFile(QStringLiteral("elsewhere/duplicate.txt"), content);
                t.tree().makeSymlink(QStringLiteral("copies"), t.tree().path(QStringLiteral("elsewhere")));
            },
            "a folder on its path is now a link or a file", actions},
        {"a folder on the kept copy's path became a link",
            [](FileRemoverTest& t) {
                moveAway(t, QStringLiteral("kept"));
                t.tree().writeFile(QStringLiteral("elsewhere/original.txt"), content);
                t.tree().makeSymlink(QStringLiteral("kept"), t.tree().path(QStringLiteral("elsewhere")));
            },
            "a folder on the path of its kept copy is now a link or a file", actions},
    };
    // Without openat2 the folders on the way are opened one at a time: a link among them is refused the same.
    for (bool isOpenat2Disabled : {false, true}) {
        // A process-wide switch, so it is reset after the loops.
        setOpenat2Disabled(isOpenat2Disabled);
        for (const Case& c : cases) {
            for (Action action : c.actions) {
                // The tree is rebuilt for every case and action, since a refused run must leave
                // the change in place.
                prepare();
                c.change(*this);
                // Taken after the change and before the run, so the comparison checks only what
                // the removal did.
                const QStringList before = snapshot(tree().root());
                const RemovalResult result = run(action);
                EXPECT_EQ(result.outcome, RemovalOutcome::Refused) << c.name;
                EXPECT_EQ(result.reason, QString::fromLatin1(c.reason)) << c.name;
                EXPECT_EQ(snapshot(tree().root()), before) << c.name;
                EXPECT_TRUE(trashed().isEmpty()) << c.name;
                EXPECT_TRUE(log().has(QStringLiteral("Error: Not removing '%1': %2").arg(staged, c.reason))) << c.name;
            }
        }
    }
    // Restored so that later tests use openat2 again.
    setOpenat2Disabled(false);
}

TEST_F(FileRemoverTest, deleteMovesToTheTrashAndAMarkedFileIsDeletedPermanently)
{
    // A plain Delete moves the staged file into the Trash; the ASSERT stops the test if the Trash
    // holds anything else.
    EXPECT_EQ(run(Action::Delete).outcome, RemovalOutcome::Removed);
    EXPECT_FALSE(QFileInfo::exists(staged));
    ASSERT_EQ(trashed(), QStringList{staged});

    // The same item is pointed at a second staged file with the same bytes.
    const QString second = tree().writeFile(QStringLiteral("copies/second.txt"), content);
    file->setName(second);
    // A marked deletion removes the file without the Trash: it still holds only the first file,
    // and the kept copy is untouched.
    EXPECT_EQ(run(Action::DeleteMarked).outcome, RemovalOutcome::Removed);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(trashed(), QStringList{staged});
    EXPECT_TRUE(QFileInfo(kept).isFile());
}

TEST_F(FileRemoverTest, aFailingOrMissingTrashLeavesTheFileAndIsLogged)
{
    // A trash step that reports POSIX code 15 and fails, used in place of the real move to the
    // Trash.
    const RemovalFileSystem failing = test::desktopFileSystemAfter([](const QString&, Error* error) {
        setError(error, QStringLiteral("POSIX"), 15, QStringLiteral("Unable to move to Trash"));
        return false;
    });
    const struct {
        RemovalFileSystem fileSystem;
        long long code;
    } cases[] = {{failing, 15}, {RemovalFileSystem::withTrash({}), ENOTSUP}};
    for (const auto& trash : cases) {
        for (Action action : {Action::Delete, Action::DeleteAndLink}) {
            // The tree is not rebuilt between runs; since each failing run must change nothing,
            // the same files serve every action.
            const QStringList before = snapshot(tree().root());
            EXPECT_EQ(run(action, trash.fileSystem).outcome, RemovalOutcome::TrashFailed);
            EXPECT_EQ(snapshot(tree().root()), before);
        }
        // The log line ends with the numeric code of the case: 15 for the failing trash, ENOTSUP
        // for the missing one.
        EXPECT_TRUE(log().has(QStringLiteral("Error: Error trashing file '%1': %2").arg(staged).arg(trash.code)));
    }
    // Some failure above must log a line containing "*** FILE".
    EXPECT_TRUE(log().text().contains(QStringLiteral("*** FILE")));
}

TEST_F(FileRemoverTest, deleteAndLinkLeavesAnAbsoluteLinkToTheKeptCopy)
{
    for (bool isMarked : {false, true}) {
        prepare();
        // Builds the remover directly with no stop test, rather than through run.
        EXPECT_EQ(FileRemover(log().logger(), test::desktopFileSystem()).deleteAndLinkFile(*file, isMarked).outcome, RemovalOutcome::Removed);
        // The link holds the kept copy's absolute path, as prepare wrote it.
        EXPECT_EQ(test::linkTarget(staged), kept);
        // After the swap the folder holds only the link under the staged name, with no hidden name
        // left behind.
        EXPECT_EQ(test::folderEntries(tree().path(QStringLiteral("copies"))), QStringList{QStringLiteral("duplicate.txt")});
        // Marked, the original is deleted permanently; unmarked, it goes to the Trash.
        EXPECT_EQ(trashed(), isMarked ? QStringList() : QStringList{staged});
    }
}

TEST_F(FileRemoverTest, deleteAndLinkRefusesWithoutAKeptCopyAndForPhotoLibraryFiles)
{
    // An empty remaining name leaves nothing to link to. The refusal is logged as a warning naming
    // the staged path.
    file->setRemainingFileName(QString());
    const QStringList before = snapshot(tree().root());
    EXPECT_EQ(run(Action::DeleteAndLink).outcome, RemovalOutcome::Refused);
    EXPECT_TRUE(log().has(QStringLiteral("Warning: File '%1' has nothing to link to").arg(staged)));

    file->setRemainingFileName(kept);
    // With a kept copy restored, a file in an iPhoto container is refused as well.
    file->setContainerType(containerTypeiPhoto);
    EXPECT_EQ(run(Action::DeleteAndLink).outcome, RemovalOutcome::Refused);
    // Neither refusal touched the tree or the Trash.
    EXPECT_EQ(snapshot(tree().root()), before);
    EXPECT_TRUE(trashed().isEmpty());
}

// The name calls with one kind of step failing as `code` does: the rename of a name to a hidden name with
// `prefix`, or the removal of such a name.
enum class Step { RenameTo, Remove };
// Only the matching kind of call gets `code`: a rename whose target starts with `prefix`, or an
// unlink whose source does. Every other call gets 0 and goes ahead.
NameCalls failing(Step failed, const QByteArray& prefix, int code)
{
    return test::nameCallsLike(test::FileSystemKind::Local, [=](const test::NameStep& step) {
        const bool fails = (failed == Step::RenameTo && qstrcmp(step.call, "rename") == 0 && step.to.startsWith(prefix))
            || (failed == Step::Remove && qstrcmp(step.call, "unlink") == 0 && step.from.startsWith(prefix));
        return fails ? code : 0;
    });
}

TEST_F(FileRemoverTest, aStepThatFailsLeavesTheFileAtItsPath)
{
    // Every rename to an aside name fails with EACCES, so the file can never be set aside.
    const NameCalls noSecondName = failing(Step::RenameTo, ".pairsift-aside-", EACCES);
    // Every symlink call fails with EPERM, like a file system without links.
    const NameCalls linkRefused = test::nameCallsLike(test::FileSystemKind::Local,
        [](const test::NameStep& step) { return qstrcmp(step.call, "symlink") == 0 ? EPERM : 0; });
    // The aside name can be made but not unlinked.
    const NameCalls asideStuck = failing(Step::Remove, ".pairsift-aside-", EIO);
    // Fails with EACCES; the log shows the code as 13 while the reason carries the message.
    const RemovalFileSystem refusingTrash = test::desktopFileSystemAfter([](const QString&, Error* error) {
        setError(error, QStringLiteral("POSIX"), EACCES, QStringLiteral("Unable to find or create the home Trash"));
        return false;
    });
    struct Case {
        const char* name;
        NameCalls calls;
        RemovalFileSystem fileSystem;
        Action action;
        RemovalOutcome outcome;
        const char* reason;
        const char* logged;
    };
    // The plain system calls, with no step failing.
    const NameCalls local = NameCalls::system();
    const RemovalFileSystem trash = test::desktopFileSystem();
    const char* notSetAside = "it could not be set aside: Permission denied";
    const char* notSetAsideLogged = "Error: Unable to set '%1' aside: Permission denied";
    const char* trashRefused = "it could not be moved to the Trash: Unable to find or create the home Trash";
    // Setting aside is no Trash failure: no mark, and so no offer to delete permanently.
    const QList<Case> cases = {
        {"no second name, Delete", noSecondName, trash, Action::Delete, RemovalOutcome::Failed, notSetAside, notSetAsideLogged},
        {"no second name, permanent Delete", noSecondName, trash, Action::DeleteMarked, RemovalOutcome::Failed, notSetAside,
            notSetAsideLogged},
        {"no second name, Delete and link", noSecondName, trash, Action::DeleteAndLink, RemovalOutcome::Failed, notSetAside,
            notSetAsideLogged},
        {"no links on this file system", linkRefused, trash, Action::DeleteAndLink, RemovalOutcome::Failed,
            "the link could not be made: Operation not permitted", "Error: Error writing bookmark to '%1': Operation not permitted"},
        {"the Trash refuses it", local, refusingTrash, Action::Delete, RemovalOutcome::TrashFailed, trashRefused,
            "Error: Error trashing file '%1': 13"},
        {"the Trash refuses it once the link took its place", local, refusingTrash, Action::DeleteAndLink,
            RemovalOutcome::TrashFailed, trashRefused, "Error: Error trashing file '%1': 13"},
        {"the file set aside cannot be deleted", asideStuck, trash, Action::DeleteMarked, RemovalOutcome::Failed,
            "it could not be deleted: Input/output error", "Error: Error deleting file '%1': Input/output error"},
        {"the file set aside cannot be deleted once the link took its place", asideStuck, trash, Action::DeleteAndLinkMarked,
            RemovalOutcome::Failed, "it could not be deleted: Input/output error",
            "Error: Error deleting file '%1': Input/output error"},
    };
    // The seam is scoped to one iteration, so each case's name calls end with it.
    for (const Case& c : cases) {
        prepare();
        const ScopedNameCalls seam(c.calls);
        const QStringList before = snapshot(tree().root());
        const RemovalResult result = run(c.action, c.fileSystem);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.reason, QString::fromLatin1(c.reason)) << c.name;
        // Every case, including those that had made a link or an aside name, must end with the
        // tree as it was before the run.
        EXPECT_EQ(snapshot(tree().root()), before) << c.name;
        EXPECT_TRUE(trashed().isEmpty()) << c.name;
        EXPECT_TRUE(log().has(QString::fromLatin1(c.logged).arg(staged))) << c.name;
    }
}

// The kinds cover a local file system and ones lacking rename flags, hard links, or both, or with
// short names.
const QList<test::FileSystemKind> everyKind = {test::FileSystemKind::Local, test::FileSystemKind::NoRenameFlags,
    test::FileSystemKind::NoHardLinks, test::FileSystemKind::NoFlagsNoLinks, test::FileSystemKind::ShortNames};
const QList<Action> everyAction = {Action::Delete, Action::DeleteMarked, Action::DeleteAndLink, Action::DeleteAndLinkMarked};

// Runs `action` once for every name call it makes, with `atStep` asked before the n-th call of the n-th run,
// and `check` after each run; stops once a run makes fewer calls than that.
void forEveryStep(FileRemoverTest& test, test::FileSystemKind kind, Action action,
    const std::function<int(const test::NameStep& step)>& atStep,
    const std::function<void(const RemovalResult& result)>& check)
{
    // Run number n intercepts its n-th name call, so every call a run makes gets its turn.
    for (int step = 1;; ++step) {
        test.prepare();
        // Counted afresh in each run, since each run starts from a new tree.
        int calls = 0;
        QString context;
        const ScopedNameCalls seam(test::nameCallsLike(kind, [&](const test::NameStep& call) {
            // Every call other than the chosen one passes with 0.
            if (++calls != step)
                return 0;
            // Describes the intercepted call so that a failing check names the file system, action
            // and call.
            context = QStringLiteral("file system %1, action %2, before %3 %4 -> %5")
                          .arg(int(kind))
                          .arg(int(action))
                          .arg(QLatin1String(call.call), QString::fromUtf8(call.from), QString::fromUtf8(call.to));
            // What atStep returns becomes the intercepted call's result: 0 lets it run, and an
            // errno makes it fail.
            return atStep(call);
        }));
        const RemovalResult result = test.run(action);
        // A run with five name calls is checked for steps 1 to 5; at step 6 no call is intercepted
        // and the loop ends without a check.
        if (calls < step)
            return;
        SCOPED_TRACE(context.toStdString());
        check(result);
    }
}

// The hidden names left in the staged file's folder.
QStringList hiddenNames(const FileRemoverTest& test)
{
    // The filter keeps names containing ".pairsift-" anywhere, so the editor's
    // ".duplicate.txt.swp" is not counted.
    return test::folderEntries(test.tree().path(QStringLiteral("copies"))).filter(QStringLiteral(".pairsift-"));
}

// Another program saves the staged file the way editors do (a new file renamed over the old) between two
// steps of the removal, on file systems with and without rename flags, hard links or long names: what it
// saved is never what goes, and nothing is left hidden but what the result names.
TEST_F(FileRemoverTest, onEveryFileSystemASaveBetweenAnyTwoStepsSurvives)
{
    // Same size as content but different bytes, so only a content comparison can tell the saved
    // file from the scanned one.
    const QByteArray saved = content.toUpper();
    for (test::FileSystemKind kind : everyKind) {
        for (Action action : everyAction) {
            forEveryStep(*this, kind, action,
                [&](const test::NameStep&) {
                    // The save happens just before the intercepted call; returning 0 then lets
                    // that call proceed.
                    const QString temporary = tree().writeFile(QStringLiteral("copies/.duplicate.txt.swp"), saved);
                    EXPECT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(staged).constData()), 0);
                    return 0;
                },
                [&](const RemovalResult& result) {
                    // Whatever the outcome, the staged path must hold the saved bytes.
                    QFile file(staged);
                    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                    EXPECT_EQ(file.readAll(), saved);
                    // A save may be met with Removed, as long as the saved file stayed, or with
                    // Refused; any other outcome fails.
                    EXPECT_TRUE(result.outcome == RemovalOutcome::Removed || result.outcome == RemovalOutcome::Refused);
                    // Any hidden name still in the folder must be named in the result's reason.
                    for (const QString& hidden : hiddenNames(*this))
                        EXPECT_TRUE(result.reason.contains(hidden)) << hidden.toStdString();
                    EXPECT_TRUE(QFileInfo(kept).isFile());
                });
        }
    }
}

// Any one step failing, on every kind of file system: the file is at its path (or under the hidden name
// the result gives), exactly once, and only a removal that happened is answered as one.
TEST_F(FileRemoverTest, onEveryFileSystemAFailingStepLeavesTheFileOnceAndIsNoSuccess)
{
    for (test::FileSystemKind kind : everyKind) {
        for (Action action : everyAction) {
            forEveryStep(*this, kind, action, [](const test::NameStep&) { return EIO; },
                [&](const RemovalResult& result) {
                    const QStringList hidden = hiddenNames(*this);
                    // isFile follows links, so the null link target is what excludes a link left
                    // at the path.
                    const bool isAtPath = QFileInfo(staged).isFile() && test::linkTarget(staged).isNull();
                    // A removal that is reported as done must leave neither a regular file at the
                    // path nor a hidden name.
                    if (result.outcome == RemovalOutcome::Removed) {
                        EXPECT_FALSE(isAtPath);
                        EXPECT_TRUE(hidden.isEmpty());
                        return;
                    }
                    // A run answered as anything but Removed must not have put the file in the
                    // Trash.
                    EXPECT_TRUE(trashed().isEmpty());
                    // One name: at its path, or under the hidden name the result gives.
                    EXPECT_EQ(int(isAtPath) + hidden.size(), 1) << hidden.join(QLatin1Char(',')).toStdString();
                    for (const QString& name : hidden)
                        EXPECT_TRUE(result.reason.contains(name)) << result.reason.toStdString();
                });
        }
    }
}

TEST_F(FileRemoverTest, aNameNearTheFolderLimitIsRemovedOnAFileSystemWithShortNames)
{
    // Two-byte characters, so that every shortening has to keep whole ones.
    const QString name = QString(68, QChar(0xE9)) + QStringLiteral(".txt");
    // 68 two-byte characters plus ".txt" makes 140 bytes.
    ASSERT_EQ(QFile::encodeName(name).size(), 140);
    // Held for all four actions, so every run sees the short-name file system.
    const ScopedNameCalls seam(test::nameCallsLike(test::FileSystemKind::ShortNames));
    for (Action action : everyAction) {
        prepare();
        const QString path = tree().writeFile(QStringLiteral("copies/") + name, content);
        file->setName(path);
        EXPECT_EQ(run(action).outcome, RemovalOutcome::Removed) << int(action);
        const bool isLinked = action == Action::DeleteAndLink || action == Action::DeleteAndLinkMarked;
        // A linked action leaves a link to the kept copy at the old path; a plain one leaves no
        // link.
        EXPECT_EQ(test::linkTarget(path), isLinked ? kept : QString());
    }
}

TEST_F(FileRemoverTest, aFileNoLongerAtItsPlaceIsTakenOffTheListUnlessTheTrashHasIt)
{
    // The file is moved out of copies to the tree root.
    const QString moved = tree().path(QStringLiteral("moved.txt"));
    ASSERT_TRUE(QFile::rename(staged, moved));
    for (Action action : everyAction) {
        const RemovalResult result = run(action);
        // Every action answers NoLongerThere with the same reason, and the moved file stays where
        // it was put.
        EXPECT_EQ(result.outcome, RemovalOutcome::NoLongerThere);
        EXPECT_EQ(result.reason, QStringLiteral("it is no longer at its place"));
        EXPECT_TRUE(QFileInfo(moved).isFile());
    }
    // A run that ended before the store heard of it: the file is in the Trash and counts as removed.
    prepare();
    // The second Delete of the same file finds it in the Trash, so it is answered Removed and
    // logged at info level.
    ASSERT_EQ(run(Action::Delete).outcome, RemovalOutcome::Removed);
    EXPECT_EQ(run(Action::Delete).outcome, RemovalOutcome::Removed);
    EXPECT_TRUE(log().has(QStringLiteral("Info: File '%1' is already in the Trash").arg(staged)));
    // The same after a permanent deletion; a file gone by other hands is not counted as removed.
    prepare();
    ASSERT_EQ(run(Action::DeleteMarked).outcome, RemovalOutcome::Removed);
    // A repeated permanent deletion is also answered Removed.
    EXPECT_EQ(run(Action::DeleteMarked).outcome, RemovalOutcome::Removed);
    // After keepOnly with an empty list, the third run answers NoLongerThere, so the second run's
    // answer depends on what PermanentDeletions holds.
    PermanentDeletions::keepOnly({});
    EXPECT_EQ(run(Action::DeleteMarked).outcome, RemovalOutcome::NoLongerThere);
    // A name the store could not keep as the disk's bytes cannot be told gone.
    prepare();
    // The name contains U+FFFD, the replacement character.
    file->setName(tree().path(QStringLiteral("copies/bad") + QChar(QChar::ReplacementCharacter) + QStringLiteral(".txt")));
    const RemovalResult unreadable = run(Action::Delete);
    EXPECT_EQ(unreadable.outcome, RemovalOutcome::Refused);
    EXPECT_EQ(unreadable.reason, QStringLiteral("its name cannot be read as text"));
}

TEST_F(FileRemoverTest, aKeptCopyDeletedJustBeforeAPermanentDeletionGetsTheContentBack)
{
    // Only the marked actions are tried, since the kept copy is removed during the unlink of the
    // aside name.
    for (Action action : {Action::DeleteMarked, Action::DeleteAndLinkMarked}) {
        prepare();
        // The kept copy is deleted just before the aside name is unlinked, so the check after that
        // step finds it changed.
        const ScopedNameCalls seam(test::nameCallsLike(test::FileSystemKind::Local, [this](const test::NameStep& step) {
            if (qstrcmp(step.call, "unlink") == 0 && step.from.startsWith(".pairsift-aside-"))
                QFile::remove(kept);
            return 0;
        }));
        const RemovalResult result = run(action);
        EXPECT_EQ(result.outcome, RemovalOutcome::Refused) << int(action);
        EXPECT_EQ(result.reason, QStringLiteral("its kept copy changed while it was being deleted"));
        // The staged path must hold the original bytes again, with no hidden name left in the
        // folder.
        QFile back(staged);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), content);
        EXPECT_TRUE(hiddenNames(*this).isEmpty());
    }
}

TEST_F(FileRemoverTest, aChangeMadeWhileTheFilesAreReadIsRefusedAndLosesNothing)
{
    // Four reads each, the last one short: reads 1–4 are the staged file's, 5–8 its kept copy's.
    const QByteArray original = test::patternBytes(4 * FileItem::ChunkSize - 1000, 7);
    const QByteArray saved = test::patternBytes(original.size(), 8);
    // Writes `bytes` over the file at `offset` without changing its size.
    const auto overwrite = [](const QString& path, qint64 offset, const QByteArray& bytes) {
        QFile opened(path);
        ASSERT_TRUE(opened.open(QIODevice::ReadWrite) && opened.seek(offset));
        ASSERT_EQ(opened.write(bytes), bytes.size());
    };
    struct Case {
        const char* name;
        // The stop test's call count at which the change is made; per the comment above, 2 falls
        // in the staged file's reads, and 6 and 8 in the kept copy's.
        int read;
        std::function<void(FileRemoverTest&)> change;
    };
    const QList<Case> cases = {
        {"staged file saved by rename", 2,
            [&](FileRemoverTest& t) {
                const QString temporary = t.tree().writeFile(QStringLiteral("copies/.duplicate.txt.swp"), saved);
                ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(t.staged).constData()), 0);
            }},
        {"staged file edited in place", 2, [&](FileRemoverTest& t) { overwrite(t.staged, 0, "edited"); }},
        {"staged folder renamed and recreated", 2,
            [](FileRemoverTest& t) {
                const QString folder = QFileInfo(t.staged).path();
                ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("-moved")));
                t.tree().writeFile(QStringLiteral("copies/duplicate.txt"), "never scanned");
            }},
        {"kept copy deleted", 6, [](FileRemoverTest& t) { ASSERT_TRUE(QFile::remove(t.kept)); }},
        {"kept copy edited at its last chunk", 8, [&](FileRemoverTest& t) { overwrite(t.kept, original.size() - 6, "edited"); }},
    };
    for (const Case& c : cases) {
        for (Action action : {Action::DeleteMarked, Action::DeleteAndLinkMarked}) {
            prepare(original);
            QStringList afterTheChange;
            int reads = 0;
            // The stop test always answers false and is used only to change the tree at the chosen
            // read.
            const RemovalResult result = run(action, test::desktopFileSystem(), [&] {
                if (++reads == c.read) {
                    c.change(*this);
                    // Taken right after the change, so the later comparison shows the removal
                    // added nothing and undid nothing.
                    afterTheChange = snapshot(tree().root());
                }
                return false;
            });
            EXPECT_EQ(result.outcome, RemovalOutcome::Refused) << c.name;
            // Every change is refused with the same reason, RemovalCheck::changedWhileChecked.
            EXPECT_EQ(result.reason, RemovalCheck::changedWhileChecked) << c.name;
            EXPECT_EQ(snapshot(tree().root()), afterTheChange) << c.name;
            EXPECT_TRUE(trashed().isEmpty()) << c.name;
        }
    }
}

TEST_F(FileRemoverTest, aNameOf250BytesGoesToTheTrashAndIsReplacedByALink)
{
    // Two-byte characters, so that every shortening has to keep whole ones.
    const QString name = QString(123, QChar(0xE9)) + QStringLiteral(".txt");
    // 123 two-byte characters plus ".txt" makes 250 bytes.
    ASSERT_EQ(QFile::encodeName(name).size(), 250);
    for (Action action : {Action::Delete, Action::DeleteAndLink}) {
        prepare();
        const QString path = tree().writeFile(QStringLiteral("copies/") + name, content);
        file->setName(path);
        EXPECT_EQ(run(action).outcome, RemovalOutcome::Removed);
        // The Trash holds the file under its full name.
        EXPECT_EQ(trashed(), QStringList{path});
        EXPECT_EQ(test::linkTarget(path), action == Action::DeleteAndLink ? kept : QString());
        // The copies folder holds the original duplicate.txt and, for DeleteAndLink, also the link
        // with the long name.
        EXPECT_EQ(test::folderEntries(tree().path(QStringLiteral("copies"))).size(), action == Action::DeleteAndLink ? 2 : 1);
    }
}

} // namespace
} // namespace pairsift
