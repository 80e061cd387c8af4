#include "platform/desktop/Trash.h"

#include "platform/FileNames.h"
#include "platform/WriteAll.h"
#include "platform/desktop/TrashFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pairsift {
namespace {

const QByteArray infoSuffix = ".trashinfo";
// Enough for any folder of same-named entries; beyond it the Trash is treated as unusable.
constexpr int maximumAttempts = 10000;
// An extension longer than this is part of the name, not a type.
constexpr qsizetype maximumExtensionLength = 16;

// The longest name in "files": its info file adds a suffix.
qsizetype entryNameLimit(const TrashFolder& trash)
{
    return nameLimit(trash.info()) - infoSuffix.size();
}

// The name in the trash on the given attempt: the original name first, then "name 2.ext", "name 3.ext"…,
// each shortened to `limit` bytes with its extension kept.
QByteArray trashName(const QByteArray& path, int attempt, qsizetype limit)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    const bool hasExtension = dot > 0 && name.size() - dot <= maximumExtensionLength;
    const QByteArray extension = hasExtension ? name.mid(dot) : QByteArray();
    const QByteArray number = attempt > 1 ? " " + QByteArray::number(attempt) : QByteArray();
    const QByteArray stem = hasExtension ? name.left(dot) : name;
    return leadingBytes(stem, limit - number.size() - extension.size()) + number + extension;
}

QByteArray infoText(const QByteArray& recordedPath)
{
    return "[Trash Info]\nPath=" + recordedPath.toPercentEncoding("/")
        + "\nDeletionDate=" + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1()
        + "\n";
}

int failure(Error* error, int code, const QString& description)
{
    systemFailure(error, code, description);
    return code;
}

// The move into one trash: the info file is written whole, then the entry moves under the same name. 0 when
// it moved, else the error number of the failure (EXDEV: the trash is on another mount), with `error` set.
int moveInto(const TrashFolder& trash, int folder, const QByteArray& name, const QByteArray& encodedPath,
    const std::function<bool()>& mayMove, Error* error)
{
    const QByteArray info = infoText(trash.recordedPath(folder, encodedPath));
    const qsizetype limit = entryNameLimit(trash);
    for (int attempt = 1; attempt <= maximumAttempts; ++attempt) {
        const QByteArray trashed = trashName(encodedPath, attempt, limit);
        const QByteArray infoName = trashed + infoSuffix;
        // Made exclusively: the info file reserves the name in the trash.
        int descriptor;
        do {
            descriptor = ::openat(trash.info(), infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (descriptor < 0 && errno == EINTR);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0)
            return failure(error, errno, QStringLiteral("Unable to create the Trash's information file"));
        // A full disk fails the write or the close: an info file that is not whole is never left behind.
        bool isWritten = writeAll(descriptor, info.constData(), static_cast<std::size_t>(info.size()));
        int code = errno;
        if (::close(descriptor) != 0 && isWritten) {
            isWritten = false;
            code = errno;
        }
        if (!isWritten) {
            ::unlinkat(trash.info(), infoName.constData(), 0);
            return failure(error, code, QStringLiteral("Unable to write the Trash's information file"));
        }
        if (!mayMove()) {
            ::unlinkat(trash.info(), infoName.constData(), 0);
            return failure(error, ECANCELED, QStringLiteral("The file changed before it could be moved to the Trash"));
        }
        if (moveToPrivateName(folder, name.constData(), trash.files(), trashed.constData()))
            return 0;
        code = errno;
        ::unlinkat(trash.info(), infoName.constData(), 0);
        if (code != EEXIST)
            return failure(error, code, QStringLiteral("Unable to move it into the Trash"));
    }
    return failure(error, EEXIST, QStringLiteral("Unable to find a free name in the Trash"));
}

// The entries of the trash whose info file records `path`, in the order the names were taken, until a
// name is free: `visit` gets the entry's name in "files" and answers whether to go on.
void forEachEntryFrom(const TrashFolder& trash, int folder, const QByteArray& path,
    const std::function<bool(const QByteArray& trashed)>& visit)
{
    const QByteArray recorded = "Path=" + trash.recordedPath(folder, path).toPercentEncoding("/");
    const qsizetype limit = entryNameLimit(trash);
    for (int attempt = 1; attempt <= maximumAttempts; ++attempt) {
        const QByteArray trashed = trashName(path, attempt, limit);
        const FileDescriptor info(::openat(trash.info(), (trashed + infoSuffix).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!info.isOpen())
            return;
        char buffer[8192];
        const ssize_t length = ::read(info.get(), buffer, sizeof buffer);
        const bool isFromPath = length > 0 && QByteArray(buffer, length).split('\n').contains(recorded);
        if (isFromPath && !visit(trashed))
            return;
    }
}

bool isEntryPresent(const TrashFolder& trash, const QByteArray& trashed)
{
    struct stat status {};
    return ::fstatat(trash.files(), trashed.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

bool isInTrash(int folder, const QString& path)
{
    TrashFolder trash;
    if (!trash.openFor(folder, nullptr, false))
        return false;
    bool isFound = false;
    forEachEntryFrom(trash, folder, QFile::encodeName(path), [&](const QByteArray& trashed) {
        isFound = isEntryPresent(trash, trashed);
        return !isFound;
    });
    return isFound;
}

QStringList removeUnmovedTrashInfo(const QStringList& paths)
{
    QStringList removed;
    // Most files share their folder with others: its trash is opened once.
    QHash<QString, QStringList> byFolder;
    for (const QString& path : paths)
        byFolder[QFileInfo(path).path()].append(path);
    for (auto entry = byFolder.cbegin(); entry != byFolder.cend(); ++entry) {
        const FileDescriptor folder(::open(QFile::encodeName(entry.key()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        TrashFolder trash;
        if (!folder.isOpen() || !trash.openFor(folder.get(), nullptr, false))
            continue;
        for (const QString& path : entry.value()) {
            forEachEntryFrom(trash, folder.get(), QFile::encodeName(path), [&](const QByteArray& trashed) {
                const QByteArray info = trashed + infoSuffix;
                if (!isEntryPresent(trash, trashed) && ::unlinkat(trash.info(), info.constData(), 0) == 0)
                    removed.append(QFile::decodeName(info));
                return true;
            });
        }
    }
    return removed;
}

bool moveToTrash(int folder, const QByteArray& name, const QString& path, const std::function<bool()>& mayMove,
    Error* error)
{
    const QByteArray encodedPath = QFile::encodeName(path);
    TrashFolder trash;
    if (!trash.openFor(folder, error))
        return false;
    const int code = moveInto(trash, folder, name, encodedPath, mayMove, error);
    // A bind mount of the data folder's volume is another volume: its own trash takes the entry.
    if (code == EXDEV && trash.isHomeTrash() && trash.openVolumeTrashFor(folder, error))
        return moveInto(trash, folder, name, encodedPath, mayMove, error) == 0;
    return code == 0;
}

} // namespace pairsift
