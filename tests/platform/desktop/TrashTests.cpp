// The desktop Trash on more than one volume: the trash a file goes to is the one of the volume that holds
// its open folder, whatever path led there; entries are found again by the path they came from.
#include "platform/desktop/Trash.h"
#include "platform/desktop/TrashFolder.h"

#include "platform/FileDescriptor.h"
#include "testkit/TemporaryTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pairsift {
namespace {

using test::TemporaryTree;

// The data folder, and so the home trash, inside the test's tree for the test's life.
class TrashTest : public testing::Test {
public:
    void SetUp() override
    {
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(tree.path(QStringLiteral("data"))));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_previousDataHome); }

    // Moves the file at `path` to the Trash through its folder opened by that path, links followed.
    bool trash(const QString& path)
    {
        const FileDescriptor folder(::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_PATH | O_DIRECTORY));
        EXPECT_TRUE(folder.isOpen());
        Error error;
        const bool isMoved = moveToTrash(folder.get(), QFile::encodeName(QFileInfo(path).fileName()), path,
            [] { return true; }, &error);
        EXPECT_TRUE(isMoved) << error.message().toStdString();
        return isMoved;
    }

    // The Path= line of the info file of `name` in the trash folder `trash`.
    static QByteArray recordedPath(const QString& trash, const QString& name)
    {
        QFile info(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        if (!info.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("Path="))
                return QByteArray::fromPercentEncoding(line.mid(5));
        }
        return {};
    }

    TemporaryTree tree;

private:
    QByteArray m_previousDataHome;
};

const QString user = QString::number(::geteuid());

// A mount namespace of this thread's own, so that what the test mounts is seen by nothing else.
bool hasOwnMountNamespace()
{
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

TEST_F(TrashTest, aFileReachedThroughALinkToAnotherMountGoesToThatMountsTrash)
{
    if (!hasOwnMountNamespace())
        GTEST_SKIP() << "no mount namespace of our own";
    const QString volume = tree.makeFolder(QStringLiteral("volume"));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(volume).constData(), "tmpfs", 0, "size=1m"), 0);
    tree.writeFile(QStringLiteral("volume/inside/copy.txt"), "moved");
    tree.makeSymlink(QStringLiteral("link"), volume);

    const bool isMoved = trash(tree.path(QStringLiteral("link/inside/copy.txt")));
    const QString trashFolder = volume + QStringLiteral("/.Trash-") + user;
    EXPECT_TRUE(QFileInfo(trashFolder + QStringLiteral("/files/copy.txt")).isFile());
    EXPECT_EQ(recordedPath(trashFolder, QStringLiteral("copy.txt")), QByteArray("inside/copy.txt"));
    EXPECT_FALSE(QFileInfo::exists(volume + QStringLiteral("/inside/.Trash-") + user));
    ::umount2(QFile::encodeName(volume).constData(), MNT_DETACH);
    EXPECT_TRUE(isMoved);
}

// A nested btrfs subvolume has a device of its own but no mount; an older kernel tells no mounts at all.
TEST_F(TrashTest, theTopOfAVolumeIsWhereTheDeviceChangesBelowTheMount)
{
    const QString top = tree.makeFolder(QStringLiteral("projects"));
    const QString inner = tree.makeFolder(QStringLiteral("projects/inner/deepest"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(top).constData(), &status), 0);
    const ino_t subvolume = status.st_ino;
    ASSERT_EQ(::stat(QFile::encodeName(inner).constData(), &status), 0);
    std::set<ino_t> below{subvolume, status.st_ino};
    ASSERT_EQ(::stat(QFile::encodeName(tree.path(QStringLiteral("projects/inner"))).constData(), &status), 0);
    below.insert(status.st_ino);
    const PlaceOf withoutMounts = [&](int folder) {
        std::optional<FolderPlace> place = folderPlace(folder);
        if (place) {
            place->mount.reset();
            if (below.count(place->inode))
                place->device += 1000;
        }
        return place;
    };
    const FileDescriptor folder(::open(QFile::encodeName(inner).constData(), O_PATH | O_DIRECTORY));
    const FileDescriptor found = volumeTopOf(folder.get(), withoutMounts);
    ASSERT_TRUE(found.isOpen());
    ASSERT_EQ(::fstat(found.get(), &status), 0);
    EXPECT_EQ(status.st_ino, subvolume);
}

TEST_F(TrashTest, anEntryIsFoundByItsPathAndAnInfoFileLeftWithoutItsEntryIsRemoved)
{
    const QString path = tree.writeFile(QStringLiteral("copies/copy.txt"), "trashed");
    const QString other = tree.writeFile(QStringLiteral("copies/other.txt"), "kept");
    const FileDescriptor folder(::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_PATH | O_DIRECTORY));
    EXPECT_FALSE(isInTrash(folder.get(), path));
    ASSERT_TRUE(trash(path));
    EXPECT_TRUE(isInTrash(folder.get(), path));
    EXPECT_FALSE(isInTrash(folder.get(), other));

    // A second file of the same name whose move never happened: its info file is all there is.
    const QString home = tree.path(QStringLiteral("data/Trash"));
    QFile unmoved(home + QStringLiteral("/info/copy 2.txt.trashinfo"));
    ASSERT_TRUE(unmoved.open(QIODevice::WriteOnly));
    unmoved.write("[Trash Info]\nPath=" + QFile::encodeName(path).toPercentEncoding("/") + "\nDeletionDate=2026-01-01T00:00:00\n");
    unmoved.close();
    // Another program's info file without an entry is not ours to remove.
    QFile foreign(home + QStringLiteral("/info/foreign.txt.trashinfo"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly) && foreign.write("[Trash Info]\nPath=/elsewhere/foreign.txt\n") > 0);
    foreign.close();

    EXPECT_EQ(removeUnmovedTrashInfo({path, other}), QStringList{QStringLiteral("copy 2.txt.trashinfo")});
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/info/copy.txt.trashinfo")));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/info/foreign.txt.trashinfo")));
    EXPECT_TRUE(isInTrash(folder.get(), path));
}

TEST_F(TrashTest, aFileOnABindMountOfTheHomeVolumeGoesToTheBindMountsOwnTrash)
{
    if (!hasOwnMountNamespace())
        GTEST_SKIP() << "no mount namespace of our own";
    const QString original = tree.makeFolder(QStringLiteral("original"));
    const QString bound = tree.makeFolder(QStringLiteral("bound"));
    tree.writeFile(QStringLiteral("original/copy.txt"), "bound");
    ASSERT_EQ(::mount(QFile::encodeName(original).constData(), QFile::encodeName(bound).constData(), nullptr, MS_BIND, nullptr), 0);

    const bool isMoved = trash(bound + QStringLiteral("/copy.txt"));
    const QString trashFolder = bound + QStringLiteral("/.Trash-") + user;
    EXPECT_TRUE(QFileInfo(trashFolder + QStringLiteral("/files/copy.txt")).isFile());
    EXPECT_EQ(recordedPath(trashFolder, QStringLiteral("copy.txt")), QByteArray("copy.txt"));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("data/Trash/files/copy.txt"))));
    ::umount2(QFile::encodeName(bound).constData(), MNT_DETACH);
    EXPECT_TRUE(isMoved);
}

} // namespace
} // namespace pairsift
