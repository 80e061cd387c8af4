// The removal runs of TrashSheetController: starting, the worker on the removal queue, the finish step.
#include "removal/TrashSheetController.h"

#include "platform/ConsoleLog.h"
#include "platform/SerialQueue.h"
#include "removal/InterruptedRemovals.h"
#include "removal/PhotoLibraryHandlers.h"
#include "removal/RemovalCheck.h"
#include "removal/RemovalStoreBatch.h"
#include "removal/TrashSheetFilesModel.h"
#include "store/PairsiftDatabase.h"
#include "support/logging/SOLogger.h"

#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace pairsift {

// idleMessage also acts as the "nothing to say" value: runReport leaves it out and returns it when
// no other part remains, and the finish step compares the report against it.
const QString TrashSheetController::idleMessage = QStringLiteral("Idle.");
const QString TrashSheetController::trashFailureMessage =
    QStringLiteral("Some files could not be moved to Trash. To delete them permanently, click Delete again.");
const QString TrashSheetController::loadingMessage = QStringLiteral("Loading staged files…");
const QString TrashSheetController::emptySelectionMessage = QStringLiteral("Select the files to remove first.");
const QString TrashSheetController::emptyPutBackSelectionMessage = QStringLiteral("Select the files to put back first.");

// Only a count of 1 gets the singular text; every other count uses the plural one.
QString TrashSheetController::noLongerThereMessage(quint64 count)
{
    if (count == 1)
        return QStringLiteral("1 file is no longer at its place and was taken off the list.");
    return formatString("%lu files are no longer at their place and were taken off the list.", count);
}

// Resets all per-run state on the main thread, then runs classification and the walk on a new
// serial queue. The selection is copied when the run starts, so later selection changes do not
// affect it. A null block throws before any state changes.
void TrashSheetController::moveSelectedFilesIntoArray(
    QList<FileItemPtr>* destination, bool useExternalApps, RemovalFileBlock block)
{
    if (!block)
        throw std::invalid_argument("block != NULL");
    if (m_isRunning)
        return; // the list is disabled during a run: runs never overlap
    setRunning(true);
    m_stopped.store(false);
    setProgress(0.0);
    const QList<FileItemPtr> selected = selectedFiles();
    m_pathsToConfirm.clear();
    m_filesRefusedAgain.clear();
    m_pathsNoLongerThere.clear();
    m_marksAtRunStart.clear();
    // Only non-zero marks count. A Trash failure stores -1 (see applyOutcome), so a file that
    // failed to go to the Trash in an earlier run is recorded here.
    for (auto mark = m_fileErrors.cbegin(); mark != m_fileErrors.cend(); ++mark) {
        if (mark.value() != 0)
            m_marksAtRunStart.insert(mark.key());
    }
    setBusy(true);
    setCanStop(true);
    // For an empty selection, done stays 0 during the walk, which showProgress treats as already
    // shown, so the walk never reaches its division by m_runTotal.
    m_runTotal = static_cast<std::uint64_t>(selected.size());
    m_runDone.store(0);
    m_shownDone = 0;
    m_isPlainWalkOver = false;
    setAutomaticMessage(remainingMessage(m_runTotal));
    m_progressTimer->start();
    // The block is moved into the task, and the selection is captured by value, because the task
    // outlives this call.
    m_runQueue = std::make_unique<SerialQueue>(QStringLiteral("com.lanternforges.Pairsift.staging"));
    m_runQueue->async([this, destination, useExternalApps, selected, block = std::move(block)] {
        // A long selection's classification and its log line are no work for the main thread.
        const ClassifiedFiles classified = classifyFiles(selected);
        consoleLog("Classified files: %@", classified.description());
        runWorker(destination, useExternalApps, selected, classified, block);
    });
}

// Removal queue. Leftovers of an interrupted replacement beside the files are put back first. Stop ends
// only the walk over the plain files; the photo-library part of a Delete run runs in full. An exception
// ends the run as a failure. The finish step is posted exactly once, after everything else the run posted.
void TrashSheetController::runWorker(QList<FileItemPtr>* destination, bool useExternalApps,
    const QList<FileItemPtr>& selected, const ClassifiedFiles& classified, const RemovalFileBlock& block)
{
    const auto total = static_cast<std::uint64_t>(selected.size());
    std::uint64_t done = 0;
    QList<FileItemPtr> processedFiles;
    QString finalMessage = idleMessage;
    // A put-back run is recognised by its destination being m_restoredFiles; every other
    // destination logs the database-delete text.
    const char* storeFailure = destination == &m_restoredFiles ? "Unable to put back file '%@': %@"
                                                               : "Unable to delete file '%@' from database: %@";

    const RunOutcome outcome = outcomeOf([&] {
        bool isStopped = false;
        // Each directory file gives one entry of its name paired with its remaining file name. A
        // non-empty remaining name also gives a second entry of its own with an empty partner. For
        // example, a.jpg with a remaining name a.jpg.1 gives two entries.
        QList<StagedPlace> besideFiles;
        for (const FileItemPtr& file : classified.directory) {
            besideFiles.append({file->name(), file->remainingFileName()});
            if (!file->remainingFileName().isEmpty())
                besideFiles.append({file->remainingFileName(), {}});
        }
        recoverInterruptedRemovals(besideFiles, logger());

        RemovalStoreBatch batch(m_database.get(), processedFiles);
        // When external apps take part, the walk covers only the directory files and leaves the
        // photo-library files to the handlers. Otherwise it covers the whole selection.
        for (const FileItemPtr& file : useExternalApps ? classified.directory : selected) {
            Error error;
            bool stop = false;
            // The block reports whether the file is fully dealt with and may request a stop. It
            // fills error only when its store step fails.
            const bool isDealtWith = block(file, &error, &stop);
            isStopped = stop;
            if (stop)
                break;
            // A file that was not dealt with and has no error text is not logged. This covers a
            // Trash failure, whose outcome reaches the sheet through noteOutcome instead.
            if (isDealtWith)
                processedFiles.append(file);
            else if (!error.description.isEmpty())
                logError(logger(), storeFailure, file->name(), error.message());
            // Files that failed are still counted as done, but the file that stopped the run is
            // not, because the loop breaks before this point.
            ++done;
            m_runDone.store(done); // the sheet shows it on its progress timer
            // batch.fileDone follows every counted file, and batch.finish runs once after the
            // loop, even after a break.
            batch.fileDone();
        }
        batch.finish();
        // A stopped run does not check for files to offer for permanent deletion.
        if (!isStopped)
            checkFilesRefusedAgain();
        // From here on the photo-library handlers post their texts and counts in order.
        postToSheet([this] {
            showRunProgress();
            m_isPlainWalkOver = true;
        });
        if (useExternalApps) {
            // Stop is disabled for the photo-library part, because the handlers run to the end.
            postToSheet([this] { setCanStop(false); });
            // The handlers continue the same done count through &done. The progress callback
            // increments it and posts the new value captured by value, so each post shows its own
            // count. Failures reported by a handler go through noteOutcome as Failed, which puts
            // them in the run report.
            PhotoRemovalRun run{classified, processedFiles, total, &done, m_database.get(), logger(),
                [this](const QString& status) { postToSheet([this, status] { setAutomaticMessage(status); }); },
                [this, &done] {
                    postToSheet([this, shown = ++done] { showProgress(shown); });
                },
                [&finalMessage](const QString& status) { finalMessage = status; },
                [this](const FileItemPtr& file, const QString& reason) {
                    noteOutcome(file->name(), {RemovalOutcome::Failed, reason, {}});
                }};
            iPhotoHandler(run);
            apertureHandler(run);
        }
        return isStopped ? RunOutcome::stopped() : RunOutcome::finished();
    });
    // An exception replaces any final status a handler had set with the error text.
    if (outcome.hasFailed()) {
        logError(logger(), "The removal ended with an error: %@", outcome.reason());
        finalMessage = formatString("The removal ended with an error: %@", outcome.reason());
    }
    // processedFiles and finalMessage are copied into the post, because the worker's locals end
    // when this method returns.
    postToSheet([this, destination, processedFiles, finalMessage, outcome] {
        m_runOutcome = outcome;
        finishMovingFilesIntoArray(destination, processedFiles, finalMessage);
    });
}

void TrashSheetController::finishMovingFilesIntoArray(
    QList<FileItemPtr>* destination, const QList<FileItemPtr>& processedFiles, const QString& message)
{
    // Everything the run queued before its finish.
    showRunProgress();
    // The timer stops only after the last flush, so no tick can overwrite the report set below.
    m_progressTimer->stop();
    // Rows are found by pointer, and the selection at finish is used to decide which of the
    // remaining rows stay selected.
    removeProcessedRows(processedFiles, selectedFiles());
    // This must follow showRunProgress, whose applyOutcome calls fill m_pathsNoLongerThere, which
    // the sorting reads.
    const quint64 noLongerThere = sortProcessedFiles(destination, processedFiles);
    setRunning(false);
    const QString report = runReport(message, noLongerThere);
    // The selection must not hide why files are still listed.
    m_isShowingRunReport = report != idleMessage || hasErrorMarks();
    setAutomaticMessage(report);
    // Clearing the flag here keeps a Stop pressed near the end from carrying over into the next
    // run.
    m_stopped.store(false);
    setBusy(false);
    setCanStop(true);
    Q_EMIT filesChanged();
    Q_EMIT selectionChanged();
    Q_EMIT messageChanged();
    Q_EMIT runFinished();
    // This reads m_pathsToConfirm, set by the post in checkFilesRefusedAgain, which reaches the
    // sheet before this finish step.
    askForPermanentDeletion();
}

void TrashSheetController::removeProcessedRows(const QList<FileItemPtr>& processedFiles, const QList<FileItemPtr>& selected)
{
    // Files are matched by object identity, not by name, so only the exact processed items leave
    // the list.
    std::unordered_set<const FileItem*> processed;
    for (const FileItemPtr& file : processedFiles) {
        processed.insert(file.get());
        // it leaves the list, and its mark with it
        m_fileErrors.remove(file->name());
        m_failures.remove(file->name());
    }
    QList<TrashSheetFilesModel::RowRange> ranges;
    // The scan runs bottom-up and extends a range downward when the next row is adjacent. For
    // example, processed rows 7, 6, 5 and 2 give ranges {5,7} and {2,2}, in the descending order
    // removeRowRanges needs. m_listTypeNames is cut with the same ranges so it stays aligned with
    // m_deletedFiles.
    for (int row = static_cast<int>(m_deletedFiles.size()) - 1; row >= 0; --row) {
        if (!processed.contains(m_deletedFiles.at(row).get()))
            continue;
        if (!ranges.isEmpty() && ranges.last().first == row + 1)
            ranges.last().first = row;
        else
            ranges.append({row, row});
    }
    m_filesModel->removeRowRanges(ranges, [this](const TrashSheetFilesModel::RowRange& range) {
        m_deletedFiles.remove(range.first, range.last - range.first + 1);
        m_listTypeNames.remove(range.first, range.last - range.first + 1);
    });
    // The files still listed stay selected, to try again.
    std::unordered_set<const FileItem*> kept;
    for (const FileItemPtr& file : selected)
        kept.insert(file.get());
    // Row numbers shift after removal, so the kept selection is rebuilt by walking the remaining
    // rows.
    QList<int> rows;
    for (int row = 0; row < m_deletedFiles.size(); ++row) {
        if (kept.contains(m_deletedFiles.at(row).get()))
            rows.append(row);
    }
    m_selectionIndexes.clear();
    setSelectionIndexes(rows);
}

quint64 TrashSheetController::sortProcessedFiles(QList<FileItemPtr>* destination, const QList<FileItemPtr>& processedFiles)
{
    // When no file was found gone, everything goes to the destination. Otherwise each gone file
    // goes to m_filesNoLongerThere instead. For example, 3 processed files with one of them gone
    // put 2 in the destination, put 1 in m_filesNoLongerThere, and return 1.
    if (m_pathsNoLongerThere.isEmpty()) {
        destination->append(processedFiles);
        return 0;
    }
    quint64 count = 0;
    for (const FileItemPtr& file : processedFiles) {
        const bool isNoLongerThere = m_pathsNoLongerThere.contains(file->name());
        (isNoLongerThere ? m_filesNoLongerThere : *destination).append(file);
        count += isNoLongerThere ? 1 : 0;
    }
    return count;
}

QString TrashSheetController::runReport(const QString& message, quint64 noLongerThere) const
{
    QStringList parts;
    if (message != idleMessage)
        parts.append(message);
    const auto has = [this](RemovalOutcome outcome) {
        return std::any_of(m_runProblems.cbegin(), m_runProblems.cend(),
            [outcome](const auto& problem) { return problem.second.outcome == outcome; });
    };
    // count covers every entry in m_runProblems, including Trash failures, once a Refused or
    // Failed entry is present. For example, two entries summarised "changed after the scan" and
    // one Failed entry with no summary give "3 files were not removed: 2 changed after the scan, 1
    // could not be removed."
    const auto count = static_cast<quint64>(m_runProblems.size());
    // m_removalOfRun false means the run was a put back, which changes the wording and suppresses
    // the rescan hint.
    const bool isPutBack = !m_removalOfRun;
    const QString notDone = isPutBack ? QStringLiteral("put back") : QStringLiteral("removed");
    // Trash failures alone are told by the Trash-failure text.
    const bool hasOtherProblems = has(RemovalOutcome::Refused) || has(RemovalOutcome::Failed);
    if (hasOtherProblems && count == 1) {
        // With one problem, that problem is a Refused or Failed entry, and its full reason is
        // shown instead of a summary.
        parts.append(formatString("1 file was not %@: %@.", notDone, m_runProblems.first().second.reason));
    } else if (hasOtherProblems) {
        // "1 changed after the scan, 1 could not be moved to the Trash", in the order first met.
        QList<std::pair<QString, quint64>> counts;
        for (const auto& [path, result] : m_runProblems) {
            const QString summary = result.summary.isEmpty() ? QStringLiteral("could not be removed") : result.summary;
            auto known = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) { return entry.first == summary; });
            if (known == counts.end())
                counts.append({summary, 1});
            else
                ++known->second;
        }
        QStringList reasons;
        for (const auto& [summary, number] : counts)
            reasons.append(formatString("%lu %@", number, summary));
        parts.append(formatString("%lu files were not %@: %@.", count, notDone, reasons.join(QStringLiteral(", "))));
    }
    if (has(RemovalOutcome::Refused) && !isPutBack)
        parts.append(QStringLiteral("Scan again to see the current duplicates."));
    if (noLongerThere > 0)
        parts.append(noLongerThereMessage(noLongerThere));
    return parts.isEmpty() ? idleMessage : parts.join(QLatin1Char(' '));
}

void TrashSheetController::applyOutcome(const QString& path, const RemovalResult& result)
{
    // Only TrashFailed, Refused and Failed outcomes reach m_runProblems; a Stopped outcome changes
    // nothing.
    switch (result.outcome) {
    case RemovalOutcome::Stopped:
        return;
    case RemovalOutcome::NoLongerThere:
        // Counted once its row has left the list.
        m_pathsNoLongerThere.insert(path);
        [[fallthrough]];
    case RemovalOutcome::Removed:
    case RemovalOutcome::AlreadyGone:
        m_fileErrors.remove(path);
        m_failures.remove(path);
        break;
    case RemovalOutcome::TrashFailed:
        // A mark of -1 is non-zero, so the next run records this file in m_marksAtRunStart.
        m_fileErrors.insert(path, -1);
        m_failures.insert(path, {result.reason, false});
        m_runProblems.append({path, result});
        break;
    case RemovalOutcome::Refused:
    case RemovalOutcome::Failed:
        // A refusal never sets a mark, and a mark from an earlier Trash failure stays.
        m_failures.insert(path, {result.reason, !m_removalOfRun});
        m_runProblems.append({path, result});
        break;
    }
}

// Called from the removal queue as well as the main thread, so outcomes are queued under the mutex
// and applied later by showRunProgress. The result is returned unchanged so callers can pass it
// through.
RemovalResult TrashSheetController::noteOutcome(const QString& path, RemovalResult result)
{
    const std::lock_guard lock(m_pendingMutex);
    m_pendingOutcomes.append({path, result});
    return result;
}

void TrashSheetController::showRunProgress()
{
    QList<std::pair<QString, RemovalResult>> outcomes;
    {
        const std::lock_guard lock(m_pendingMutex);
        // Swapping out the whole list keeps the lock short; applyOutcome then runs without holding
        // it.
        outcomes.swap(m_pendingOutcomes);
    }
    for (const auto& [path, result] : outcomes)
        applyOutcome(path, result);
    // One repaint of the marks for the whole batch.
    if (!outcomes.isEmpty())
        m_filesModel->reloadData();
    // Once the plain files are done, a photo application's status stays until the handler's next text.
    if (!m_isPlainWalkOver)
        showProgress(m_runDone.load());
}

void TrashSheetController::showProgress(std::uint64_t done)
{
    // Equal counts are skipped, so timer ticks with no new work do not reset the message. For
    // example, a total of 8 with 2 done gives a progress of 25.0 and "Remaining files: 6".
    if (done == m_shownDone)
        return;
    m_shownDone = done;
    setProgress(static_cast<double>(done) * 100.0 / static_cast<double>(m_runTotal));
    setAutomaticMessage(remainingMessage(m_runTotal - done));
}

QString TrashSheetController::remainingMessage(std::uint64_t remaining)
{
    return formatString("Remaining files: %lu", static_cast<quint64>(remaining));
}

RemovalFileBlock TrashSheetController::removalBlock(RemovalResult (TrashSheetController::*remove)(const FileItemPtr&))
{
    return [this, remove](const FileItemPtr& file, Error* error, bool* stop) {
        // A stop seen before the file is touched sets stop and returns true. runWorker breaks at
        // once, so the file is neither counted nor listed as processed.
        if (m_stopped.load()) {
            *stop = true;
            return true;
        }
        const RemovalResult result = (this->*remove)(file);
        if (result.outcome == RemovalOutcome::Stopped) {
            *stop = true;
            return true;
        }
        // Refused again after an earlier failure: only now may it be offered for permanent deletion.
        if (result.outcome == RemovalOutcome::TrashFailed && !m_isPermanentRun && m_marksAtRunStart.contains(file->name()))
            m_filesRefusedAgain.append(file);
        // The file counts as dealt with only when the removal left it gone and its database row
        // was deleted. Without a database the result is false.
        return result.isGone() && m_database && m_database->deleteFile(file->name(), error);
    };
}

void TrashSheetController::checkFilesRefusedAgain()
{
    if (m_filesRefusedAgain.isEmpty())
        return;
    // Comparing contents can take a while: the status says why the run has not ended.
    postToSheet([this, count = static_cast<quint64>(m_filesRefusedAgain.size())] {
        showRunProgress();
        setAutomaticMessage(formatString("Checking %lu file%s before asking to delete permanently…", count, count == 1 ? "" : "s"));
    });
    QSet<QString> passed;
    QHash<QString, RemovalResult> refused;
    // Runs on the removal queue. A file lands in passed when the check gives no verdict, and in
    // refused when the verdict is Refused. Any other verdict puts it in neither.
    for (const FileItemPtr& file : std::as_const(m_filesRefusedAgain)) {
        // The checks of the permanent deletion itself: a file they refuse would be asked about in vain.
        const RemovalCheck check(*file, true, [this] { return m_stopped.load(); });
        if (!check.verdict())
            passed.insert(file->name());
        else if (check.verdict()->outcome == RemovalOutcome::Refused)
            refused.insert(file->name(), *check.verdict());
        // Gone meanwhile, or stopped: nothing to ask; the next attempt sees what it is.
    }
    // Stopped while checking: the user asked for nothing more in this run.
    if (m_stopped.load())
        passed.clear();
    postToSheet([this, passed, refused] {
        showRunProgress(); // the Trash failures these replace
        // Only the run's problems whose paths were refused by the check have their result and
        // failure text replaced, with the failure's second field false. All other entries keep
        // their Trash failure.
        for (auto& [path, result] : m_runProblems) {
            const auto refusal = refused.constFind(path);
            if (refusal == refused.cend())
                continue;
            result = *refusal;
            m_failures.insert(path, {refusal->reason, false});
        }
        m_pathsToConfirm = passed;
    });
}

FileRemover TrashSheetController::fileRemover() const
{
    // A new remover is built for each call, with a stop test that reads m_stopped, so a removal
    // already in progress can see Stop.
    return FileRemover(logger(), m_fileSystem, [this] { return m_stopped.load(); });
}

RemovalResult TrashSheetController::deleteFile(const FileItemPtr& file)
{
    // Only a permanent run treats a file marked at run start as marked.
    const bool isMarked = m_isPermanentRun && m_marksAtRunStart.contains(file->name());
    return noteOutcome(file->name(), fileRemover().deleteFile(*file, isMarked));
}

RemovalResult TrashSheetController::deleteAndLinkFile(const FileItemPtr& file)
{
    const bool isMarked = m_isPermanentRun && m_marksAtRunStart.contains(file->name());
    return noteOutcome(file->name(), fileRemover().deleteAndLinkFile(*file, isMarked));
}

void TrashSheetController::logFileInfo(const QString& path) const
{
    fileRemover().logFileInfo(path);
}

void TrashSheetController::iPhotoHandler(PhotoRemovalRun& run)
{
    // Without handlers, nothing runs and the run's count and messages stay as the plain walk left
    // them.
    if (m_photoLibraryHandlers)
        m_photoLibraryHandlers->iPhotoHandler(run);
}

void TrashSheetController::apertureHandler(PhotoRemovalRun& run)
{
    if (m_photoLibraryHandlers)
        m_photoLibraryHandlers->apertureHandler(run);
}

} // namespace pairsift
