/*
 * Tests how ScanLocationAddController adds scan locations to a ScanLocationTableViewController
 * from a photo library menu, a folder chooser, the recent list and drag and drop, and how each way
 * reports the paths it refuses. The controller is built over the table, a photo library probe and
 * a chooser; the fixture points the configuration folder and the system path table at a temporary
 * tree, so saved defaults and system-path checks stay inside that tree. Refusals arrive through
 * the locationsRefused signal as one message per attempt, while acceptable paths from the same
 * attempt are still added and remembered as recent.
 */
#include "locations/ScanLocationAddController.h"

#include "locations/FolderChooser.h"
#include "locations/PhotoLibraryProbe.h"
#include "locations/ScanLocationTableViewController.h"
#include "platform/UserDefaults.h"
#include "settings/PairsiftDefaults.h"
#include "support/foundation/PathClassification.h"
#include "testkit/TemporaryTree.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace pairsift {
namespace {

class FakePhotoLibraries : public PhotoLibraryProbe {
public:
    // Only the first library kind is reported as installed; its path is empty until a test sets
    // iPhotoPath.
    bool iPhotoIsInstalled() override { return true; }
    bool apertureIsInstalled() override { return false; }
    QString iPhotoLibraryPath() override { return iPhotoPath; }
    QString apertureLibraryPath() override { return QString(); }

    QString iPhotoPath;
};

// Answers at once with the paths it was given, and keeps the rule it was asked with.
class FakeChooser : public FolderChooser {
public:
    // Completion runs inside the call, so everything addFolder does with the answer has happened
    // by the time it returns.
    void chooseFolders(const QString& prompt, const QString& startFolder, EnableRule isEnabled, Completion done) override
    {
        lastPrompt = prompt;
        lastStart = startFolder;
        // Kept so tests can ask the same enable rule the chooser would apply to each candidate
        // path.
        rule = isEnabled;
        done(answer);
    }

    QString lastPrompt;
    QString lastStart;
    EnableRule rule;
    // Set before each addFolder; an empty list adds nothing but still records the prompt and start
    // folder.
    QStringList answer;
};

class ScanLocationAddControllerTest : public testing::Test {
protected:
    // The temporary folder lies where the built-in table would call everything a system path; its
    // "system" folder stands for one that exists.
    void SetUp() override
    {
        // Saved locations and recent lists go to this folder rather than the user's own
        // configuration.
        UserDefaults::setConfigurationFolder(m_tree.makeFolder(QStringLiteral("config")));
        // Marks "/usr" and the tree's "system" folder as system paths; the previous table is kept
        // so TearDown can restore it.
        m_previousSystemPaths =
            setSystemPathTable(SystemPathTable{{QStringLiteral("/usr"), m_tree.path(QStringLiteral("system"))}, {}});
    }
    void TearDown() override
    {
        setSystemPathTable(m_previousSystemPaths);
        UserDefaults::setConfigurationFolder(QString());
    }

    QStringList listed() const
    {
        QStringList paths;
        for (const LocationItemPtr& location : m_locations.locations())
            paths.append(location->path());
        return paths;
    }

    static QMimeData* fileNames(const QStringList& paths)
    {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }

    test::TemporaryTree m_tree;
    SystemPathTable m_previousSystemPaths;
    ScanLocationTableViewController m_locations;
    std::shared_ptr<FakePhotoLibraries> m_photoLibraries = std::make_shared<FakePhotoLibraries>();
    std::shared_ptr<FakeChooser> m_chooser = std::make_shared<FakeChooser>();
    // Declared after the table, probe and chooser it takes, because members are initialized in
    // declaration order.
    ScanLocationAddController m_controller{m_locations, m_photoLibraries, m_chooser};
};

TEST_F(ScanLocationAddControllerTest, libraryTitlesFollowTheList)
{
    // With no library path set, both titles report that the library does not exist.
    EXPECT_EQ(m_controller.addIPhotoLibraryMenuItemTitle(), QStringLiteral("iPhoto Library (doesn't exist)"));
    EXPECT_EQ(m_controller.addApertureLibraryMenuItemTitle(), QStringLiteral("Aperture Library (doesn't exist)"));

    m_photoLibraries->iPhotoPath = m_tree.makeFolder(QStringLiteral("Photos.photolibrary"));
    EXPECT_EQ(m_controller.addIPhotoLibraryMenuItemTitle(), QStringLiteral("iPhoto Library"));
    int announcements = 0;
    // The title change is announced once when the library is added.
    QObject::connect(&m_controller, &ScanLocationAddController::photoLibraryTitlesChanged, [&] { ++announcements; });
    m_controller.addCurrentIPhotoLibrary();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(m_controller.addIPhotoLibraryMenuItemTitle(), QStringLiteral("iPhoto Library (already added)"));
    // Adding from the menu also writes the location list to the saved defaults.
    EXPECT_EQ(PairsiftDefaults::locations().value_or(QList<LocationItemPtr>()).size(), 1) << "saved";
}

TEST_F(ScanLocationAddControllerTest, chosenFoldersPassTheRuleAndBecomeRecent)
{
    const QString folder = m_tree.makeFolder(QStringLiteral("a"));
    const QString file = m_tree.writeFile(QStringLiteral("b.txt"), "b");
    // Of these four, only the folder is acceptable: a plain file, a system path and an empty path
    // are all dropped.
    m_chooser->answer = {folder, file, QStringLiteral("/usr"), QString()};
    m_controller.addFolder();

    EXPECT_EQ(m_chooser->lastPrompt, QStringLiteral("Add"));
    // The chooser starts in the home folder until a folder has been chosen.
    EXPECT_EQ(m_chooser->lastStart, QDir::homePath()) << "nothing chosen yet";
    EXPECT_EQ(listed(), QStringList{folder});
    ASSERT_EQ(m_locations.recentLocations().size(), 1);
    EXPECT_EQ(PairsiftDefaults::recentLocations().value_or(QList<LocationItemPtr>()).size(), 1);

    const struct {
        QString path;
        bool isDirectory;
        bool enabled;
    } rules[] = {
        {folder, true, false},                                    // listed
        {m_tree.path(QStringLiteral("c")), true, true},           // a new folder
        {file, false, false},                                     // a plain file
        {QStringLiteral("/usr"), true, false},                    // a system path
        {m_tree.path(QStringLiteral("x.app")), true, false},      // another package
        {m_tree.path(QStringLiteral("P.photolibrary")), true, true}, // named as a library: checked when chosen
        {QString(), true, false},
    };
    for (const auto& rule : rules)
        EXPECT_EQ(m_chooser->rule(rule.path, rule.isDirectory), rule.enabled) << rule.path.toStdString();
    m_chooser->answer = {};
    m_controller.addFolder();
    // The next chooser opens on the most recently chosen folder.
    EXPECT_EQ(m_chooser->lastStart, folder) << "the last folder chosen";
    // The recent entry for a folder that is already listed is not offered.
    EXPECT_FALSE(m_controller.validateMenuItem(folder));
    m_controller.clearRecentLocations();
    EXPECT_TRUE(m_locations.recentLocations().isEmpty());
}

TEST_F(ScanLocationAddControllerTest, droppedFileNamesAddOnlyAcceptableFolders)
{
    const QString listedFolder = m_tree.makeFolder(QStringLiteral("listed"));
    m_locations.addDirectory(listedFolder);
    const QString folder = m_tree.makeFolder(QStringLiteral("new"));
    const QString file = m_tree.writeFile(QStringLiteral("f.txt"), "f");

    // Nothing local to take.
    auto remote = std::make_unique<QMimeData>();
    remote->setUrls({QUrl(QStringLiteral("https://example.org/folder"))});
    // A non-local URL gets no drop action and is not taken.
    EXPECT_EQ(m_controller.validateDrop(remote.get()), Qt::IgnoreAction);
    EXPECT_FALSE(m_controller.acceptDrop(remote.get(), 0));

    // A file among folders is refused with its reason; the acceptable folder is still added.
    QStringList refusals;
    QObject::connect(&m_controller, &ScanLocationAddController::locationsRefused,
                     [&](const QString& message) { refusals.append(message); });
    std::unique_ptr<QMimeData> mixed(fileNames({file, folder}));
    EXPECT_EQ(m_controller.validateDrop(mixed.get()), Qt::CopyAction);
    EXPECT_TRUE(m_controller.acceptDrop(mixed.get(), 0));
    // The drop row is 0, yet the new folder lands after the existing one.
    EXPECT_EQ(listed(), (QStringList{listedFolder, folder})) << "appended wherever dropped";
    EXPECT_EQ(m_locations.recentLocations().size(), 1);
    EXPECT_EQ(refusals, QStringList{QStringLiteral("“%1” is neither a folder nor a photo library.").arg(file)});
}

TEST_F(ScanLocationAddControllerTest, draggedRowsMoveThroughTheModelAndAreNeverLost)
{
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        m_locations.addDirectory(QStringLiteral("/") + QLatin1String(name));
    QAbstractItemModel* model = m_locations.model();
    // Joins the listed paths and strips slashes, so "/A" to "/F" read as "ABCDEF".
    const auto names = [this] { return listed().join(QString()).remove(QLatin1Char('/')); };

    // Rows 4 and 0 travel in table order: A, then E.
    std::unique_ptr<QMimeData> rows(model->mimeData({model->index(4, 0), model->index(0, 0)}));
    ASSERT_TRUE(rows);
    EXPECT_EQ(m_controller.validateDrop(rows.get()), Qt::MoveAction);
    EXPECT_TRUE(model->dropMimeData(rows.get(), Qt::MoveAction, 2, 0, QModelIndex()));
    // Dropping before row 2 (C) with A and E taken out puts them after B: B A E C D F; the moved
    // rows end up selected at 1 and 2.
    EXPECT_EQ(names(), QStringLiteral("BAECDF"));
    EXPECT_EQ(m_locations.selectedRows(), (QList<int>{1, 2}));

    // A row list that claims more rows than the table has is not the table's own: nothing moves.
    QByteArray forged;
    QDataStream stream(&forged, QIODevice::WriteOnly);
    // Claims 0x7fffffff rows followed by a single row number, more than the six-row table could
    // have sent.
    stream << quint32(0x7fffffff) << qint32(0);
    QMimeData forgedRows;
    forgedRows.setData(ScanLocationAddController::locationIndexMimeType(), forged);
    EXPECT_FALSE(m_controller.acceptDrop(&forgedRows, 0));
    EXPECT_EQ(names(), QStringLiteral("BAECDF"));

    // Qt asks the model to remove the source rows after a move; they must stay.
    EXPECT_FALSE(model->removeRows(1, 2));
    std::unique_ptr<QMimeData> onItself(model->mimeData({model->index(3, 0)}));
    // Dropping a row onto itself still counts as handled but leaves the order unchanged.
    EXPECT_TRUE(model->dropMimeData(onItself.get(), Qt::MoveAction, -1, -1, model->index(3, 0)));
    EXPECT_EQ(names(), QStringLiteral("BAECDF"));
}

TEST_F(ScanLocationAddControllerTest, eachRefusalSaysWhyWhicheverWayThePathCame)
{
    const QString listedFolder = m_tree.makeFolder(QStringLiteral("listed"));
    m_locations.addDirectory(listedFolder);
    const QString locked = m_tree.makeFolder(QStringLiteral("locked"));
    // Write-only permissions make the folder unreadable, except to root, for whom the case is
    // skipped below.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    const bool canReadAnything = ::geteuid() == 0;
    const QString systemFile = m_tree.writeFile(QStringLiteral("system/env"), "e");
    const QString systemFolder = m_tree.path(QStringLiteral("system"));
    const QString application = m_tree.makeFolder(QStringLiteral("Tool.app"));
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {QStringLiteral("/usr/data"), QStringLiteral("“/usr/data” is a system folder and is not scanned.")},
        {listedFolder, QStringLiteral("“%1” is already in the list.").arg(listedFolder)},
        {m_tree.path(QStringLiteral("gone")), QStringLiteral("“%1” cannot be read.").arg(m_tree.path(QStringLiteral("gone")))},
        {canReadAnything ? QString() : locked, QStringLiteral("“%1” cannot be read.").arg(locked)},
        {m_tree.writeFile(QStringLiteral("f.txt"), "f"),
            QStringLiteral("“%1” is neither a folder nor a photo library.").arg(m_tree.path(QStringLiteral("f.txt")))},
        {systemFile, QStringLiteral("“%1” is neither a folder nor a photo library.").arg(systemFile)},
        {application, QStringLiteral("“%1” is neither a folder nor a photo library.").arg(application)},
        {systemFolder, QStringLiteral("“%1” is a system folder and is not scanned.").arg(systemFolder)},
    };
    QStringList refusals;
    QObject::connect(&m_controller, &ScanLocationAddController::locationsRefused,
                     [&](const QString& message) { refusals.append(message); });
    // Each answers whether the path could come that way.
    const struct {
        const char* way;
        std::function<bool(const QString&)> offer;
    } ways[] = {
        {"chosen", [&](const QString& path) {
             m_chooser->answer = {path};
             m_controller.addFolder();
             return true;
         }},
        {"recent", [&](const QString& path) {
             m_controller.addRecentLocation(path);
             return true;
         }},
        {"dropped", [&](const QString& path) {
             // Only existing paths can be turned into a drop, so the others skip this way.
             if (!QFileInfo::exists(path))
                 return false;
             std::unique_ptr<QMimeData> data(fileNames({path}));
             // Any local path is offered as a copy at validation time; the refusal comes only when
             // the drop is taken.
             EXPECT_EQ(m_controller.validateDrop(data.get()), Qt::CopyAction) << path.toStdString();
             EXPECT_FALSE(m_controller.acceptDrop(data.get(), 0)) << path.toStdString();
             return true;
         }},
    };
    for (const auto& item : cases) {
        if (item.path.isEmpty())
            continue;
        for (const auto& way : ways) {
            refusals.clear();
            if (way.offer(item.path)) {
                EXPECT_EQ(refusals, QStringList{item.message}) << item.path.toStdString() << ", " << way.way;
            }
        }
    }
    // None of the refused paths was added by any of the three ways.
    EXPECT_EQ(listed(), QStringList{listedFolder});

    // Several refusals come as one message, and the acceptable paths are still added.
    const QString fresh = m_tree.makeFolder(QStringLiteral("fresh"));
    refusals.clear();
    m_chooser->answer = {QStringLiteral("/usr/a"), fresh, listedFolder};
    m_controller.addFolder();
    EXPECT_EQ(listed(), (QStringList{listedFolder, fresh}));
    // Refusals from one attempt are joined with line breaks in the order the paths were given,
    // while the fresh folder is still added.
    EXPECT_EQ(refusals, QStringList{QStringLiteral("“/usr/a” is a system folder and is not scanned.\n“%1” is already in the list.").arg(listedFolder)});
    // Gives the owner read, write and search rights back on the locked folder before the test
    // ends.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
} // namespace pairsift
