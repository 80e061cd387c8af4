/*
 * Exercises the main window's handling of marked and selected duplicates against a real store and
 * scan: staging files for removal, the staged-files summary, the removal sheet's refresh timing,
 * the question asked before removing locations, and the help and support links. Each test writes
 * its own files, launches the window and scans, then drives MainWindowController directly and
 * waits on resultsLoaded wherever work runs in the background. Expectations are checked against
 * both the in-memory session and the rows the store reports through enumerateDeletedFiles, so a
 * change to either side shows up here.
 */
#include "app/AppTestSupport.h"

#include "app/MainWindow.h"
#include "locations/ScanLocationTableViewController.h"
#include "model/Session.h"
#include "platform/NotificationCenter.h"
#include "removal/TrashSheetController.h"
#include "removal/views/TrashSheet.h"
#include "results/ResultsController.h"
#include "settings/PairsiftDefaults.h"
#include "store/PairsiftDatabase.h"
#include "support/foundation/SizeFormatting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QUrlQuery>

namespace pairsift::test {

// Takes the URLs the program hands to the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    // Filled in the order the program asks the desktop to open URLs, so index 0 and 1 below are
    // the help page and the support mail.
    QList<QUrl> urls;

public Q_SLOTS:
    // Registered as a QDesktopServices URL handler by name, so it must stay a slot taking a const
    // QUrl&.
    void open(const QUrl& url) { urls.append(url); }
};

namespace {

// Builds on AppTest, whose launch, scan, wait and file helpers run against a data folder holding
// the store file PairsiftData.db3.
class MainWindowMarkingTest : public AppTest {
protected:
    // Five groups of two ("p/0" to "p/4", sizes 1000 to 5000) and one of three ("t", 7000 bytes).
    void writeGroups()
    {
        for (int group = 0; group < 5; ++group) {
            // Each group gets its own size and fill byte, so no two groups match; for example,
            // group 2 gets 3000 bytes of 'c'.
            const QByteArray content((group + 1) * 1000, char('a' + group));
            writeFile(QStringLiteral("p/%1/first.bin").arg(group), content);
            writeFile(QStringLiteral("p/%1/second.bin").arg(group), content);
        }
        // The three identical 7000-byte files only join the results when the scan covers "t", as
        // with ".".
        for (const char* name : {"t/1.dat", "t/2.dat", "t/3.dat"})
            writeFile(QString::fromLatin1(name), QByteArray(7000, 'q'));
    }
    // A fresh store over the same locations.
    void relaunchWithoutStore()
    {
        quit();
        // Removing the store file drops every staged row, so the next launch and scan see all
        // groups again.
        ASSERT_TRUE(QFile::remove(dataFolder() + QStringLiteral("/PairsiftData.db3")));
        launch();
        scanAndWait();
    }
    // Files are selectable only in expanded groups.
    void selectFile(const FileGroupPtr& group, const FileItemPtr& file) const
    {
        // Expanding through the group's model index comes first; without it selectItem would not
        // take the file row and the assertion below would fail.
        results().itemDidExpand(results().indexForItem({group, nullptr}));
        results().selectItem({group, file});
        ASSERT_EQ(results().selectedItem().file, file);
    }
    QByteArray selectedSha1() const
    {
        const ResultsController::Item item = results().selectedItem();
        // An empty array means nothing is selected, which matches the untouched expected value of
        // the -1 case.
        return item.group ? item.group->sha1() : QByteArray();
    }
    // Staged path → kept copy.
    QHash<QString, QString> stagedRows() const
    {
        QHash<QString, QString> rows;
        // Only the path and link target are kept; the callback ignores size, date, hash and the
        // remaining fields and never sets the stop flag.
        m_controller->db()->enumerateDeletedFiles(
            [&rows](const QString& path, std::uint64_t, const QDateTime&, const QByteArray&, const QString& linkTarget,
                    const QString&, const QString&, bool*) { rows.insert(path, linkTarget); });
        return rows;
    }
};

TEST_F(MainWindowMarkingTest, stagingSelectsTheGroupTheRuleNames)
{
    // Display order; 'M': the group's second file is marked. -1: no group is selected.
    const struct {
        const char* marks;
        int expected;
    } cases[] = {{"UMUMU", 0}, {"MUMUU", 3}, {"MUUUM", -1}};
    writeGroups();
    launchAndScan({QStringLiteral("p")});
    for (const auto& testCase : cases) {
        // Holds on every pass only because relaunchWithoutStore restored all five pairs at the end
        // of the previous one.
        ASSERT_EQ(session().groupCount(), 5u);
        QByteArray expected;
        for (int index = 0; index < 5; ++index) {
            const FileGroupPtr group = session().groupAtIndex(index);
            if (testCase.marks[index] == 'M')
                group->markFile(group->files().last(), true);
            // The hash is taken now, because indexes shift once marked groups are gone.
            if (index == testCase.expected)
                expected = group->sha1();
        }
        // Clears the selection so the one after staging comes only from the window's own choice.
        results().selectItem({});
        m_controller->removeAllMarkedFiles();
        // The busy message is set synchronously, before the background staging completes.
        EXPECT_EQ(m_controller->busyMessage(), QStringLiteral("Staging files for removal..."));
        ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
        EXPECT_EQ(selectedSha1(), expected) << testCase.marks;
        // One marked file per 'M', so the staged row count equals the number of 'M's, and each
        // marked pair, left with one file, drops out of the session.
        const qsizetype markedGroups = QByteArray(testCase.marks).count('M');
        EXPECT_EQ(stagedRows().size(), markedGroups) << testCase.marks;
        EXPECT_EQ(session().groupCount(), 5u - markedGroups);
        EXPECT_EQ(m_controller->numOfTrashFiles(), std::uint64_t(markedGroups));
        // Restores a clean store and a full scan for the next case.
        relaunchWithoutStore();
    }
}

TEST_F(MainWindowMarkingTest, aFailedStagingStagesNothingAndSaysSo)
{
    writeGroups();
    launchAndScan({QStringLiteral("p")});
    // Both groups are fetched before any change, so later index shifts cannot affect which ones
    // are marked.
    const QList<FileGroupPtr> groups = {session().groupAtIndex(0), session().groupAtIndex(1)};
    for (const FileGroupPtr& group : groups)
        group->markFile(group->files().last(), true);
    // The second file's row is gone by the time the worker stages it.
    ASSERT_TRUE(m_controller->db()->deleteFile(groups.at(1)->files().last()->name()));
    m_controller->removeAllMarkedFiles();
    // Store commands are off while the staging runs in the background.
    EXPECT_FALSE(m_controller->areStoreCommandsEnabled());
    ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Unable to stage files for removal."));
    alert->accept();
    // Nothing is staged at all, not even the first group's file whose row was intact.
    EXPECT_TRUE(stagedRows().isEmpty());
    EXPECT_EQ(m_controller->numOfTrashFiles(), 0u);
}

TEST_F(MainWindowMarkingTest, deleteStagesWithTheKeptCopyAndMovesTheSelection)
{
    writeGroups();
    // Scanning "." covers both "p" and "t", giving five pairs and the triple.
    launchAndScan({QStringLiteral(".")});
    ASSERT_EQ(session().groupCount(), 6u);

    // A file of a group of two: the group goes, the one before it is selected.
    FileGroupPtr pair;
    // Starting at 1 guarantees a group before the chosen pair, whose hash the selection should
    // move to.
    qsizetype pairIndex = 1;
    for (; pairIndex < 6; ++pairIndex) {
        pair = session().groupAtIndex(pairIndex);
        if (pair->count() == 2)
            break;
    }
    const QByteArray before = session().groupAtIndex(pairIndex - 1)->sha1();
    const FileItemPtr pairFile = pair->files().last();
    selectFile(pair, pairFile);
    m_controller->deleteSelectedItem();
    ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    EXPECT_EQ(selectedSha1(), before);
    EXPECT_EQ(session().groupCount(), 5u);
    // The staged row records the group's first file as the copy kept in place of the deleted one.
    EXPECT_EQ(stagedRows().value(pairFile->name()), pair->files().first()->name());

    // The kept file of the group of three: the file now first in that group is selected and is its kept copy.
    FileGroupPtr triple;
    // The bound is 5 because the pair removed above no longer counts.
    for (qsizetype index = 0; index < 5 && !triple; ++index) {
        if (session().groupAtIndex(index)->count() == 3)
            triple = session().groupAtIndex(index);
    }
    ASSERT_TRUE(triple);
    const FileItemPtr kept = triple->files().first();
    // Captured before deleting, since the file at position 1 becomes first once the kept file
    // leaves the group.
    const QString nextKept = triple->files().at(1)->name();
    selectFile(triple, kept);
    m_controller->deleteSelectedItem();
    ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    const ResultsController::Item selected = results().selectedItem();
    ASSERT_TRUE(selected.file);
    // The group of three still has two files after the deletion, so it stays and the selection
    // lands on its new first file.
    EXPECT_EQ(selected.file->name(), nextKept);
    EXPECT_EQ(selected.group->sha1(), triple->sha1());
    // The new first file is recorded as the kept copy of the deleted one.
    EXPECT_EQ(stagedRows().value(kept->name()), nextKept);
}

TEST_F(MainWindowMarkingTest, theLocationQuestionStoresItsCheckBoxUnderBothButtons)
{
    writeGroups();
    launch();
    addLocation(filesPath(QStringLiteral("p/0")));
    addLocation(filesPath(QStringLiteral("p/1")));
    addLocation(filesPath(QStringLiteral("p/2")));
    // "Don't remove" keeps all three locations, while "Remove" takes rows 0 and 1 and leaves one;
    // the check box must turn the question off either way.
    const struct {
        QString button;
        qsizetype locationsLeft;
    } cases[] = {{QStringLiteral("Don't remove"), 3}, {QStringLiteral("Remove"), 1}};
    for (const auto& testCase : cases) {
        // Turned back on each pass, or the second case would get no question to answer.
        PairsiftDefaults::setConfirmDeleteLocation(true);
        m_controller->scanLocationTableViewController().setSelectedRows({0, 1});
        m_controller->removeSelectedLocations();
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->text(), QStringLiteral("Remove selected locations?"));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("This will forget any files contained in the selected locations: these 2 locations"));
        // Checking the box before clicking is what each case expects to be saved under either
        // button.
        alert->checkBox()->setChecked(true);
        for (QAbstractButton* button : alert->buttons()) {
            if (button->text() == testCase.button)
                button->click();
        }
        EXPECT_FALSE(PairsiftDefaults::confirmDeleteLocation()) << testCase.button.toStdString();
        EXPECT_EQ(m_controller->scanLocationTableViewController().locations().size(), testCase.locationsLeft);
    }
}

TEST_F(MainWindowMarkingTest, stagedFilesLineForNoneOneManyAndAFailingCount)
{
    writeGroups();
    launchAndScan({QStringLiteral("p")});
    // Counts add up across cases: the 3-file case also stages p/1 and p/2 on top of p/0, so 1000 +
    // 2000 + 3000 = 6000 bytes.
    const struct {
        int staged;
        QString text;
        QString icon;
    } cases[] = {
        {0, QStringLiteral("No files staged for removal."), QStringLiteral("TinyTrashTemplate")},
        {1, QStringLiteral("Staged for removal: 1 file (%1)").arg(stringWithDiskSpace(1000)),
         QStringLiteral("TinyTrashcanFullTemplate")},
        {3, QStringLiteral("Staged for removal: 3 files (%1)").arg(stringWithDiskSpace(6000)),
         QStringLiteral("TinyTrashcanFullTemplate")},
    };
    // Kept outside the loop so each case stages only the files the earlier ones have not.
    int done = 0;
    for (const auto& testCase : cases) {
        for (; done < testCase.staged; ++done)
            ASSERT_TRUE(m_controller->db()->trashFile(filesPath(QStringLiteral("p/%1/second.bin").arg(done)), QString()));
        m_controller->updateTrashInfo();
        EXPECT_EQ(m_controller->trashInfo(), testCase.text);
        EXPECT_EQ(m_controller->trashIconName(), testCase.icon);
    }
    // With the store closed the count cannot be read, and the line falls back to the empty wording
    // and icon.
    m_controller->db()->close();
    m_controller->updateTrashInfo();
    EXPECT_EQ(m_controller->trashInfo(), QStringLiteral("No files staged for removal."));
    EXPECT_EQ(m_controller->trashIconName(), QStringLiteral("TinyTrashTemplate"));
}

TEST_F(MainWindowMarkingTest, theRemovalSheetAsksForARefreshOnlyAfterAChange)
{
    writeGroups();
    launchAndScan({QStringLiteral("p")});
    // Staged straight in the store, so the session still lists all five pairs until something asks
    // for a refresh.
    ASSERT_TRUE(m_controller->db()->trashFile(filesPath(QStringLiteral("p/0/second.bin")), filesPath(QStringLiteral("p/0/first.bin"))));
    int refreshes = 0;
    // Counts the cleanup notifications that make the window rescan; the total is not reset between
    // passes.
    NotificationCenter::defaultCenter().addObserver(this, MainWindowController::cleanupNotificationName(), nullptr,
                                                    [&refreshes](const Notification&) { ++refreshes; });
    // The first pass closes the sheet untouched; the second puts the staged file back before
    // closing.
    for (const bool putBack : {false, true}) {
        TrashSheetController* controller = openRemovalSheet();
        ASSERT_TRUE(controller);
        ASSERT_EQ(controller->deletedFiles().size(), 1);
        if (putBack) {
            controller->setSelectionIndexes({0});
            controller->putBack();
            ASSERT_TRUE(waitForSignal(controller, QMetaMethod::fromSignal(&TrashSheetController::runFinished)));
        }
        controller->close();
        EXPECT_FALSE(m_controller->trashSheet());
        // The refresh waits until the sheet's workers are joined, when its controller goes.
        ASSERT_TRUE(waitForSignal(controller, QMetaMethod::fromSignal(&QObject::destroyed)));
        // Lets a notification queued on the controller's destruction reach the observer before
        // counting.
        QCoreApplication::processEvents();
        // After both passes a total of 1 means the untouched close asked for no refresh.
        EXPECT_EQ(refreshes, putBack ? 1 : 0);
    }
    NotificationCenter::defaultCenter().removeObserver(this);
    // Waits for the refresh the put-back asked for; afterwards all five pairs are listed.
    ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    EXPECT_EQ(session().groupCount(), 5u);
}

TEST_F(MainWindowMarkingTest, theRemovalSheetOpensOnTheStorePrunedToTheLocationsWithItsFilesCounted)
{
    writeGroups();
    // Two locations only; "t" and the other pairs are never scanned.
    launchAndScan({QStringLiteral("p/0"), QStringLiteral("p/1")});
    ScanLocationTableViewController& locations = m_controller->scanLocationTableViewController();
    const struct {
        // Both cases run against the same store, so files staged in the first are still staged in
        // the second.
        const char* name;
        // Staged behind the window's back: only a count made for the sheet knows of them.
        QStringList staged;
        // Without the refresh the removal asks for: the sheet prunes by itself.
        bool removesLocation;
        QStringList listed;
    } cases[] = {
        {"a location removed", {QStringLiteral("p/0/second.bin"), QStringLiteral("p/1/second.bin")}, true,
         {QStringLiteral("p/0/second.bin")}},
        {"the same locations", {QStringLiteral("p/0/first.bin")}, false,
         {QStringLiteral("p/0/first.bin"), QStringLiteral("p/0/second.bin")}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        for (const QString& file : testCase.staged)
            ASSERT_TRUE(m_controller->db()->trashFile(filesPath(file), QString()));
        if (testCase.removesLocation) {
            // With no delegate the window is not told of the removal, so only the sheet's own
            // pruning can drop the p/1 row.
            locations.setDelegate(nullptr);
            locations.setSelectedRows({1});
            locations.removeDirectory();
            locations.setDelegate(m_controller.get());
        }

        m_controller->displayTrashSheet();
        // Opening waits for the store to be pruned first, so the sheet is not there right after
        // the call.
        EXPECT_FALSE(m_controller->trashSheet()) << "the sheet opened before the store was pruned";
        // A refresh asked for meanwhile waits for the sheet.
        m_controller->onUpdateDuplicatesListNotification();
        TrashSheetController* controller = openRemovalSheet();
        ASSERT_TRUE(controller);
        QStringList listed;
        for (const FileItemPtr& file : controller->deletedFiles())
            listed.append(file->name());
        // Sorted because the sheet's order is not what these cases check.
        listed.sort();
        QStringList expected;
        for (const QString& file : testCase.listed)
            expected.append(filesPath(file));
        EXPECT_EQ(listed, expected);
        // The window's count comes from the same pruned store as the sheet's list.
        EXPECT_EQ(m_controller->numOfTrashFiles(), static_cast<std::uint64_t>(expected.size()));
        // So does one asked for while it is open: its workers use the store.
        m_controller->onUpdateDuplicatesListNotification();
        EXPECT_FALSE(m_controller->isBusy()) << "the store was pruned under the sheet";

        // Closing the sheet lets the refresh held back while it was open run, which the next line
        // waits for.
        controller->close();
        ASSERT_TRUE(waitFor(&MainWindowController::resultsLoaded));
    }
    // By the end p/1 is gone and both p/0 files are staged, so no group is left.
    EXPECT_EQ(session().groupCount(), 0u);
}

TEST_F(MainWindowMarkingTest, theSupportMailIsOneEncodedLink)
{
    // The version carries '&' and the build '#', both of which would break a URL query or start a
    // fragment if left unescaped.
    const QUrl url = MainWindowController::supportMailURL(QStringLiteral("1.0 & more"), QStringLiteral("#42"),
                                                          QStringLiteral("Débian 13 ü"));
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_FALSE(url.hasFragment()) << "'#' stays in the body";
    const QByteArray encoded = url.toEncoded();
    // Subject and body are the only query items, so the one '&' allowed is the one between them.
    EXPECT_TRUE(encoded.startsWith("mailto:pairsift-support@lanternforges.com?subject=Pairsift%20feedback&body=")) << encoded.constData();
    EXPECT_EQ(encoded.count('&'), 1) << "'&' of the version is escaped";
    const QUrlQuery query(url);
    // Fully decoded, the body keeps the non-ASCII text and the '&' and '#' exactly as they were
    // passed in.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("\n\n-- \nPairsift version: 1.0 & more (#42)\nOS version: Débian 13 ü"));
}

TEST_F(MainWindowMarkingTest, helpAndSupportOpenInTheDesktopsPrograms)
{
    launch();
    OpenedUrls opened;
    // Routes openUrl for both schemes to the slot instead of real desktop programs.
    for (const char* scheme : {"file", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
    m_controller->showHelp();
    m_controller->contactSupport();
    // Unregistered before any assertion, so an early return cannot leave handlers pointing at the
    // local OpenedUrls.
    for (const char* scheme : {"file", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    ASSERT_EQ(opened.urls.size(), 2);
    // Help opens a local HTML file at the "access" anchor; the page must contain that anchor and
    // the one for the removal area.
    EXPECT_EQ(opened.urls[0].fragment(), QStringLiteral("access"));
    QFile book(opened.urls[0].toLocalFile());
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    const QByteArray page = book.readAll();
    for (const char* anchor : {"id=\"access\"", "id=\"pairsifttrash\""})
        EXPECT_TRUE(page.contains(anchor)) << anchor;
    EXPECT_EQ(opened.urls[1].scheme(), QStringLiteral("mailto"));
}

} // namespace
} // namespace pairsift::test

#include "MainWindowMarkingTests.moc"
