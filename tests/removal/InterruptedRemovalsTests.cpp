// What the next run or launch does with a file that an interrupted removal left under its hidden name:
// it takes the path back only where nothing but the removal's own link stands there.
#include "removal/InterruptedRemovals.h"

#include "RemovalTestSupport.h"
#include "testkit/LogCapture.h"
#include "testkit/TemporaryTree.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace pairsift {
namespace {

using test::TemporaryTree;

// Reads the whole file, following a link; a path that cannot be opened gives an empty array, which
// never equals "same".
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(InterruptedRemovals, theFileSetAsideTakesBackOnlyAnEmptyPathOrTheRemovalsOwnLink)
{
    // One situation at the original path when recovery runs; isPutBack is whether recovery should
    // move the hidden copy back there.
    struct Case {
        const char* name;
        // What stands at the path when the removal is recovered.
        std::function<void(const TemporaryTree& tree, const QString& kept)> atPath;
        bool isPutBack;
    };
    const QList<Case> cases = {
        {"nothing", [](const TemporaryTree&, const QString&) {}, true},
        {"the link the removal made", [](const TemporaryTree& tree, const QString& kept) {
             tree.makeSymlink(QStringLiteral("copies/copy.txt"), kept);
         }, true},
        {"a link of the user's", [](const TemporaryTree& tree, const QString&) {
             tree.makeSymlink(QStringLiteral("copies/copy.txt"), tree.path(QStringLiteral("elsewhere.txt")));
         }, false},
        {"a new file", [](const TemporaryTree& tree, const QString&) {
             tree.writeFile(QStringLiteral("copies/copy.txt"), "saved since");
         }, false},
        {"a folder", [](const TemporaryTree& tree, const QString&) {
             tree.makeFolder(QStringLiteral("copies/copy.txt"));
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryTree tree;
        test::LogCapture log;
        const QString kept = tree.writeFile(QStringLiteral("kept/copy.txt"), "same");
        const QString path = tree.path(QStringLiteral("copies/copy.txt"));
        const QString aside = QFile::decodeName(asidePath(QFile::encodeName(path)));
        // The hidden copy is written in copies/ under the file name asidePath gives for the
        // original path, holding the same bytes as the kept copy.
        tree.writeFile(QStringLiteral("copies/") + QFileInfo(aside).fileName(), "same");
        c.atPath(tree, kept);
        // Recorded before recovery, so a refused case can check that whatever link stands at the
        // path is unchanged; null where no link stands there.
        const QString before = test::linkTarget(path);

        recoverInterruptedRemovals({{path, kept}}, log.logger());
        // The hidden copy is gone exactly in the put-back cases; in the others it stays and the
        // log must name it.
        EXPECT_EQ(QFileInfo::exists(aside), !c.isPutBack);
        if (c.isPutBack) {
            // After a put-back a plain file, not a link, stands at the path, even in the case
            // where the removal's own link stood there.
            EXPECT_TRUE(test::linkTarget(path).isNull());
            EXPECT_EQ(contentOf(path), QByteArray("same"));
            // Only copy.txt is left, so no hidden or temporary name remains in the folder.
            EXPECT_EQ(test::folderEntries(tree.path(QStringLiteral("copies"))), QStringList{QStringLiteral("copy.txt")});
        } else {
            EXPECT_EQ(test::linkTarget(path), before);
            EXPECT_TRUE(log.text().contains(aside));
        }
        // In every case the kept copy keeps its content.
        EXPECT_EQ(contentOf(kept), QByteArray("same"));
    }
}

TEST(InterruptedRemovals, hiddenNamesFitTheFolderLimitAndStayApart)
{
    // Each name is 144 bytes, one over the short limit of 143 before any prefix, and the two
    // differ only in their extension after 140 equal bytes.
    const QByteArray longName = QByteArray(140, 'n') + ".txt";
    const QByteArray other = QByteArray(140, 'n') + ".doc";
    for (qsizetype limit : {qsizetype(143), qsizetype(255)}) {
        for (const QByteArray& name : {longName, other}) {
            EXPECT_LE(asideName(name, limit).size(), limit);
            EXPECT_LE(temporaryLinkName(name, limit).size(), limit);
        }
        // Shortening both names must not give them the same hidden name.
        EXPECT_NE(asideName(longName, limit), asideName(other, limit));
    }
    // A name well under the limit only gets the prefix.
    EXPECT_EQ(asideName("short.txt", 143), QByteArray(".pairsift-aside-short.txt"));
}

} // namespace
} // namespace pairsift
