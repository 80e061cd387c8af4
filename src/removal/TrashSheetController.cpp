/*
 * Drives the removal sheet on the main thread: it reads the staged rows from the store on a load
 * queue and lists them in one queued step, keeps the selection sorted and free of duplicates,
 * builds the status line from the busy state, the selection, the run report and the error marks,
 * and starts Delete, Delete and link and Put back through moveSelectedFilesIntoArray with a
 * per-file block. After a Trash run, askForPermanentDeletion asks about the refused files, and a
 * yes reselects them and starts a permanent run with the same disk work. Workers reach this object
 * only through postToSheet. The destructor sets both stop flags before it drops the queues.
 */
#include "removal/TrashSheetController.h"

#include "platform/ConsoleLog.h"
#include "platform/SerialQueue.h"
#include "removal/InterruptedRemovals.h"
#include "removal/PhotoLibraryRemoval.h"
#include "removal/TrashSheetFilesModel.h"
#include "results/IconAndKindCache.h"
#include "store/PairsiftDatabase.h"
#include "support/logging/SOLogger.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace pairsift {

TrashSheetController::TrashSheetController(QObject* parent)
    : QObject(parent)
    , m_photoLibraryHandlers(std::make_shared<PhotoLibraryRemoval>(this))
    , m_filesModel(new TrashSheetFilesModel(this))
    , m_progressTimer(new QTimer(this))
    , m_automaticMessage(idleMessage)
{
    // The interval only sets how often showRunProgress runs while the timer is going; the timer is
    // parented to this object, so it dies with it.
    m_progressTimer->setInterval(progressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &TrashSheetController::showRunProgress);
}

TrashSheetController::~TrashSheetController()
{
    // The workers post only to this object; once joined, nothing of theirs can arrive any more. A load
    // stops at its next row, so the join is short however many rows are left.
    m_isLoadCancelled.store(true);
    // Set before the queues go so that a running removal also stops between files and the join
    // below does not wait for the whole run.
    m_stopped.store(true);
    m_loadQueue.reset();
    m_runQueue.reset();
}

void TrashSheetController::setPhotoLibraryHandlers(std::shared_ptr<PhotoLibraryHandlers> handlers)
{
    m_photoLibraryHandlers = std::move(handlers);
    // Emits libraryPathsChanged even when the paths are the same as before.
    updateLibraryPaths();
}

IconAndKindCache& TrashSheetController::icons()
{
    // The results list's cache wins whenever one is set; otherwise one private cache is made on
    // the first call and reused after.
    if (m_icons)
        return *m_icons;
    if (!m_ownIcons)
        m_ownIcons = std::make_unique<IconAndKindCache>();
    return *m_ownIcons;
}

void TrashSheetController::postToSheet(std::function<void()> work)
{
    // Queued even when called on the main thread, so the work never runs inline inside the caller.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void TrashSheetController::loadStagedFiles()
{
    updateLibraryPaths();
    setCanStop(true);
    setAutomaticMessage(loadingMessage);
    setBusy(true);
    // Cleared so that a close during an earlier showing cannot cancel this load.
    m_isLoadCancelled.store(false);
    m_loadQueue = std::make_unique<SerialQueue>(QString());
    // Load queue; blocks it on the store. A failed read lists the rows read until then; a cancelled one
    // lists nothing.
    m_loadQueue->async([this, database = m_database] {
        QList<FileItemPtr> files;
        QList<QString> typeNames;
        // One string per type, however many files share it.
        QHash<QString, QString> types;
        // Without a store, empty lists are posted and the load still ends with busy false.
        if (database) {
            database->enumerateDeletedFiles([this, &files, &typeNames, &types](const QString& path, std::uint64_t size,
                                                const QDateTime& created, const QByteArray& sha1, const QString& linkTarget,
                                                const QString& containerType, const QString& containerPath, bool* stop) {
                // Tested once per row, so a close stops the read at the next row.
                if (m_isLoadCancelled.load()) {
                    *stop = true;
                    return;
                }
                const FileItemPtr file = FileItem::create(path);
                file->setTotalSize(size);
                file->setRemainingFileName(linkTarget);
                file->setDateCreated(created);
                file->setSha1(sha1);
                file->setContainerType(containerType);
                file->setContainerPath(containerPath);
                files.append(file);
                const QString name = IconAndKindCache::listTypeName(*file);
                // Interning: when two rows both give "JPEG image", the second finds the first
                // entry and appends that same shared string rather than its own copy.
                auto type = types.constFind(name);
                if (type == types.cend())
                    type = types.insert(name, name);
                typeNames.append(*type);
            });
        }
        // A cancelled load posts nothing; the sheet is closing.
        if (m_isLoadCancelled.load())
            return;
        postToSheet([this, files, typeNames] {
            // Tested again on the main thread, because the close may have come after the post.
            if (m_isLoadCancelled.load())
                return; // closed while this was on its way
            // Both lists grow inside one replaceRows call, so the model sees them row for row
            // together.
            m_filesModel->replaceRows([&] {
                m_deletedFiles.append(files);
                m_listTypeNames.append(typeNames);
            });
            Q_EMIT filesChanged();
            setAutomaticMessage(idleMessage);
            setBusy(false);
        });
    });
}

// --- State ---

void TrashSheetController::setSelectionIndexes(const QList<int>& rows)
{
    // Out-of-range rows are dropped, then sorted and deduplicated: with five rows, [3, 1, 3, -1,
    // 9] becomes [1, 3].
    QList<int> selection;
    for (int row : rows) {
        if (row >= 0 && row < m_deletedFiles.size())
            selection.append(row);
    }
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    // An unchanged selection emits nothing and keeps the run report on show.
    if (selection == m_selectionIndexes)
        return;
    m_selectionIndexes = selection;
    // all_of over an empty selection answers true.
    m_canDeleteAndLink = std::all_of(m_selectionIndexes.cbegin(), m_selectionIndexes.cend(),
        [this](int row) { return m_deletedFiles.at(row)->isRegularFile(); });
    // Any real change of selection replaces the run report with the selection count.
    m_isShowingRunReport = false;
    // The request for a selection has been heard.
    if (m_automaticMessage == emptySelectionMessage || m_automaticMessage == emptyPutBackSelectionMessage)
        m_automaticMessage = idleMessage;
    Q_EMIT selectionChanged();
    Q_EMIT messageChanged();
}

QList<FileItemPtr> TrashSheetController::selectedFiles() const
{
    QList<FileItemPtr> files;
    for (int row : m_selectionIndexes)
        files.append(m_deletedFiles.at(row));
    return files;
}

QString TrashSheetController::message() const
{
    const auto count = static_cast<quint64>(m_selectionIndexes.size());
    // One selected file while idle gives "Selected 1 file"; three give "Selected 3 files".
    if (!m_busy && count > 0 && !m_isShowingRunReport)
        return formatString("Selected %lu file%s", count, count == 1 ? "" : "s");
    return automaticMessage();
}

QString TrashSheetController::automaticMessage() const
{
    // While busy the marks are ignored. Idle with marks, "Idle." becomes the Trash-failure text
    // alone, and any other text gets it appended after a space.
    if (m_busy || !hasErrorMarks())
        return m_automaticMessage;
    // Every marked file is still listed, and Delete applies to it again.
    return m_automaticMessage == idleMessage ? trashFailureMessage : m_automaticMessage + QLatin1Char(' ') + trashFailureMessage;
}

bool TrashSheetController::hasErrorMarks() const
{
    // Marks are -1; a zero value never counts as a mark.
    return std::any_of(m_fileErrors.cbegin(), m_fileErrors.cend(), [](int mark) { return mark != 0; });
}

QString TrashSheetController::failureText(const QString& path) const
{
    const Failure failure = m_failures.value(path);
    // No recorded failure, or one without a reason, gives empty text.
    if (failure.reason.isEmpty())
        return {};
    return failure.isPutBack ? QStringLiteral("Not put back: %1.").arg(failure.reason)
                             : QStringLiteral("Not removed: %1.").arg(failure.reason);
}

void TrashSheetController::setAutomaticMessage(const QString& message)
{
    if (message == m_automaticMessage)
        return;
    m_automaticMessage = message;
    Q_EMIT messageChanged();
}

void TrashSheetController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
    // message() depends on busy, so it is announced too.
    Q_EMIT messageChanged();
}

void TrashSheetController::setRunning(bool running)
{
    if (running == m_isRunning)
        return;
    m_isRunning = running;
    Q_EMIT runningChanged();
}

void TrashSheetController::setCanStop(bool canStop)
{
    if (canStop == m_canStop)
        return;
    m_canStop = canStop;
    Q_EMIT canStopChanged();
}

void TrashSheetController::setProgress(double progress)
{
    // Emits on every call, even for the same value.
    m_progress = progress;
    Q_EMIT progressChanged();
}

// --- Actions ---

void TrashSheetController::deletePermanently()
{
    // Only Delete passes true for useExternalApps.
    startRemoval(&TrashSheetController::deleteFile, true);
}

void TrashSheetController::deleteAndLink()
{
    startRemoval(&TrashSheetController::deleteAndLinkFile, false);
}

bool TrashSheetController::canStartAction(const QString& emptySelectionHint)
{
    // Refused silently while busy or while a permanent-deletion question waits; only the
    // empty-selection case changes the status.
    if (m_busy || m_isAwaitingConfirmation)
        return false;
    if (!m_selectionIndexes.isEmpty())
        return true;
    setAutomaticMessage(emptySelectionHint);
    return false;
}

void TrashSheetController::startRemoval(RemovalResult (TrashSheetController::*remove)(const FileItemPtr&), bool useExternalApps)
{
    if (!canStartAction(emptySelectionMessage))
        return;
    m_runProblems.clear();
    // Remembered so that a confirmed permanent run repeats the same disk work.
    m_removalOfRun = remove;
    // False makes this a Trash run.
    m_isPermanentRun = false;
    moveSelectedFilesIntoArray(&m_removedFiles, useExternalApps, removalBlock(remove));
}

void TrashSheetController::askForPermanentDeletion()
{
    // Asks only after a Trash run of Delete or Delete and link (Put back leaves m_removalOfRun
    // null) that left paths to confirm.
    if (!m_removalOfRun || m_isPermanentRun || m_pathsToConfirm.isEmpty())
        return;
    m_isAwaitingConfirmation = true;
    Q_EMIT permanentDeletionRequested(static_cast<quint64>(m_pathsToConfirm.size()));
}

void TrashSheetController::answerPermanentDeletion(bool isConfirmed)
{
    // An answer without a pending question is ignored; the question and its paths are cleared
    // whatever the answer.
    if (!std::exchange(m_isAwaitingConfirmation, false))
        return;
    const QSet<QString> paths = std::exchange(m_pathsToConfirm, {});
    if (!isConfirmed)
        return;
    // The run works on the selection: the files asked about that are still listed.
    QList<int> rows;
    // Matched by full path, so files that left the list meanwhile are skipped: asked about two,
    // with one gone, the run gets one row.
    for (int row = 0; row < m_deletedFiles.size(); ++row) {
        if (paths.contains(m_deletedFiles.at(row)->name()))
            rows.append(row);
    }
    setSelectionIndexes(rows);
    // What the permanent run does with these files replaces their Trash failures in the report.
    m_runProblems.removeIf([&paths](const auto& problem) { return paths.contains(problem.first); });
    m_isPermanentRun = true;
    // A permanent run never passes true for useExternalApps.
    moveSelectedFilesIntoArray(&m_removedFiles, false, removalBlock(m_removalOfRun));
}

QString TrashSheetController::permanentDeletionQuestion(quint64 count)
{
    // With 2, "Delete 2 files permanently?"; with 1, "Delete 1 file permanently?".
    return formatString("Delete %lu file%s permanently?", count, count == 1 ? "" : "s");
}

QString TrashSheetController::permanentDeletionWarning(quint64 count)
{
    return count == 1 ? QStringLiteral("It could not be moved to the Trash and cannot be recovered.")
                      : QStringLiteral("They could not be moved to the Trash and cannot be recovered.");
}

void TrashSheetController::putBack()
{
    if (!canStartAction(emptyPutBackSelectionMessage))
        return;
    m_runProblems.clear();
    // Null, so askForPermanentDeletion does nothing after Put back.
    m_removalOfRun = nullptr;
    moveSelectedFilesIntoArray(&m_restoredFiles, false, [this](const FileItemPtr& file, Error* error, bool* stop) {
        // Answers true with stop set, so the walk ends before this file counts.
        if (m_stopped.load()) {
            *stop = true;
            return true;
        }
        // Without a store the file stays staged.
        if (!m_database)
            return false;
        const QString path = file->name();
        // The file is at its path: the store's restore gives the answer.
        if (FileRemover::existsAtPath(path))
            return m_database->restoreFile(path, file->sha1(), error);
        // Set aside by an interrupted removal that could not put it back: un-staged, its row would list a
        // file that is not at its path. It stays staged until the copy is back.
        if (hasAsideCopy(path)) {
            noteOutcome(path, {RemovalOutcome::Refused,
                formatString("an interrupted removal left it as '%@'", QFile::decodeName(asidePath(QFile::encodeName(path)))),
                QStringLiteral("left aside by an interrupted removal")});
            return false;
        }
        // Not a duplicate of anything any more: only its row goes.
        logInfo(logger(), "File '%@' no longer exists", path);
        // The outcome is queued only after the row has left the store.
        if (!m_database->deleteFile(path, error))
            return false;
        noteOutcome(path, {RemovalOutcome::NoLongerThere, {}, {}});
        return true;
    });
}

void TrashSheetController::stopDeleting()
{
    // Only the flag; the removal queue reads it between files.
    m_stopped.store(true);
}

void TrashSheetController::fixSelection()
{
    // Applies the current selection again: rows now out of range drop out, and only a resulting
    // change emits signals.
    setSelectionIndexes(m_selectionIndexes);
}

void TrashSheetController::close()
{
    // Ignored while a run is going; otherwise the load is cancelled before the window is asked to
    // close.
    if (m_isRunning)
        return;
    m_isLoadCancelled.store(true);
    Q_EMIT closeRequested();
}

void TrashSheetController::showHelp()
{
    Q_EMIT helpRequested(QString::fromLatin1(helpAnchor));
}

void TrashSheetController::pairsiftWindowDidBecomeMainNotification()
{
    updateLibraryPaths();
    // The rows are redrawn against the library paths just taken.
    m_filesModel->reloadData();
}

void TrashSheetController::updateLibraryPaths()
{
    // Without handlers both paths are empty.
    m_iPhotoLibraryPath = m_photoLibraryHandlers ? m_photoLibraryHandlers->iPhotoLibraryPath() : QString();
    m_apertureLibraryPath = m_photoLibraryHandlers ? m_photoLibraryHandlers->apertureLibraryPath() : QString();
    Q_EMIT libraryPathsChanged();
}

void TrashSheetController::eventDidFail(const QString&, const Error& error)
{
    // The event name is not logged; only the error's message is.
    logError(logger(), "Event failed. %@", error.message());
}

} // namespace pairsift
