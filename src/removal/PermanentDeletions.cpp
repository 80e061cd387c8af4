/*
 * Keeps a journal of paths deleted permanently, as one percent-encoded line each in a file of the
 * application support folder. record appends a single line with one write, contains reads the
 * whole journal and looks for an exact encoded line, and keepOnly rewrites the journal with the
 * still-staged lines or removes it. A process-wide mutex orders the three calls.
 */
#include "removal/PermanentDeletions.h"

#include "platform/FileDescriptor.h"
#include "platform/WriteAll.h"
#include "support/foundation/ApplicationFolders.h"

#include <QFile>
#include <QSaveFile>

#include <mutex>

#include <fcntl.h>

namespace pairsift {
namespace {

// Orders calls within this process only.
std::mutex journalMutex;

QString journalPath()
{
    const QString folder = applicationSupportDirectory();
    return folder.isNull() ? QString() : folder + QStringLiteral("/PermanentDeletions");
}

// A name may hold any byte but "/" and NUL, a line break too.
QByteArray encoded(const QString& path)
{
    // The line break becomes "%0A", so each path stays on a single line and the split on '\n'
    // recovers it.
    return path.toUtf8().toPercentEncoding("/");
}

QList<QByteArray> recordedLines()
{
    QFile journal(journalPath());
    // A missing journal reads as no lines.
    return journal.open(QIODevice::ReadOnly) ? journal.readAll().split('\n') : QList<QByteArray>();
}

} // namespace

bool PermanentDeletions::record(const QString& path)
{
    const std::lock_guard lock(journalMutex);
    const QString journal = journalPath();
    // Appended whole in one write: the line is there once the call returns, whatever ends the program.
    const FileDescriptor file(journal.isNull() ? -1
        : ::open(QFile::encodeName(journal).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    const QByteArray line = encoded(path) + '\n';
    // With no application folder, the descriptor is -1 and the call returns false.
    return file.isOpen() && writeAll(file.get(), line.constData(), static_cast<std::size_t>(line.size()));
}

bool PermanentDeletions::contains(const QString& path)
{
    const std::lock_guard lock(journalMutex);
    return recordedLines().contains(encoded(path));
}

void PermanentDeletions::keepOnly(const QSet<QString>& stagedPaths)
{
    const std::lock_guard lock(journalMutex);
    QByteArray kept;
    for (const QByteArray& line : recordedLines()) {
        // The empty last piece after the final '\n' is skipped.
        if (!line.isEmpty() && stagedPaths.contains(QString::fromUtf8(QByteArray::fromPercentEncoding(line))))
            kept += line + '\n';
    }
    const QString journal = journalPath();
    // Nothing left to keep, so the journal file goes entirely.
    if (kept.isEmpty()) {
        QFile::remove(journal);
        return;
    }
    // QSaveFile replaces the journal only on commit, so a failed write leaves the old journal
    // whole.
    QSaveFile file(journal);
    if (file.open(QIODevice::WriteOnly) && file.write(kept) == kept.size())
        file.commit();
}

} // namespace pairsift
