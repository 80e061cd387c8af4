/*
 * Finds the freedesktop.org trash that takes entries from an open folder and opens its "files" and
 * "info" folders. openFor compares the folder's device with the data folder's: on the same device
 * the home trash is used, otherwise volumeTopOf climbs ".." while device and mount stay the same,
 * and openVolumeTrashFor tries "$top/.Trash/$uid" before "$top/.Trash-$uid". Every trash folder is
 * opened through ownFolder, which refuses links and folders of another user. m_topFolder, set just
 * before openParts, marks a volume trash and lets recordedPath write paths relative to that top.
 */
#include "platform/desktop/TrashFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace pairsift {
namespace {

constexpr int folderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// `name` inside `base`, made when missing and allowed; only a real folder of this user answers.
FileDescriptor ownFolder(int base, const QByteArray& name, bool mayCreate)
{
    // EEXIST is accepted because the folder may already exist; the open and owner check below
    // decide whether it can be used.
    if (mayCreate && ::mkdirat(base, name.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // With O_NOFOLLOW and O_DIRECTORY, a link at the name is not followed and the open fails.
    FileDescriptor folder(::openat(base, name.constData(), folderFlags));
    struct stat status {};
    // A folder owned by anyone but the effective user is closed and reported as EPERM, so one
    // placed there by another user is never used.
    if (folder.isOpen() && (::fstat(folder.get(), &status) != 0 || status.st_uid != ::geteuid())) {
        folder.reset();
        errno = EPERM;
    }
    return folder;
}

// The path of an open folder as this process sees it; empty when it has none (removed, or out of reach).
QByteArray pathOf(int folder)
{
    char buffer[4096];
    const ssize_t length = ::readlink(("/proc/self/fd/" + QByteArray::number(folder)).constData(), buffer, sizeof buffer);
    // A result that fills the buffer may be cut short, and one not starting with '/' names no path
    // in this process's view; both answer empty.
    if (length <= 0 || length == sizeof buffer || buffer[0] != '/')
        return {};
    return QByteArray(buffer, length);
}

bool isSameVolume(const FolderPlace& a, const FolderPlace& b)
{
    // An unknown mount on either side counts as a match, so on kernels without mount ids only the
    // device tells volumes apart.
    return a.device == b.device && (!a.mount || !b.mount || *a.mount == *b.mount);
}

} // namespace

std::optional<FolderPlace> folderPlace(int folder)
{
    struct statx status {};
    // AT_EMPTY_PATH with "" describes the descriptor itself; the mount id is kept only when the
    // returned mask says it was filled.
    if (::statx(folder, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_MNT_ID, &status) != 0)
        return std::nullopt;
    FolderPlace place{makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino, std::nullopt};
    if (status.stx_mask & STATX_MNT_ID)
        place.mount = status.stx_mnt_id;
    return place;
}

FileDescriptor volumeTopOf(int folder, const PlaceOf& placeOf)
{
    // The climb works on a duplicate, so the caller's descriptor is never replaced or closed here.
    FileDescriptor top(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    std::optional<FolderPlace> place = top.isOpen() ? placeOf(top.get()) : std::nullopt;
    if (!place)
        return {};
    // Example: for /home/u/docs on a volume mounted at /home, the climb goes docs, u, home; the
    // parent of home is on another device, so home is returned.
    for (;;) {
        FileDescriptor parent(::openat(top.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        const std::optional<FolderPlace> above = parent.isOpen() ? placeOf(parent.get()) : std::nullopt;
        // The root is its own parent.
        if (!above || !isSameVolume(*above, *place) || above->inode == place->inode)
            return top;
        top = std::move(parent);
        place = above;
    }
}

bool TrashFolder::openFor(int folder, Error* error, bool mayCreate)
{
    struct stat folderStatus {};
    if (::fstat(folder, &folderStatus) != 0)
        return systemFailure(error, errno, QStringLiteral("Unable to inspect the file's folder"));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (mayCreate)
        QDir().mkpath(dataHome);
    const QByteArray encodedDataHome = QFile::encodeName(dataHome);
    struct stat dataStatus {};
    // stat follows links, so a data folder reached through a link is compared by where it leads; a
    // failing stat falls through to the volume trash.
    if (::stat(encodedDataHome.constData(), &dataStatus) == 0 && dataStatus.st_dev == folderStatus.st_dev)
        return openHomeTrash(encodedDataHome, error, mayCreate);
    return openVolumeTrashFor(folder, error, mayCreate);
}

bool TrashFolder::openHomeTrash(const QByteArray& dataHome, Error* error, bool mayCreate)
{
    // The data folder itself may be a link the user made; the trash inside it may not.
    const FileDescriptor data(::open(dataHome.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const FileDescriptor trash = data.isOpen() ? ownFolder(data.get(), "Trash", mayCreate) : FileDescriptor();
    if (!trash.isOpen())
        return systemFailure(error, errno, QStringLiteral("Unable to find or create the home Trash"));
    m_topFolder.clear();
    return openParts(trash, error, mayCreate);
}

bool TrashFolder::openVolumeTrashFor(int folder, Error* error, bool mayCreate)
{
    const FileDescriptor top = volumeTopOf(folder);
    const QByteArray topFolder = top.isOpen() ? pathOf(top.get()) : QByteArray();
    if (topFolder.isEmpty())
        return systemFailure(error, top.isOpen() ? ENOENT : errno, QStringLiteral("Unable to find the top folder of the file's volume"));
    const QByteArray user = QByteArray::number(::geteuid());
    FileDescriptor trash;
    struct stat shared {};
    // The shared folder is checked without following links and must be sticky; otherwise the
    // per-user ".Trash-$uid" below is used.
    if (::fstatat(top.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode)
        && (shared.st_mode & S_ISVTX)) {
        const FileDescriptor sharedFolder(::openat(top.get(), ".Trash", folderFlags));
        if (sharedFolder.isOpen())
            trash = ownFolder(sharedFolder.get(), user, mayCreate);
    }
    if (!trash.isOpen())
        trash = ownFolder(top.get(), ".Trash-" + user, mayCreate);
    if (!trash.isOpen())
        return systemFailure(error, errno, QStringLiteral("Unable to find or create a Trash on the file's volume"));
    m_topFolder = topFolder;
    return openParts(trash, error, mayCreate);
}

bool TrashFolder::openParts(const FileDescriptor& trash, Error* error, bool mayCreate)
{
    m_files = ownFolder(trash.get(), "files", mayCreate);
    m_info = m_files.isOpen() ? ownFolder(trash.get(), "info", mayCreate) : FileDescriptor();
    // "info" is opened only once "files" is open, so errno is that of whichever open failed.
    return m_info.isOpen() || systemFailure(error, errno, QStringLiteral("Unable to find or create the Trash's folders"));
}

QByteArray TrashFolder::recordedPath(int folder, const QByteArray& path) const
{
    if (isHomeTrash())
        return path;
    // Where the folder really is on its volume: the path given may lead there through links.
    const QByteArray folderPath = pathOf(folder);
    if (folderPath.isEmpty())
        return path; // an absolute path is as valid in a volume's trash
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (folderPath == m_topFolder)
        return name;
    const QByteArray top = m_topFolder == "/" ? QByteArray() : m_topFolder;
    // Example: top "/mnt/data", folder "/mnt/data/a/b", name "x" gives "a/b/x"; with top "/" the
    // prefix is "/" alone; a folder outside the top keeps the absolute path.
    return folderPath.startsWith(top + '/') ? folderPath.mid(top.size() + 1) + '/' + name : path;
}

} // namespace pairsift
