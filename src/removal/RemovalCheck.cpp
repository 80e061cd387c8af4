/*
 * Checks a staged plain-folder file before any change on disk, and again before each later step.
 * The constructor runs check once and stores its verdict. check opens the staged file's folder,
 * refuses when an aside copy exists, then looks at the file and the kept copy through
 * RemovalCheckedFolder and RemovalCheckedFile. When same content is needed, it compares their
 * SHA-1 digests. The opened folders, names and recorded statuses stay in the object, so
 * isUnchanged and isKeptCopyUnchanged can later compare the disk against what was checked.
 */
#include "removal/RemovalCheck.h"

#include "model/FileItem.h"
#include "platform/FileNames.h"
#include "platform/Format.h"
#include "removal/InterruptedRemovals.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace pairsift {
namespace {

const QString changedAfterScan = QStringLiteral("changed after the scan");
const QString notChecked = QStringLiteral("could not be checked");

// Without a summary, a refusal is described as a change after the scan.
std::optional<RemovalResult> refusal(const QString& reason, const QString& summary = changedAfterScan)
{
    return RemovalResult{RemovalOutcome::Refused, reason, summary};
}

// Nothing is at the staged path any more: only the row can go.
const RemovalResult notAtItsPlace{RemovalOutcome::NoLongerThere, QStringLiteral("it is no longer at its place"),
    QStringLiteral("no longer at its place")};
// A name the store holds with characters the file system's bytes could not be read as: the path looked at
// is not the file's, and whether the file is still there cannot be told.
const RemovalResult unreadableName{RemovalOutcome::Refused, QStringLiteral("its name cannot be read as text"),
    QStringLiteral("had a name that cannot be read")};
const RemovalResult keptCopyMissing{RemovalOutcome::Refused, QStringLiteral("its kept copy is missing"), changedAfterScan};

// Why a folder on `onTheWay` ("its path") could not be opened; `missing` when it does not exist.
std::optional<RemovalResult> unopenedFolder(int code, const RemovalResult& missing, const QString& onTheWay)
{
    // Only a missing folder takes the caller's own result: no longer there, unreadable name, or
    // kept copy missing.
    if (code == ENOENT)
        return missing;
    // A link on the way answers ELOOP with openat2; without it, ENOTDIR, as a file where a folder was does.
    if (code == ELOOP || code == ENOTDIR)
        return refusal(formatString("a folder on %@ is now a link or a file", onTheWay));
    // Any other error means the file could not be checked, not that it changed.
    return refusal(formatString("a folder on %@ cannot be inspected: %@", onTheWay, qt_error_string(code)), notChecked);
}

QString linkTargetOf(int folder, const QByteArray& name)
{
    char buffer[4096];
    const ssize_t length = ::readlinkat(folder, name.constData(), buffer, sizeof buffer);
    // Decoded so that it can be compared with a QString absolute path.
    return length < 0 ? QString() : QFile::decodeName(QByteArray(buffer, length));
}

} // namespace

const QString RemovalCheck::changedWhileChecked = QStringLiteral("it changed while it was being checked");

RemovalResult RemovalCheck::changedRefusal()
{
    // refusal always holds a value, so the dereference is always valid.
    return *refusal(changedWhileChecked, QStringLiteral("changed while being checked"));
}

RemovalCheck::RemovalCheck(const FileItem& file, bool needsSameContent, const StopTest& isStopped)
{
    m_verdict = check(file, needsSameContent, isStopped);
}

std::optional<RemovalResult> RemovalCheck::check(const FileItem& file, bool needsSameContent, const StopTest& isStopped)
{
    const QString& path = file.name();
    const QFileInfo info(path);
    m_folderPath = info.absolutePath() + QLatin1Char('/');
    // A path holding U+FFFD came from bytes that were not text, so "not found" there says nothing
    // about the real file.
    const RemovalResult& missing = path.contains(QChar::ReplacementCharacter) ? unreadableName : notAtItsPlace;
    m_name = QFile::encodeName(info.fileName());
    if (!m_folder.open(file.containerPath(), info.absolutePath()))
        return unopenedFolder(errno, missing, QStringLiteral("its path"));
    // The folder's own name limit gives the same aside name that the removal itself uses.
    m_aside = asideName(m_name, nameLimit(folder()));
    struct stat aside {};
    // Any entry at the aside name refuses, whatever its type, since fstatat succeeds for links and
    // folders too.
    if (::fstatat(folder(), m_aside.constData(), &aside, AT_SYMLINK_NOFOLLOW) == 0) {
        return refusal(formatString("an interrupted removal left a copy of it at '%@'", asidePath()),
            QStringLiteral("had a copy left by an interrupted removal"));
    }
    if (!m_staged.look(folder(), m_name)) {
        const int code = errno;
        if (code == ENOENT)
            return missing;
        return refusal(QStringLiteral("it cannot be inspected: ") + qt_error_string(code), notChecked);
    }
    const struct stat& staged = m_staged.status();
    const QString& kept = file.remainingFileName();
    if (S_ISLNK(staged.st_mode)) {
        // Only a link whose target equals the kept copy's absolute path counts as the removal
        // already done.
        if (!kept.isEmpty() && linkTargetOf(folder(), m_name) == QFileInfo(kept).absoluteFilePath())
            return RemovalResult{RemovalOutcome::AlreadyGone, QStringLiteral("it is already a link to its kept copy"), {}};
        return refusal(QStringLiteral("it is now a link"));
    }
    if (!S_ISREG(staged.st_mode))
        return refusal(QStringLiteral("it is no longer a regular file"));
    // Compared with the size the scan recorded in the row.
    if (static_cast<quint64>(staged.st_size) != file.totalSize())
        return refusal(QStringLiteral("its size has changed"));
    if (!kept.isEmpty()) {
        if (std::optional<RemovalResult> refused = checkKeptCopy(file.containerPath(), kept, file.totalSize()))
            return refused;
    }
    // Write and search permission on the folder are what moving or removing a name in it needs.
    if (::faccessat(folder(), ".", W_OK | X_OK, 0) != 0)
        return refusal(QStringLiteral("its folder cannot be changed: ") + qt_error_string(errno), notChecked);
    if (!needsSameContent)
        return std::nullopt;
    // Same content cannot be proven without a second file, so its absence refuses.
    if (kept.isEmpty())
        return refusal(QStringLiteral("it has no kept copy to compare it with"), QStringLiteral("had no kept copy"));
    return compareContents(file, isStopped);
}

std::optional<RemovalResult> RemovalCheck::checkKeptCopy(const QString& root, const QString& kept, quint64 recordedSize)
{
    const QFileInfo info(kept);
    if (!m_keptFolder.open(root, info.absolutePath()))
        return unopenedFolder(errno, keptCopyMissing, QStringLiteral("the path of its kept copy"));
    m_keptName = QFile::encodeName(info.fileName());
    if (!m_kept.look(m_keptFolder.get(), m_keptName))
        return keptCopyMissing;
    const struct stat& status = m_kept.status();
    if (!S_ISREG(status.st_mode))
        return refusal(QStringLiteral("its kept copy is not a regular file"));
    // Same device and inode means both paths name one file.
    if (status.st_dev == m_staged.status().st_dev && status.st_ino == m_staged.status().st_ino)
        return refusal(QStringLiteral("it is the same file as its kept copy"));
    if (static_cast<quint64>(status.st_size) != recordedSize)
        return refusal(QStringLiteral("its kept copy has changed"));
    return std::nullopt;
}

std::optional<RemovalResult> RemovalCheck::compareContents(const FileItem& file, const StopTest& isStopped)
{
    const auto unopened = [](const QString& reason) {
        // ESTALE comes from RemovalCheckedFile::open when the opened file's fresh status differs
        // from the looked-at one.
        return errno == ESTALE ? changedRefusal() : *refusal(reason + QStringLiteral(": ") + qt_error_string(errno), notChecked);
    };
    if (!m_staged.open(folder(), m_name))
        return unopened(QStringLiteral("it could not be read"));
    if (!m_kept.open(m_keptFolder.get(), m_keptName))
        return unopened(QStringLiteral("its kept copy could not be read"));
    const std::optional<Sha1Digest> stagedDigest = m_staged.digest(file.name(), isStopped);
    const std::optional<Sha1Digest> keptDigest
        = stagedDigest ? m_kept.digest(file.remainingFileName(), isStopped) : std::nullopt;
    // Stopping is tested first, so a read cut short by the stop test is reported as Stopped, not
    // as unreadable.
    if (isStopped && isStopped())
        return RemovalResult{RemovalOutcome::Stopped, {}, {}};
    if (!stagedDigest || !keptDigest) {
        // A read that fails because the file changed size is a change, not an unreadable file.
        if (!isUnchanged(m_name))
            return changedRefusal();
        return refusal(stagedDigest ? QStringLiteral("its kept copy could not be read") : QStringLiteral("it could not be read"),
            notChecked);
    }
    if (*stagedDigest != *keptDigest)
        return refusal(QStringLiteral("its content differs from its kept copy"));
    return std::nullopt;
}

bool RemovalCheck::isUnchanged(const QByteArray& name) const
{
    // Folder first, then the name's file, then the kept copy, and any mismatch makes the whole
    // result false.
    return m_folder.isAtItsPath() && m_staged.isAt(folder(), name) && isKeptCopyUnchanged();
}

QString RemovalCheck::asidePath() const
{
    return m_folderPath + QFile::decodeName(m_aside);
}

bool RemovalCheck::isKeptCopyUnchanged() const
{
    // With no kept copy, there is nothing that could have changed.
    return m_keptName.isEmpty() || (m_keptFolder.isAtItsPath() && m_kept.isAt(m_keptFolder.get(), m_keptName));
}

} // namespace pairsift
