// Marking, staging, the Delete command, the removal sheet hand-off, and the help, support and preferences
// commands.
#include "app/MainWindowController.h"

#include "app/ApplicationInfo.h"
#include "app/MainWindow.h"
#include "locations/ScanLocationTableViewController.h"
#include "locations/views/ScanLocationTableView.h"
#include "model/Session.h"
#include "platform/Format.h"
#include "removal/TrashSheetController.h"
#include "removal/views/TrashSheet.h"
#include "results/ResultsController.h"
#include "results/ResultsListModel.h"
#include "settings/views/PreferencesPanelController.h"
#include "support/foundation/ApplicationFolders.h"
#include "support/foundation/PSWindowDidBecomeMainNotification.h"
#include "support/logging/SOLogger.h"
#include "ui/FailureAlert.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSysInfo>

namespace pairsift {

namespace {

// The recipient of the support mail link, and the address the user is told to write to when no
// mail program answers.
const char* const supportAddress = "pairsift-support@lanternforges.com";
// The help book inside the program's resources; helpURL() reads it on every call to compare it
// with the copy on disk.
const char* const helpResource = ":/help/index.html";

} // namespace

// The session changes the marks itself, and the model is then told so the shown marks follow;
// unlike staging, no areStoreCommandsEnabled() check is made.
void MainWindowController::selectDuplicates()
{
    m_session->markDuplicateFiles();
    resultsController().model()->marksDidChange();
}

void MainWindowController::selectNone()
{
    m_session->unmarkAllFiles();
    resultsController().model()->marksDidChange();
}

// A file row gives both file and group, a group row only the group, and no selection gives
// neither, which returns without notifying the model. For a group with 2 of 3 files marked,
// markedCount() < count() is true, so all three become marked; with 3 of 3 marked it is false, so
// all become unmarked.
void MainWindowController::markUnmarkFile()
{
    const ResultsController::Item item = resultsController().selectedItem();
    if (item.file && item.group)
        item.group->markFile(item.file, !item.file->markedForRemoval());
    else if (item.group)
        item.group->markAllFiles(item.group->markedCount() < item.group->count());
    else
        return;
    resultsController().model()->marksDidChange();
}

void MainWindowController::removeAllMarkedFiles()
{
    if (!areStoreCommandsEnabled())
        return;
    setBusyState(true, QStringLiteral("Staging files for removal..."));
    // The plan is made on the main thread before queuing and shared read-only with both callbacks,
    // so the worker stages and didStage() applies the same snapshot.
    auto plan = std::make_shared<const Session::StagingPlan>(m_session->planStaging());
    runOnStoreQueue([plan, logger = m_logger](PairsiftDatabase& db) { return Session::stageRows(db, plan->files, logger); },
                    [this, plan](bool isStaged) {
                        // The session learns of the staging only after the store confirmed it, so
                        // a failed staging leaves its marks and groups as they were.
                        if (isStaged)
                            m_session->didStage(*plan);
                        // Whatever happened, the list shows what the store holds.
                        loadFilesFromDatabase();
                        // Emitted after the reload is asked for, whether or not staging succeeded.
                        Q_EMIT storeWorkFinished();
                        if (!isStaged) {
                            alertFailure(m_window.get(), QStringLiteral("Unable to stage files for removal."),
                                         QStringLiteral("Nothing was staged. The log tells why."));
                            return;
                        }
                        // The selection waits for the reload asked for above; selecting at once
                        // would act on the list that is about to be rebuilt.
                        selectAfterReload(true, [this, group = plan->nextGroup] {
                            if (group)
                                resultsController().selectGroup(group);
                        });
                    });
}

void MainWindowController::deleteAction()
{
    // The keyboard focus decides which list Delete acts on; with no focus widget the cast gives
    // null, so the results are used.
    if (qobject_cast<ScanLocationTableView*>(QApplication::focusWidget()))
        removeSelectedLocations();
    else
        deleteSelectedItem();
}

void MainWindowController::deleteSelectedItem()
{
    if (!areStoreCommandsEnabled())
        return;
    const ResultsController::Item item = resultsController().selectedItem();
    if (!item.group)
        return;
    // By default the selection moves to the group after the selected one. When one file leaves a
    // group of 3 or more, at least two remain, so that group stays selected at the index it
    // computes.
    FileGroupPtr nextGroup = m_session->selectedGroupAfterRemovingGroup(item.group);
    std::optional<qsizetype> nextIndex;
    bool staged = false;
    if (item.file) {
        if (item.group->count() >= 3) {
            nextGroup = item.group;
            nextIndex = item.group->selectedFileIndexAfterRemovingFile(item.file);
        }
        // The group records what is about to go (the one file, or its tail for the whole group)
        // before the session removes it.
        item.group->recordKeptCopy({item.file});
        staged = m_session->removeFile(item.file);
    } else {
        item.group->recordKeptCopy(item.group->tail());
        staged = m_session->removeGroup(item.group);
    }
    // Only a successful staging reloads; otherwise selectAfterReload() runs the selection at once.
    if (staged)
        loadFilesFromDatabase();
    selectAfterReload(staged, [this, nextGroup, nextIndex] {
        if (!nextGroup)
            return;
        if (nextIndex)
            resultsController().selectItemInGroup(nextGroup, *nextIndex);
        else
            resultsController().selectGroup(nextGroup);
    });
}

// The single-shot connection drops itself after the first resultsLoaded, so each selection runs
// once; being tied to this object, it also goes if the controller is destroyed first.
void MainWindowController::selectAfterReload(bool reloaded, std::function<void()> select)
{
    if (reloaded)
        connect(this, &MainWindowController::resultsLoaded, this, std::move(select), Qt::SingleShotConnection);
    else
        select();
}

QString MainWindowController::trashIconName() const
{
    return m_numOfTrashFiles > 0 ? QStringLiteral("TinyTrashcanFullTemplate") : QStringLiteral("TinyTrashTemplate");
}

void MainWindowController::displayTrashSheet()
{
    // m_trashSheetController stays set until the sheet's controller is destroyed, after its sheet
    // has ended, so a new sheet cannot open while the old one's workers still use the store.
    if (!areStoreCommandsEnabled() || m_trashSheetController || !m_window)
        return;
    pruneFilesOutsideScanLocations([this] { openTrashSheet(); });
}

void MainWindowController::openTrashSheet()
{
    // The window may have closed while the store was pruned.
    if (!m_window->isVisible())
        return;
    // The sheet gets the store, the logger and the results' icons; its end callback only clears
    // m_trashSheet.
    m_trashSheet = TrashSheet::openOver(m_window.get(), m_db, m_logger,
                                        [this](bool hasChangedFiles) { trashSheetDidEnd(hasChangedFiles); }, {},
                                        &resultsController().icons());
    TrashSheetController* sheetController = m_trashSheet->controller();
    m_trashSheetController = sheetController;
    // Keyed by the sheet's controller, so the removal on its destruction takes away exactly this
    // registration.
    PSWindowDidBecomeMainNotification::addObserver(sheetController, [sheetController](const Notification&) {
        sheetController->pairsiftWindowDidBecomeMainNotification();
    });
    // However the sheet goes (also with the window), its registration goes with it; a refresh that waited
    // for the sheet runs once its workers are joined.
    connect(sheetController, &QObject::destroyed, this, [this, sheetController] {
        PSWindowDidBecomeMainNotification::removeObserver(sheetController);
        // runPendingUpdate() waits on the sheet, so it is tried here rather than in
        // trashSheetDidEnd(), when the sheet is truly gone.
        runPendingUpdate();
    });
    // Help asked for from the sheet takes the same path as the Help command, with the sheet's
    // anchor.
    connect(m_trashSheet, &TrashSheet::helpRequested, this, &MainWindowController::showHelpAnchor);
}

void MainWindowController::trashSheetDidEnd(bool hasChangedFiles)
{
    m_trashSheet = nullptr;
    // Also a refresh asked for while the store was pruned for the sheet or while it was open: it runs once
    // the sheet is gone.
    m_isUpdatePending = m_isUpdatePending || hasChangedFiles;
}

void MainWindowController::showHelp()
{
    showHelpAnchor(QStringLiteral("access"));
}

void MainWindowController::showHelpAnchor(const QString& anchor)
{
    const QUrl url = helpURL(anchor);
    // An empty URL (the book could not be written) and a failed open both reach the alert, whose
    // reason tells them apart.
    if (!url.isEmpty() && QDesktopServices::openUrl(url))
        return;
    logError(m_logger, "Unable to open help at anchor '%@'", anchor);
    alertFailure(m_window.get(), tr("The help could not be opened."),
                     url.isEmpty() ? tr("Its pages could not be written beside the program's data.")
                                   : tr("No web browser opened “%1”.").arg(url.toLocalFile()));
}

// The copy on disk is rewritten only when it is missing, unreadable or differs byte for byte.
// QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
// previous copy in place.
QUrl MainWindowController::helpURL(const QString& anchor)
{
    // A browser cannot read the program's resources, so the book is written out beside the store.
    QFile resource(QString::fromLatin1(helpResource));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray book = resource.readAll();
    const QString folder = applicationSupportDirectory();
    if (folder.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("Help/index.html"));
    QFile current(path);
    if (!current.open(QIODevice::ReadOnly) || current.readAll() != book) {
        QSaveFile out(path);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !out.open(QIODevice::WriteOnly) || out.write(book) != book.size()
            || !out.commit())
            return {};
    }
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(anchor);
    return url;
}

void MainWindowController::contactSupport()
{
    // QSysInfo's product name goes into the mail body beside the version and build.
    if (QDesktopServices::openUrl(supportMailURL(ApplicationInfo::version(), ApplicationInfo::buildVersion(),
                                                 QSysInfo::prettyProductName())))
        return;
    alertFailure(m_window.get(), tr("The support mail could not be opened."),
                     tr("No mail program answered. You can write to %1.").arg(QString::fromLatin1(supportAddress)));
}

QUrl MainWindowController::supportMailURL(const QString& version, const QString& build, const QString& osVersion)
{
    const QString body = formatString("\n\n-- \nPairsift version: %@ (%@)\nOS version: %@", version, build, osVersion);
    // Everything but the unreserved characters is escaped, so '&', '#' and '=' stay inside their field.
    const QByteArray link = "mailto:" + QByteArray(supportAddress) + "?subject="
        + QUrl::toPercentEncoding(QStringLiteral("Pairsift feedback")) + "&body=" + QUrl::toPercentEncoding(body);
    // Strict mode makes malformed encoding give an invalid URL, which openUrl() refuses, so
    // contactSupport() shows its alert.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

void MainWindowController::showPreferencesPanel()
{
    // Made on first use and kept; the window is handed over on every showing, not only at
    // creation.
    if (!m_preferences)
        m_preferences = std::make_unique<PreferencesPanelController>(*this);
    m_preferences->setMainWindow(m_window.get());
    m_preferences->showWindow();
}

bool MainWindowController::hasUpdateFeed() const
{
    // Unlike isSparkleAvailable(), which is always true, this depends on whether a feed URL is
    // set.
    return !ApplicationInfo::updateFeedURL().isEmpty();
}

} // namespace pairsift
