/*
 * Tests that drive MainWindowController through the AppTest fixture: start-up and settings
 * migration, logging, a store that cannot open, scans that finish, stop or fail, clearing, pruning
 * the rows of removed locations, closing during a scan, and the window's key and focus handling.
 * Most tests write a tree of duplicates, launch or launch and scan, then check the store's rows
 * through liveRows, the group count and the status texts. Asynchronous store work is awaited with
 * waitFor on a controller signal such as resultsLoaded or storeWorkFinished, so checks after it
 * see the finished load. MainWindowPruneTest adds FullDisk, whose hook sees each store write and
 * can fail it, to tell which thread writes and how a failed prune is handled.
 */
#include "app/AppTestSupport.h"

#include "app/ApplicationLauncher.h"
#include "app/CrashReporter.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "locations/ScanLocationAddController.h"
#include "locations/ScanLocationTableViewController.h"
#include "model/Session.h"
#include "results/ResultsController.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "scan/CountingViewController.h"
#include "scan/ProcessingViewController.h"
#include "settings/PairsiftDefaults.h"
#include "settings/SettingsKeys.h"
#include "store/PairsiftDatabase.h"
#include "support/logging/SOLogger.h"
#include "support/foundation/PSWindowDidBecomeMainNotification.h"
#include "testkit/ConsoleCapture.h"
#include "testkit/EventLoopWait.h"
#include "testkit/FullDisk.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QStackedWidget>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pairsift::test {
namespace {

// Same size and fill give identical content, so two files written with the same arguments are
// duplicates, while a different fill at the same size is not.
QByteArray bytes(int size, char fill)
{
    return QByteArray(size, fill);
}

// Two groups of two under "a", one unique file, and one group split between "a" and "b".
void writeDuplicates(AppTest& test, const std::function<QString(const QString&, const QByteArray&)>& write)
{
    (void)test;
    // Worked numbers: the copies waste 1000 + 3000 + 5000 = 9000 bytes, shown as 8.79 KB (9000 /
    // 1024). A scan of "a" alone finds two groups because the 5000-byte pair is split with "b".
    // unique.txt matches the first pair's size but not its content.
    write(QStringLiteral("a/one.txt"), bytes(1000, 'x'));
    write(QStringLiteral("a/one copy.txt"), bytes(1000, 'x'));
    write(QStringLiteral("a/two.bin"), bytes(3000, 'y'));
    write(QStringLiteral("a/sub/two.bin"), bytes(3000, 'y'));
    write(QStringLiteral("a/unique.txt"), bytes(1000, 'z'));
    write(QStringLiteral("b/three.dat"), bytes(5000, 'w'));
    write(QStringLiteral("a/three.dat"), bytes(5000, 'w'));
}

// Collects every path enumerateFiles reports, in the order it gives them. The other columns are
// ignored and the stop flag is never set, so the enumeration runs to its end. Callers compare
// these lists directly, so equality also needs the same order.
QStringList liveRows(PairsiftDatabase& db)
{
    QStringList paths;
    db.enumerateFiles([&paths](const QString& path, std::uint64_t, const QDateTime&, const QByteArray&, const QString&,
                              const QString&, bool*) { paths.append(path); });
    return paths;
}

// window() and currentView() dereference the controller's window, so they are only valid once a
// launch has created m_controller.
class MainWindowControllerTest : public AppTest {
protected:
    void writeTree()
    {
        writeDuplicates(*this, [this](const QString& relative, const QByteArray& content) { return writeFile(relative, content); });
    }
    MainWindow& window() const { return *m_controller->window(); }
    QWidget* currentView() const { return window().stack()->currentWidget(); }
};

// The old "directory" setting is moved into one scan location and removed. The first load from the
// store is posted and starts only when the event loop runs.
TEST_F(MainWindowControllerTest, startUpMigratesTheOldSettingAndLoadsOnlyOnceTheLoopRuns)
{
    const QString legacy = m_home.makeFolder(QStringLiteral("files/legacy"));
    UserDefaults::standard().setValue(QStringLiteral("directory"), legacy);

    // Only create is called, so the checks before awakeFromNib below see the controller before its
    // window is set up.
    m_controller = MainWindowController::create({nullptr, m_chooser, nullptr, QDateTime()});
    ASSERT_TRUE(m_controller);
    EXPECT_EQ(m_controller->wastedInfoText(), QStringLiteral("Wasted space: 0 B"));
    EXPECT_FALSE(m_controller->logger()) << "logging is off by default";
    EXPECT_TRUE(m_controller->currentLogFilePath().startsWith(dataFolder() + QStringLiteral("/Logs/Pairsift-")));
    EXPECT_FALSE(QFile::exists(m_controller->currentLogFilePath()));

    m_controller->awakeFromNib();
    EXPECT_EQ(results().selectionInfoText(), QStringLiteral("No duplicate files."));
    ASSERT_EQ(m_controller->scanLocationTableViewController().locations().size(), 1);
    EXPECT_EQ(m_controller->scanLocationTableViewController().locations().at(0)->path(), legacy);
    EXPECT_FALSE(UserDefaults::standard().value(QStringLiteral("directory")).isValid());
    EXPECT_TRUE(UserDefaults::standard().registeredValue(QStringLiteral("sort_key")).isValid());
    // isBusy stays false until the posted load runs, which waitFor allows by spinning the event
    // loop.
    EXPECT_FALSE(m_controller->isBusy()) << "the load waits for the event loop";
    EXPECT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    EXPECT_EQ(m_controller->trashInfo(), QStringLiteral("No files staged for removal."));
}

// Turning logging on, off and on again keeps one log file path for the launch and writes into that
// same file.
TEST_F(MainWindowControllerTest, loggingSwitchesAtRunTimeIntoOneFilePerLaunch)
{
    launch();
    const QString path = m_controller->currentLogFilePath();
    PairsiftDefaults::registerDefaultsWithLogger(nullptr);
    UserDefaults::standard().setValue(QStringLiteral("logging"), QStringLiteral("YES"));
    ASSERT_TRUE(m_controller->logger());
    UserDefaults::standard().setValue(QStringLiteral("logging"), QStringLiteral("NO"));
    EXPECT_FALSE(m_controller->logger());
    UserDefaults::standard().setValue(QStringLiteral("logging"), QStringLiteral("YES"));
    EXPECT_EQ(m_controller->currentLogFilePath(), path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Two switches to YES give two start markers in one file, so a second start appends to the
    // file rather than replacing it.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count(QStringLiteral("Logging started")), 2);
}

// A file where the application's folder belongs makes the store fail to open. start fails without
// a controller, the alert names the database path, and accepting it requests exit with
// storeFailureExitCode.
TEST_F(MainWindowControllerTest, aStoreThatCannotOpenNamesItsPathAndExitsWithFailure)
{
    // A file where the application's folder belongs.
    m_home.writeFile(QStringLiteral("data/Pairsift"), "not a folder");
    ApplicationLauncher launcher({m_dockTile, m_chooser, nullptr, QDateTime()});
    int exitCode = -1;
    QObject::connect(&launcher, &ApplicationLauncher::exitRequested, [&exitCode](int code) { exitCode = code; });

    EXPECT_FALSE(launcher.start());
    EXPECT_FALSE(launcher.controller());
    ASSERT_TRUE(launcher.failureAlert());
    EXPECT_TRUE(launcher.failureAlert()->text().contains(dataFolder() + QStringLiteral("/PairsiftData.db3")));
    launcher.failureAlert()->accept();
    EXPECT_EQ(exitCode, ApplicationLauncher::storeFailureExitCode);
    // The flag belongs to the QApplication that all tests share, so it is set back to true here.
    QApplication::setQuitOnLastWindowClosed(true);
}

// The stack changes three times during a scan: two distinct views that are not the main view, then
// the main view.
TEST_F(MainWindowControllerTest, aScanShowsItsViewsThenTheGroupsAndALaunchRestoresThem)
{
    writeTree();
    launch();
    addLocation(filesPath(QStringLiteral("a")));
    addLocation(filesPath(QStringLiteral("b")));
    ASSERT_EQ(m_controller->scanLocationTableViewController().locations().size(), 2);

    QList<QWidget*> views;
    QObject::connect(window().stack(), &QStackedWidget::currentChanged, [&] { views.append(currentView()); });
    ConsoleCapture console;
    scanAndWait();

    ASSERT_EQ(views.size(), 3);
    EXPECT_TRUE(qobject_cast<QWidget*>(views.at(0)) && views.at(0) != window().mainView());
    EXPECT_NE(views.at(1), views.at(0));
    EXPECT_EQ(views.at(2), window().mainView());
    EXPECT_TRUE(m_controller->mainViewActive());
    EXPECT_EQ(groupCount(), 3u);
    // 9000 wasted bytes / 1024 = 8.79 KB.
    EXPECT_EQ(m_controller->wastedInfoText(), QStringLiteral("Wasted space: 8.79 KB"));
    // All seven files of the tree are counted once, and the summary is printed once.
    EXPECT_TRUE(console.texts().filter(QStringLiteral("Processed 7 file(s) in ")).size() == 1) << console.text().toStdString();
    EXPECT_FALSE(m_dockTile->fractions.isEmpty());

    // After quit and a new launch, the locations come back from the saved settings and the groups
    // from the store.
    quit();
    launch();
    EXPECT_EQ(m_controller->scanLocationTableViewController().locations().size(), 2);
    EXPECT_EQ(groupCount(), 3u);
}

// Sizes 10 and 20 differ, so no group can form and the results stay empty.
TEST_F(MainWindowControllerTest, aScanWithoutDuplicatesNeverShowsTheComparison)
{
    writeFile(QStringLiteral("a/one.txt"), bytes(10, '1'));
    writeFile(QStringLiteral("a/two.txt"), bytes(20, '2'));
    launchAndScan({QStringLiteral("a")});
    EXPECT_EQ(groupCount(), 0u);
    EXPECT_FALSE(m_controller->isNonEmpty());
    EXPECT_EQ(m_controller->wastedInfoText(), QStringLiteral("Wasted space: 0 B"));
    EXPECT_EQ(results().selectionInfoText(), QStringLiteral("No duplicate files."));
}

// Each run below ends on the main view with its own status. Earlier results survive a stop during
// counting.
TEST_F(MainWindowControllerTest, stoppedOrFailedRunsReturnToTheMainView)
{
    writeTree();
    launchAndScan({QStringLiteral("a")});
    ASSERT_EQ(groupCount(), 2u);
    const QStringList previousRows = liveRows(*m_controller->db());
    QLabel* status = window().mainView()->wastedInfoLabel();
    QLabel* selectionInfo = window().mainView()->selectionInfoLabel();

    // Counting stopped before its first file: the walk is rolled back and the previous results are back.
    QObject::connect(&m_controller->countingViewController(), &CountingViewController::countingChanged,
                     m_controller.get(), [this] { m_controller->stopScan(); });
    scanAndWait();
    EXPECT_TRUE(m_controller->mainViewActive());
    EXPECT_EQ(groupCount(), 2u);
    EXPECT_EQ(liveRows(*m_controller->db()), previousRows);
    EXPECT_EQ(status->text(), QStringLiteral("Scan stopped."));
    EXPECT_EQ(selectionInfo->text(), results().selectionInfoText());
    QObject::disconnect(&m_controller->countingViewController(), nullptr, m_controller.get(), nullptr);

    // A counting run whose transaction cannot begin says it failed, and why.
    ASSERT_TRUE(m_controller->db()->beginTransaction());
    scanAndWait();
    EXPECT_EQ(session().fileCount(), 0u);
    expectFailedScan(QStringLiteral("Error starting transaction"));
    ASSERT_TRUE(m_controller->db()->rollback());

    // The comparison stopped at once: the loader shows what has a SHA-1, which is nothing, and the status
    // does not claim that there are no duplicates.
    QObject::connect(&m_controller->processingViewController(), &ProcessingViewController::runningChanged,
                     m_controller.get(), [this] { m_controller->stopScan(); });
    // Stopped right at the start of the comparison: the rows loaded back have no SHA-1 yet, so no
    // group shows.
    scanAndWait();
    EXPECT_TRUE(m_controller->mainViewActive());
    EXPECT_EQ(groupCount(), 0u);
    EXPECT_EQ(status->text(), QStringLiteral("Scan stopped."));
    // Empty rather than "No duplicate files.", since a stopped comparison proves nothing.
    EXPECT_TRUE(selectionInfo->text().isEmpty()) << selectionInfo->text().toStdString();
}

// During a scan, every command that writes the store is disabled, and calling one directly does
// nothing.
TEST_F(MainWindowControllerTest, commandsThatWriteTheStoreWaitForTheScan)
{
    writeTree();
    launch();
    addLocation(filesPath(QStringLiteral("a")));
    m_controller->scanLocationTableViewController().setSelectedRows({0});
    bool checked = false;
    QObject::connect(&m_controller->countingViewController(), &CountingViewController::countingChanged, m_controller.get(), [&] {
        // countingChanged also fires when counting ends and may fire repeatedly; the guard checks
        // only the first change seen while scanning.
        if (!m_controller->isScanning() || checked)
            return;
        checked = true;
        EXPECT_FALSE(m_controller->areStoreCommandsEnabled());
        EXPECT_FALSE(window().scanAction()->isEnabled());
        EXPECT_FALSE(window().clearAction()->isEnabled());
        for (QAction* action : {window().deleteAction(), window().stageAction(), window().trashSheetAction()})
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        EXPECT_FALSE(window().mainView()->removeButton()->isEnabled());
        EXPECT_FALSE(window().mainView()->trashButton()->isEnabled());
        // Row 0 is selected, yet the location stays, because removal refuses while the scan runs.
        m_controller->removeSelectedLocations();
        EXPECT_EQ(m_controller->scanLocationTableViewController().locations().size(), 1);
        m_controller->displayTrashSheet();
        EXPECT_FALSE(m_controller->trashSheet());
    });
    // The scan only returns here after the lambda above has run inside it.
    scanAndWait();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(window().scanAction()->isEnabled());
    EXPECT_TRUE(window().clearAction()->isEnabled());
    EXPECT_TRUE(window().trashSheetAction()->isEnabled());
}

// Clear needs a confirmation, then removes the scanned rows but keeps the rows staged for removal.
TEST_F(MainWindowControllerTest, clearAsksThenKeepsOnlyStagedRows)
{
    writeTree();
    launchAndScan({QStringLiteral("a")});
    ASSERT_EQ(groupCount(), 2u);
    const QString staged = filesPath(QStringLiteral("a/one copy.txt"));
    // Stages the copy against the original it duplicates, so one staged row exists before the
    // clear.
    ASSERT_TRUE(m_controller->db()->trashFile(staged, filesPath(QStringLiteral("a/one.txt"))));

    // The box is found after clear() returns, so clear leaves the box open and acts only when a
    // button is clicked.
    const auto answer = [this](const QString& button) {
        m_controller->clear();
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QStringLiteral("Clear scan results?"));
        EXPECT_EQ(box->informativeText(),
                  QStringLiteral("This will not delete any files, but the current list of duplicate files will be cleared"));
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == button)
                candidate->click();
        }
    };
    // The refusing button leaves both groups in place.
    answer(QStringLiteral("Don't Clear"));
    EXPECT_EQ(groupCount(), 2u);
    answer(QStringLiteral("Clear"));
    EXPECT_EQ(groupCount(), 0u);
    // The store's rows go on a worker; meanwhile nothing else may write the store.
    EXPECT_FALSE(m_controller->areStoreCommandsEnabled());
    // The rows are deleted on a worker, so the store commands come back only after
    // storeWorkFinished.
    ASSERT_TRUE(waitFor(&MainWindowController::storeWorkFinished));
    EXPECT_TRUE(m_controller->areStoreCommandsEnabled());
    EXPECT_TRUE(liveRows(*m_controller->db()).isEmpty());
    std::uint64_t stagedCount = 0;
    ASSERT_TRUE(m_controller->db()->getTrashFileCount(&stagedCount, nullptr));
    // The staged row is the one row the clear keeps.
    EXPECT_EQ(stagedCount, 1u);
}

// The store's disk tells which threads write it, and can fail its writes.
class MainWindowPruneTest : protected FullDisk, public MainWindowControllerTest {
protected:
    // Enumerates the whole store again on each call, so it always reflects the latest prune.
    bool isListed(const QString& path) const { return liveRows(*m_controller->db()).contains(path); }
    void removeLocation(int row)
    {
        // Without the confirmation, removeSelectedLocations acts at once instead of opening a
        // dialog.
        PairsiftDefaults::setConfirmDeleteLocation(false);
        m_controller->scanLocationTableViewController().setSelectedRows({row});
        m_controller->removeSelectedLocations();
    }
};

// Removing "b" prunes its rows with writes off the main thread, then reloads: the split group
// loses one member, so 3 groups become 2.
TEST_F(MainWindowPruneTest, removingALocationPrunesItsRowsOnTheStoreQueueOnceThenReloads)
{
    writeTree();
    launchAndScan({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_EQ(groupCount(), 3u);
    EXPECT_FALSE(results().selectedItem().group);

    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> writes{0};
    std::atomic<int> mainThreadWrites{0};
    // Counts every store write and those made by the main thread; returning false lets each write
    // succeed.
    setFullWhen([&] {
        ++writes;
        if (std::this_thread::get_id() == mainThread)
            ++mainThreadWrites;
        return false;
    });
    // Row 1 is "b", since the locations were added in the order a, b.
    removeLocation(1);
    ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    setFullWhen(nullptr);
    EXPECT_GT(writes.load(), 0);
    EXPECT_EQ(mainThreadWrites.load(), 0) << "the main thread wrote the store";
    EXPECT_EQ(groupCount(), 2u);
    for (const QString& path : liveRows(*m_controller->db()))
        EXPECT_FALSE(path.startsWith(filesPath(QStringLiteral("b/")))) << path.toStdString();

    // A row outside the locations that only a prune would delete.
    const QString outside = filesPath(QStringLiteral("b/late.txt"));
    ASSERT_TRUE(m_controller->db()->addFile(outside, 10, QDateTime(), QString(), QString()));
    // A refresh with unchanged locations does not prune, so the late row stays.
    m_controller->onUpdateDuplicatesListNotification();
    ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    EXPECT_TRUE(isListed(outside)) << "the same locations were pruned again";

    // A new location changes the set, so the next load prunes again and removes the late row. The
    // empty folder adds no group.
    addLocation(m_home.makeFolder(QStringLiteral("files/c")));
    ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    EXPECT_FALSE(isListed(outside)) << "other locations were not pruned to";
    EXPECT_EQ(groupCount(), 2u);
}

// setFull(true) fails each write, so the prune fails. The failure goes to the console and the log,
// the reload still runs, and the next refresh retries the prune.
TEST_F(MainWindowPruneTest, aFailedPruneIsLoggedStillReloadsAndIsTriedAgain)
{
    writeTree();
    launchAndScan({QStringLiteral("a"), QStringLiteral("b")});
    UserDefaults::standard().setValue(QStringLiteral("logging"), QStringLiteral("YES"));
    const QString rowOfB = filesPath(QStringLiteral("b/three.dat"));
    ASSERT_TRUE(isListed(rowOfB));

    setFull(true);
    ConsoleCapture console;
    removeLocation(1);
    ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    setFull(false);
    EXPECT_TRUE(console.texts().contains(QStringLiteral("Error pruning outside files: database or disk is full")))
        << console.text().toStdString();
    QFile log(m_controller->currentLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Unable to prune files outside paths: "));
    EXPECT_TRUE(isListed(rowOfB));
    // The reload shows what the failed prune left: the split group still has both members.
    EXPECT_EQ(groupCount(), 3u) << "the list shows what the store holds";

    m_controller->onUpdateDuplicatesListNotification();
    ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    // The retry succeeds now that writes no longer fail.
    EXPECT_FALSE(isListed(rowOfB));
    EXPECT_EQ(groupCount(), 2u);
}

// A prune asked for during a load is held back until the load ends, then runs with its own reload.
TEST_F(MainWindowControllerTest, aRefreshAskedForDuringALoadWaitsForIt)
{
    writeTree();
    launchAndScan({QStringLiteral("a"), QStringLiteral("b")});
    const auto rowsOfB = [this] {
        const QStringList rows = liveRows(*m_controller->db());
        // count_if returns a signed difference, which rowsAfterLoad holds as long.
        return std::count_if(rows.cbegin(), rows.cend(),
                             [this](const QString& path) { return path.startsWith(filesPath(QStringLiteral("b"))); });
    };
    ASSERT_GT(rowsOfB(), 0);

    // Starts a load by hand so the removal and refresh below arrive while it is busy.
    m_controller->loadFilesFromDatabase();
    ASSERT_TRUE(m_controller->isBusy());
    m_controller->scanLocationTableViewController().setSelectedRows({1});
    m_controller->scanLocationTableViewController().removeDirectory();
    m_controller->onUpdateDuplicatesListNotification();
    // Read as the load ends: the loader has left the store, and the refresh it held back has not begun.
    long rowsAfterLoad = -1;
    QObject::connect(m_controller.get(), &MainWindowController::resultsLoaded, m_controller.get(),
                     [&] { rowsAfterLoad = rowsOfB(); }, Qt::SingleShotConnection);

    ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    EXPECT_GT(rowsAfterLoad, 0) << "nothing is pruned under the loader";
    // The second resultsLoaded belongs to the refresh that followed, after which no row of "b" is
    // left and two groups remain.
    ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded)) << "the refresh follows the load";
    EXPECT_EQ(rowsOfB(), 0);
    EXPECT_EQ(groupCount(), 2u);
}

TEST_F(MainWindowControllerTest, closingDuringAScanStopsAndJoinsTheWorkers)
{
    // 400 files in 400 folders, sizes 100 to 106, give the walk enough logging to fill a pipe.
    for (int index = 0; index < 400; ++index)
        writeFile(QStringLiteral("a/%1/file.txt").arg(index), bytes(100 + index % 7, 'q'));
    UserDefaults::standard().setValue(QStringLiteral("logging"), QStringLiteral("YES"));
    launch();
    addLocation(filesPath(QStringLiteral("a")));
    // The walk's log also goes into a pipe nobody reads until the stop was asked for: once the pipe is
    // full the walk waits there, certainly before its commit.
    int ends[2];
    // O_CLOEXEC keeps the descriptors out of any child process, so only this test holds the pipe's
    // ends.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    m_controller->logger()->addFileDescriptor(ends[1]);
    const CountingViewController* counting = &m_controller->countingViewController();
    // The reader does not drain the pipe until the stop was asked for, so the walk's log writes
    // block and the walk cannot finish first.
    std::thread reader([&] {
        // The counting controller lives until its walk is joined, which needs this reader.
        while (!counting->userStopped())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        char buffer[65536];
        while (::read(ends[0], buffer, sizeof buffer) > 0) {
        }
    });
    m_controller->startScan();
    ASSERT_TRUE(m_controller->isScanning());
    // Waits until the queued bytes are within 4096 of the pipe's capacity; for a 65536-byte pipe
    // that is more than 61440 bytes, so the walk is stuck in a log write.
    const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
    ASSERT_TRUE(waitUntil([&] {
        int queued = 0;
        return ::ioctl(ends[0], FIONREAD, &queued) == 0 && queued > capacity - 4096;
    }));

    // Closing the window stops the scan before returning, which the next check relies on.
    window().close();
    EXPECT_FALSE(m_controller->isScanning());
    // The descriptor leaves the logger before it is closed, so no log write goes to a closed
    // descriptor.
    m_controller->logger()->removeFileDescriptor(ends[1]);
    ::close(ends[1]);
    // With the write end closed, read returns 0 once the pipe is drained, which ends the reader.
    reader.join();
    ::close(ends[0]);
    // The walk was rolled back: nothing of it is in the store, which takes a new transaction.
    EXPECT_TRUE(liveRows(*m_controller->db()).isEmpty());
    // A new transaction begins, so the walk left none open.
    ASSERT_TRUE(m_controller->db()->beginTransaction());
    EXPECT_TRUE(m_controller->db()->rollback());
    // Destroying the controller saves the locations, so exactly the one added location is stored.
    m_controller.reset();
    EXPECT_EQ(PairsiftDefaults::locations().value_or(QList<LocationItemPtr>()).size(), 1) << "saved at close";
}

// Two calls give one deferred announcement, sent by the controller, while the title refresh runs
// once for each call.
TEST_F(MainWindowControllerTest, becomingMainIsAnnouncedOnceWhenIdle)
{
    launch();
    int announcements = 0;
    const void* sender = nullptr;
    PSWindowDidBecomeMainNotification::addObserver(this, [&](const Notification& notification) {
        ++announcements;
        sender = notification.object;
    });
    int titleRefreshes = 0;
    QObject::connect(&m_controller->scanLocationAddController(), &ScanLocationAddController::photoLibraryTitlesChanged,
                     [&titleRefreshes] { ++titleRefreshes; });
    m_controller->windowDidBecomeMain();
    m_controller->windowDidBecomeMain();
    // Nothing is announced until the event loop runs.
    EXPECT_EQ(announcements, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(sender, m_controller.get());
    EXPECT_EQ(titleRefreshes, 2);
    // The observer's lambda captures locals of this test, so it is removed before they go away.
    PSWindowDidBecomeMainNotification::removeObserver(this);
}

// The Option state follows Alt only through the window's own key events; the crash reporter's
// start clears focus and brings the window back.
TEST_F(MainWindowControllerTest, theOptionKeyIsKeptFromTheWindowsKeysAndTheReporterBringsTheWindowBack)
{
    launch();
    window().activateWindow();
    ASSERT_TRUE(waitUntil([this] { return window().isActiveWindow(); }));
    int changes = 0;
    QObject::connect(m_controller.get(), &MainWindowController::optionKeyDownChanged, [&changes] { ++changes; });
    QWidget* list = window().findChild<QAbstractItemView*>();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    // A widget outside the window, whose key events must not change the state.
    QWidget elsewhere;
    // As the window system delivers them: the modifiers before the key, which the event then reports as after it.
    const struct {
        QWidget* receiver;
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool isDown;
        int changes;
    } steps[] = {
        {list, QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, true, 1},
        {list, QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, true, 1},
        {&elsewhere, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, true, 1},
        {list, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, false, 2},
    };
    // Alt down sets the state (one change). A with Alt keeps it. An Alt release sent elsewhere is
    // ignored. The release on the list clears it (second change).
    for (const auto& step : steps) {
        QKeyEvent event(step.type, step.key, step.modifiers);
        QApplication::sendEvent(step.receiver, &event);
        EXPECT_EQ(m_controller->property("optionKeyDown").toBool(), step.isDown);
        EXPECT_EQ(changes, step.changes);
    }
    EXPECT_TRUE(m_controller->property("isSparkleAvailable").toBool());

    // Starting the reporter hands the user back to the window, with no widget holding the keyboard.
    ASSERT_TRUE(list->hasFocus());
    // Starting the reporter takes the keyboard focus from the list.
    CrashReporter::sharedManager().startManager();
    EXPECT_FALSE(list->hasFocus());
    window().showMinimized();
    window().hide();
    // A second start shows the window again and restores it from minimized.
    CrashReporter::sharedManager().startManager();
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(window().isMinimized());
}

} // namespace
} // namespace pairsift::test
