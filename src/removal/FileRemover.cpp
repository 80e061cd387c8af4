/*
 * Carries out the disk side of removing one staged file. deleteFile sends it to the Trash, or
 * deletes it when marked; deleteAndLinkFile replaces it by a symbolic link to its kept copy. Both
 * ask the RemovalCheck for a verdict, then setAside renames the file to a hidden name in the same
 * opened folder, and removeAside sends that hidden name away. On a refusal, a failure or an
 * exception, putBack or restoreOverLink bring the file back to its name. Failed results pass
 * through reported, which logs what the system knows of the file and its volume.
 */
#include "removal/FileRemover.h"

#include "platform/FileNames.h"
#include "removal/InterruptedRemovals.h"
#include "removal/PermanentDeletions.h"
#include "support/logging/SOLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pairsift {
namespace {

// The short reason shared by the refusal of a file outside a plain folder and by a link that could
// not be made.
const QString notLinked = QStringLiteral("could not be replaced by a link");

// "step: cause", naming each once.
QString described(const Error& error)
{
    // Example: description "Could not move" with underlying "Permission denied" gives "Could not
    // move: Permission denied"; an empty or identical underlying message gives the description
    // alone.
    if (error.underlyingMessage.isEmpty() || error.underlyingMessage == error.description)
        return error.description;
    return error.description + QStringLiteral(": ") + error.underlyingMessage;
}

} // namespace

RemovalFileSystem RemovalFileSystem::withTrash(MoveToTrash moveToTrash, IsInTrash isInTrash)
{
    return {std::move(moveToTrash), std::move(isInTrash)};
}

FileRemover::FileRemover(SOLoggerPtr logger, RemovalFileSystem fileSystem, StopTest isStopped)
    : m_logger(std::move(logger))
    , m_fileSystem(std::move(fileSystem))
    , m_isStopped(std::move(isStopped))
{
}

bool FileRemover::existsAtPath(const QString& path)
{
    struct stat info {};
    // lstat does not follow links, so a dangling link answers true; any error other than ENOENT,
    // such as EACCES on a parent folder, also answers true.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT;
}

std::optional<RemovalResult> FileRemover::verdict(const RemovalCheck& check, const QString& path) const
{
    const std::optional<RemovalResult>& verdict = check.verdict();
    // No verdict means the check found nothing against the removal, and the caller goes on to set
    // the file aside.
    if (!verdict)
        return std::nullopt;
    switch (verdict->outcome) {
    case RemovalOutcome::NoLongerThere:
        // A run that ended before the store heard of it: the file is where this program sent it.
        if (check.folder() >= 0 && m_fileSystem.isInTrash && m_fileSystem.isInTrash(check.folder(), path)) {
            logInfo(m_logger, "File '%@' is already in the Trash", path);
            return RemovalResult{RemovalOutcome::Removed, {}, {}};
        }
        // deleteAside records the path before it unlinks, so a run stopped after the unlink still
        // counts the missing file as removed here.
        if (PermanentDeletions::contains(path)) {
            logInfo(m_logger, "File '%@' was already deleted", path);
            return RemovalResult{RemovalOutcome::Removed, {}, {}};
        }
        logInfo(m_logger, "File '%@' is no longer at its place", path);
        break;
    case RemovalOutcome::AlreadyGone:
        logInfo(m_logger, "File '%@' is already gone: %@", path, verdict->reason);
        break;
    case RemovalOutcome::Refused:
        logError(m_logger, "Not removing '%@': %@", path, verdict->reason);
        break;
    // Other outcomes come back as the check gave them, without a log line.
    default:
        break;
    }
    return verdict;
}

RemovalResult FileRemover::changed(const QString& path) const
{
    logError(m_logger, "Not removing '%@': %@", path, RemovalCheck::changedWhileChecked);
    return RemovalCheck::changedRefusal();
}

RemovalResult FileRemover::trashFailure(const QString& path, const Error& error) const
{
    // Only the numeric code goes to the error log; the full text goes to the debug log and into
    // the result's reason.
    logError(m_logger, "Error trashing file '%@': %ld", path, error.code);
    logDebug(m_logger, "%@", described(error));
    // Example: the default error of removeAside, with its empty underlying message, gives "it
    // could not be moved to the Trash: No Trash is available".
    return {RemovalOutcome::TrashFailed, QStringLiteral("it could not be moved to the Trash: ") + described(error),
        QStringLiteral("could not be moved to the Trash")};
}

RemovalResult FileRemover::deleteFailure(const QString& path, const QString& cause) const
{
    logError(m_logger, "Error deleting file '%@': %@", path, cause);
    return {RemovalOutcome::Failed, QStringLiteral("it could not be deleted: ") + cause, QStringLiteral("could not be deleted")};
}

RemovalResult FileRemover::reported(const QString& path, RemovalResult result) const
{
    // Once everything is back in its place, so that the diagnostics see the file.
    if (result.outcome == RemovalOutcome::TrashFailed || result.outcome == RemovalOutcome::Failed)
        logFileInfo(path);
    return result;
}

std::optional<RemovalResult> FileRemover::setAside(RemovalCheck& check, const QString& path)
{
    // Looked at again right before the rename, so a file that changed since the check is never
    // moved.
    if (!check.isUnchanged(check.name()))
        return changed(path);
    // Before the change, so that whatever a crash leaves behind can be told apart.
    logInfo(m_logger, "Setting '%@' aside as '%@' until it is removed", path, check.asidePath());
    // The rename stays inside the folder the check opened, so no path lookup can lead it
    // elsewhere. errno is read immediately after, before any other call can change it.
    if (!moveToPrivateName(check.folder(), check.name().constData(), check.folder(), check.aside().constData())) {
        // Nothing moved: a failure of this file, not of the Trash, so no mark and no permanent deletion.
        const QString cause = qt_error_string(errno);
        logError(m_logger, "Unable to set '%@' aside: %@", path, cause);
        return RemovalResult{RemovalOutcome::Failed, QStringLiteral("it could not be set aside: ") + cause,
            QStringLiteral("could not be set aside")};
    }
    // What was renamed is what was checked only if a save by another program did not land on the name
    // between the last look and the rename; the rename itself changes the file's ctime. Its folder and its
    // kept copy are looked at again immediately before the step that removes it.
    if (!check.acceptRename(check.aside()))
        return putBack(check, path, changed(path));
    return std::nullopt;
}

RemovalResult FileRemover::putBack(const RemovalCheck& check, const QString& path, RemovalResult result) const
{
    // On success the caller's result comes back unchanged. Scope guards pass an empty result and
    // discard it, since they only need the file moved back.
    if (moveToVisibleName(check.folder(), check.aside().constData(), check.folder(), check.name().constData()))
        return result;
    return leftAside(check, path, std::move(result));
}

RemovalResult FileRemover::leftAside(const RemovalCheck& check, const QString& path, RemovalResult result) const
{
    // errno still holds the failure of the move just tried.
    logError(m_logger, "Unable to put '%@' back, it stays as '%@': %@", path, check.asidePath(), qt_error_string(errno));
    // Example: "could not be deleted: X" becomes "could not be deleted: X; what was at its place
    // is kept as '<hidden path>'", so the user can find the file.
    result.reason += formatString("; what was at its place is kept as '%@'", check.asidePath());
    return result;
}

std::optional<RemovalResult> FileRemover::removeAside(RemovalCheck& check, const QString& path, bool isMarked)
{
    if (isMarked)
        return deleteAside(check, path);
    bool hasChanged = false;
    // The Trash call asks this right before its move. It remembers whether the hidden file
    // changed, so a refused move is told apart from a Trash failure.
    const auto mayMove = [&] {
        hasChanged = !check.isUnchanged(check.aside());
        return !hasChanged;
    };
    // Answered when moveToTrash is empty. It is also answered when the call fails without filling
    // in the error.
    Error error{QStringLiteral("NSPOSIXErrorDomain"), ENOTSUP, QStringLiteral("No Trash is available"), {}};
    if (m_fileSystem.moveToTrash && m_fileSystem.moveToTrash(check.folder(), check.aside(), path, mayMove, &error))
        return std::nullopt;
    return hasChanged ? changed(path) : trashFailure(path, error);
}

std::optional<RemovalResult> FileRemover::deleteAside(RemovalCheck& check, const QString& path)
{
    if (!check.isUnchanged(check.aside()))
        return changed(path);
    // Recorded before the unlink, so a crash between the two is still seen as a finished deletion
    // by verdict(). A failed record only warns and the deletion goes on.
    if (!PermanentDeletions::record(path))
        logWarning(m_logger, "Unable to note the permanent deletion of '%@'", path);
    if (!removeName(check.folder(), check.aside().constData()))
        return deleteFailure(path, qt_error_string(errno));
    // Another program may have deleted the kept copy in the microseconds since the last look: the content
    // read through the descriptor the check holds comes back under the hidden name.
    if (check.isKeptCopyUnchanged())
        return std::nullopt;
    logError(m_logger, "Not removing '%@': its kept copy changed while it was being deleted", path);
    // The content comes back from the descriptor the check holds, under the hidden name. The
    // Refused result then makes deleteFile put it back at the visible name.
    if (!check.stagedFile().writeBack(check.folder(), check.aside())) {
        logError(m_logger, "Unable to write '%@' back as '%@': %@", path, check.asidePath(), qt_error_string(errno));
        return RemovalResult{RemovalOutcome::Failed,
            QStringLiteral("its kept copy changed while it was being deleted, and it could not be written back"),
            QStringLiteral("could not be deleted")};
    }
    return RemovalResult{RemovalOutcome::Refused, QStringLiteral("its kept copy changed while it was being deleted"),
        QStringLiteral("changed while being checked")};
}

RemovalResult FileRemover::deleteFile(const FileItem& file, bool isMarked)
{
    const QString& path = file.name();
    RemovalCheck check(file, isMarked, m_isStopped);
    if (std::optional<RemovalResult> refused = verdict(check, path))
        return *refused;
    if (std::optional<RemovalResult> notSetAside = setAside(check, path))
        return reported(path, *notSetAside);
    // The path is never left empty, also when something throws.
    auto backOnFailure = qScopeGuard([&] { putBack(check, path, {}); });
    std::optional<RemovalResult> notRemoved = removeAside(check, path, isMarked);
    backOnFailure.dismiss();
    if (notRemoved)
        return reported(path, putBack(check, path, *notRemoved));
    return {RemovalOutcome::Removed, {}, {}};
}

RemovalResult FileRemover::deleteAndLinkFile(const FileItem& file, bool isMarked)
{
    const QString& path = file.name();
    if (!file.isRegularFile()) {
        logError(m_logger, "File '%@' is not in a plain folder and is never replaced by a link", path);
        return {RemovalOutcome::Refused, QStringLiteral("it is in a photo library and is never replaced by a link"), notLinked};
    }
    const QString& kept = file.remainingFileName();
    if (kept.isEmpty()) {
        logWarning(m_logger, "File '%@' has nothing to link to", path);
        return {RemovalOutcome::Refused, QStringLiteral("it has no kept copy to link to"), QStringLiteral("had no kept copy")};
    }
    // Built as for a marked file whatever `isMarked` is, so the contents are compared before the
    // link is made. `isMarked` still decides below between Trash and deletion.
    RemovalCheck check(file, true, m_isStopped);
    if (std::optional<RemovalResult> refused = verdict(check, path))
        return *refused;
    return reported(path, replaceByLink(check, path, kept, isMarked));
}

RemovalResult FileRemover::replaceByLink(RemovalCheck& check, const QString& path, const QString& kept, bool isMarked)
{
    const int folder = check.folder();
    // Absolute, so the link leads to the kept copy from the file's folder whatever the current
    // directory.
    const QByteArray target = QFile::encodeName(QFileInfo(kept).absoluteFilePath());
    logInfo(m_logger, "Replacing '%@' by a link to '%@'", path, kept);
    if (std::optional<RemovalResult> notSetAside = setAside(check, path))
        return *notSetAside;
    auto backOnFailure = qScopeGuard([&] { putBack(check, path, {}); });
    // The link must lead to the kept copy that was checked.
    if (!check.isUnchanged(check.aside())) {
        backOnFailure.dismiss();
        // The kept copy changed after the rename: the file is put back rather than linked to
        // content that is no longer what was checked.
        return putBack(check, path, changed(path));
    }
    // Made at the name itself, which it never replaces: a save that lands first keeps the name.
    if (nameCalls().symlinkat(target.constData(), folder, check.name().constData()) != 0) {
        backOnFailure.dismiss();
        if (errno == EEXIST)
            return putBack(check, path, changed(path));
        const QString message = qt_error_string(errno);
        logError(m_logger, "Error writing bookmark to '%@': %@", path, message);
        return putBack(check, path, {RemovalOutcome::Failed, QStringLiteral("the link could not be made: ") + message, notLinked});
    }
    backOnFailure.dismiss();
    // From here the name holds the link, so a throwing removeAside must undo the link first and
    // not only put the file back.
    auto linkBackOnFailure = qScopeGuard([&] { restoreOverLink(check, path, target, {}); });
    std::optional<RemovalResult> notRemoved = removeAside(check, path, isMarked);
    linkBackOnFailure.dismiss();
    if (notRemoved)
        return restoreOverLink(check, path, target, *notRemoved);
    return {RemovalOutcome::Removed, {}, {}};
}

RemovalResult FileRemover::restoreOverLink(const RemovalCheck& check, const QString& path, const QByteArray& target,
    RemovalResult result) const
{
    // Whatever holds the name moves away first and is looked at there: a save that another program made
    // over the link meanwhile is never replaced.
    const int folder = check.folder();
    // The name is moved away, not unlinked. Whatever holds it, the link or another program's save,
    // survives and can be looked at.
    const QByteArray movedLink = temporaryLinkName(check.name(), nameLimit(folder));
    if (!moveToPrivateName(folder, check.name().constData(), folder, movedLink.constData()))
        return leftAside(check, path, std::move(result));
    char buffer[4096];
    const ssize_t length = ::readlinkat(folder, movedLink.constData(), buffer, sizeof buffer);
    // Only a link whose target bytes equal the one made above counts. A regular file or any other
    // link means a save landed over it.
    const bool isTheLink = length >= 0 && QByteArrayView(buffer, length) == target;
    if (isTheLink && moveToVisibleName(folder, check.aside().constData(), folder, check.name().constData())) {
        // The file holds its name again, so the moved link is no longer needed.
        removeName(folder, movedLink.constData());
        return result;
    }
    // Another program's save, or a file that cannot come back: what was at the name returns to it.
    moveToVisibleName(folder, movedLink.constData(), folder, check.name().constData());
    return putBack(check, path, std::move(result));
}

void FileRemover::logFileInfo(const QString& path) const
{
    // A leading '~' is expanded to the home folder; other paths are used as they are.
    const QString fullPath = path.startsWith(QLatin1Char('~')) ? QDir::homePath() + path.mid(1) : path;
    const QUrl url = QUrl::fromLocalFile(fullPath);
    struct stat info {};
    if (::lstat(QFile::encodeName(fullPath).constData(), &info) != 0) {
        logError(m_logger, "Unable to retrieve resource values for URL: %@ (%@)", url.toString(),
            qt_error_string(errno));
        return;
    }
    const QFileInfo fileInfo(fullPath);
    const QString name = fileInfo.fileName();
    logDebug(m_logger, "*** FILE %@",
        QStringLiteral("{name = %1; isRegularFile = %2; isSymbolicLink = %3; isHidden = %4; mode = %5; owner = %6; "
                       "typeDescription = %7; parentDirectory = %8}")
            .arg(name)
            .arg(S_ISREG(info.st_mode) ? 1 : 0)
            .arg(S_ISLNK(info.st_mode) ? 1 : 0)
            .arg(name.startsWith(QLatin1Char('.')) ? 1 : 0)
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'))
            .arg(info.st_uid)
            .arg(FileItem::fileKindWithPathName(fullPath), fileInfo.path()));
    struct statvfs volume {};
    if (::statvfs(QFile::encodeName(fileInfo.path()).constData(), &volume) != 0) {
        logError(m_logger, "Unable to retrieve resource values for volume: %@ (%@)", fileInfo.path(),
            qt_error_string(errno));
        return;
    }
    logDebug(m_logger, "*** VOLUME %@",
        QStringLiteral("{totalCapacity = %1; availableCapacity = %2; isReadOnly = %3; maximumNameLength = %4}")
            .arg(quint64(volume.f_blocks) * volume.f_frsize)
            .arg(quint64(volume.f_bavail) * volume.f_frsize)
            .arg((volume.f_flag & ST_RDONLY) ? 1 : 0)
            .arg(quint64(volume.f_namemax)));
}

} // namespace pairsift
