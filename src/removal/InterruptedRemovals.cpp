/*
 * Finds and undoes what an interrupted removal left beside each staged file: a temporary link, and
 * a copy set aside under a hidden name that besideName derives from the file's name. stagedPlaces
 * gathers the store's staged plain-folder paths and their kept copies. recoverInterruptedRemovals
 * groups those paths by parent folder and opens each folder once. For each file it builds a
 * Leftovers, which first removes the temporary link and then tries to put the set-aside copy back.
 * Names stay raw bytes and are resolved relative to the open folder descriptor, and repairs and
 * leftovers are logged.
 */
#include "removal/InterruptedRemovals.h"

#include "photolibs/ContainerType.h"
#include "platform/FileDescriptor.h"
#include "platform/FileNames.h"
#include "store/PairsiftDatabase.h"
#include "support/logging/SOLogger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pairsift {
namespace {

// The two prefixes are 15 and 16 bytes long, which decides how much of a long name survives
// shortening.
const QByteArray linkPrefix = ".pairsift-link-";
const QByteArray asidePrefix = ".pairsift-aside-";
// Hex digits of the name's digest in a shortened beside name: 64 bits, no two names of one folder meet.
constexpr qsizetype digestLength = 16;

// With a limit of 255 and a 250-byte name, the aside name needs 16 + 250 = 266 bytes, which is too
// many. The leading part then gets 255 - 16 - 16 - 1 = 222 bytes of room, followed by '~' and 16
// hex digits, for 255 bytes in all.
QByteArray besideName(const QByteArray& name, const QByteArray& prefix, qsizetype limit)
{
    if (prefix.size() + name.size() <= limit)
        return prefix + name;
    const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(digestLength);
    return prefix + leadingBytes(name, limit - prefix.size() - digestLength - 1) + '~' + digest;
}

// "/photos/a.jpg" gives "/photos", and "/a.jpg" gives "/" because the slash there is at index 0.
QByteArray parentPath(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArray("/");
}

QByteArray lastComponent(const QByteArray& path)
{
    // With no slash, lastIndexOf gives -1, so the whole path is returned.
    return path.mid(path.lastIndexOf('/') + 1);
}

QString decoded(const QByteArray& path)
{
    return QFile::decodeName(path);
}

QByteArray linkTarget(int folder, const QByteArray& name)
{
    char buffer[4096];
    const ssize_t length = ::readlinkat(folder, name.constData(), buffer, sizeof buffer);
    // A failed read, including on a name that is not a link, gives an empty target, which never
    // equals a non-empty own target.
    return length < 0 ? QByteArray() : QByteArray(buffer, length);
}

// One file's folder and the names beside it, with the link target that only the removal itself wrote.
class Leftovers {
public:
    // With no kept copy, m_ownLinkTarget stays empty, so isOwnLink is false and no link at the
    // path is ever taken for the removal's own.
    Leftovers(int folder, qsizetype nameLimit, const QByteArray& path, const QString& keptCopy, const SOLoggerPtr& logger)
        : m_folder(folder)
        , m_path(path)
        , m_name(lastComponent(path))
        , m_link(temporaryLinkName(m_name, nameLimit))
        , m_aside(asideName(m_name, nameLimit))
        , m_ownLinkTarget(keptCopy.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(keptCopy).absoluteFilePath()))
        , m_logger(logger)
    {
    }

    void removeTemporaryLink() const
    {
        struct stat status {};
        // Only a symbolic link at the link name is removed; a regular file or folder someone put
        // there is left untouched.
        if (::fstatat(m_folder, m_link.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode))
            return;
        if (removeName(m_folder, m_link.constData()))
            logInfo(m_logger, "Removed the temporary link '%@' of an interrupted removal", besidePath(m_link));
        else
            logError(m_logger, "Unable to remove the temporary link '%@': %@", besidePath(m_link), qt_error_string(errno));
    }

    void putAsideCopyBack() const
    {
        struct stat aside {};
        // Only a regular file at the aside name counts as a set-aside copy.
        if (::fstatat(m_folder, m_aside.constData(), &aside, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(aside.st_mode))
            return;
        struct stat current {};
        if (::fstatat(m_folder, m_name.constData(), &current, AT_SYMLINK_NOFOLLOW) != 0) {
            // The path is empty, so the aside copy simply takes its name back.
            if (errno == ENOENT)
                reportPutBack(moveToVisibleName(m_folder, m_aside.constData(), m_folder, m_name.constData()));
            else
                logError(m_logger, "Unable to inspect file '%@': %@", decoded(m_path), qt_error_string(errno));
        } else if (S_ISLNK(current.st_mode) && isOwnLink(m_name)) {
            takeBackFromOwnLink();
        } else if (S_ISREG(current.st_mode) && current.st_dev == aside.st_dev && current.st_ino == aside.st_ino) {
            // A second name beside the file itself: the name is all there is to undo.
            if (removeName(m_folder, m_aside.constData()))
                logInfo(m_logger, "Removed the second name '%@' of '%@' left by an interrupted removal", besidePath(m_aside), decoded(m_path));
        } else {
            // The path holds a file, folder or link that is not the removal's, so nothing is
            // replaced.
            leftAlone();
        }
    }

private:
    QString besidePath(const QByteArray& name) const
    {
        // For "/p/x.jpg" and the aside name, this gives "/p/.pairsift-aside-x.jpg".
        return decoded(m_path.left(m_path.size() - m_name.size()) + name);
    }

    bool isOwnLink(const QByteArray& name) const
    {
        return !m_ownLinkTarget.isEmpty() && linkTarget(m_folder, name) == m_ownLinkTarget;
    }

    // The link the removal wrote moves out of the way (never replacing anything) and is looked at there:
    // another program may have saved over it meanwhile, and what it saved goes back to the path.
    void takeBackFromOwnLink() const
    {
        // The link name is free here because removeTemporaryLink ran first for this file.
        if (!moveToPrivateName(m_folder, m_name.constData(), m_folder, m_link.constData())) {
            logError(m_logger, "Unable to put '%@' back, it stays as '%@': %@", decoded(m_path), besidePath(m_aside), qt_error_string(errno));
            return;
        }
        // Re-read after the move: if something else replaced the link in between, it returns to
        // the path and the aside copy stays.
        if (!isOwnLink(m_link)) {
            moveToVisibleName(m_folder, m_link.constData(), m_folder, m_name.constData());
            leftAlone();
            return;
        }
        // errno is saved at once because the moves and removals that follow may overwrite it
        // before the report.
        const bool isPutBack = moveToVisibleName(m_folder, m_aside.constData(), m_folder, m_name.constData());
        const int code = errno;
        // On EEXIST something took the path between the two moves, so the link goes and the aside
        // copy stays where it is.
        if (isPutBack || code == EEXIST)
            removeName(m_folder, m_link.constData());
        else
            moveToVisibleName(m_folder, m_link.constData(), m_folder, m_name.constData());
        // Restored so that a failed put-back logs the error of the move, not that of the cleanup.
        errno = code;
        reportPutBack(isPutBack);
    }

    void reportPutBack(bool isPutBack) const
    {
        if (isPutBack)
            logInfo(m_logger, "Put '%@' back after an interrupted removal", decoded(m_path));
        else
            logError(m_logger, "Unable to put '%@' back, it stays as '%@': %@", decoded(m_path), besidePath(m_aside), qt_error_string(errno));
    }

    void leftAlone() const
    {
        logWarning(m_logger, "An interrupted removal left a copy of '%@' as '%@'; something else is at the path now",
            decoded(m_path), besidePath(m_aside));
    }

    int m_folder;
    QByteArray m_path;
    QByteArray m_name;
    QByteArray m_link;
    QByteArray m_aside;
    QByteArray m_ownLinkTarget;
    // A reference to the caller's pointer, so a Leftovers must not outlive the logger it was
    // given.
    const SOLoggerPtr& m_logger;
};

} // namespace

QByteArray temporaryLinkName(const QByteArray& name, qsizetype limit)
{
    return besideName(name, linkPrefix, limit);
}

QByteArray asideName(const QByteArray& name, qsizetype limit)
{
    return besideName(name, asidePrefix, limit);
}

QByteArray asidePath(const QByteArray& path)
{
    // O_PATH only yields a handle for name lookups; when the folder cannot be opened, the general
    // maximumNameLength stands in for its limit.
    const FileDescriptor folder(::open(parentPath(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const QByteArray name = lastComponent(path);
    const qsizetype limit = folder.isOpen() ? nameLimit(folder.get()) : maximumNameLength;
    return path.left(path.size() - name.size()) + asideName(name, limit);
}

bool hasAsideCopy(const QString& path)
{
    struct stat status {};
    // lstat does not follow links, so an aside name holding a link counts as a copy too.
    return ::lstat(asidePath(QFile::encodeName(path)).constData(), &status) == 0;
}

void recoverInterruptedRemovals(const QList<StagedPlace>& places, const SOLoggerPtr& logger)
{
    // Most files share their folder with others: it is opened, and its name limit asked, once.
    QHash<QByteArray, QList<const StagedPlace*>> byFolder;
    for (const StagedPlace& place : places)
        byFolder[parentPath(QFile::encodeName(place.path))].append(&place);
    for (auto entry = byFolder.cbegin(); entry != byFolder.cend(); ++entry) {
        const FileDescriptor folder(::open(entry.key().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder.isOpen())
            continue; // nothing can be beside a file whose folder is gone
        const qsizetype limit = nameLimit(folder.get());
        for (const StagedPlace* place : entry.value()) {
            const Leftovers leftovers(folder.get(), limit, QFile::encodeName(place->path), place->keptCopy, logger);
            // The link goes first because takeBackFromOwnLink moves the path's link to this same
            // name and needs it free.
            leftovers.removeTemporaryLink();
            leftovers.putAsideCopyBack();
        }
    }
}

QList<StagedPlace> stagedPlaces(PairsiftDatabase& database)
{
    QList<StagedPlace> places;
    QSet<QString> keptCopies;
    database.enumerateDeletedFiles([&](const QString& path, std::uint64_t, const QDateTime&, const QByteArray&,
                                       const QString& linkTarget, const QString& containerType, const QString&, bool*) {
        // Only plain-folder files are ever set aside or replaced by links.
        if (containerType != containerTypeDirectory)
            return;
        // Each staged row yields a place together with the kept copy it names.
        places.append({path, linkTarget});
        if (!linkTarget.isEmpty())
            keptCopies.insert(linkTarget);
    });
    // The set lists each kept copy once. A kept copy has no kept copy of its own, so at its path
    // only an empty name or a second name is undone, never a link.
    for (const QString& kept : keptCopies)
        places.append({kept, {}});
    return places;
}

} // namespace pairsift
