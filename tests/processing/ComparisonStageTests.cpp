// The three content stages on real files.
#include "ProcessingTestSupport.h"

#include "processing/ProcessingStageMurmurHash.h"
#include "processing/ProcessingStageSHA1.h"
#include "model/digest/MurmurHash3.h"
#include "store/PairsiftDatabase.h"
#include "testkit/EventLoopWait.h"
#include "testkit/LogCapture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace pairsift::test {
namespace {

// Gives each item a store row under its name and counted size, with an empty date and empty
// strings. The reliable stage stores digests against these rows. A failing ASSERT here ends only
// this helper, not the calling test.
void addRows(PairsiftDatabase& store, const std::vector<FileItemPtr>& items)
{
    for (const FileItemPtr& item : items)
        ASSERT_TRUE(store.addFile(item->name(), item->totalSize(), QDateTime(), QString(), QString()));
}

// The raw 20-byte SHA-1 of the content, in the same form as the store's digests and the reliable
// stage's group keys, so the tests compare them directly.
QByteArray sha1Of(const QByteArray& content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha1);
}

// Eight bytes whose MurmurHash3 is 0: like every other value a key, not a failure.
TEST(FastStage, aHashOfZeroIsAKeyLikeAnyOther)
{
    TemporaryTree tree;
    LogCapture log;
    const QByteArray zeroHash = QByteArray::fromHex("7a65726fa77b81b0");
    // Checks the test's premise: if these bytes ever stop hashing to 0 under this call, the test
    // no longer covers the case its name states.
    ASSERT_EQ(murmur3_32(0, zeroHash.constData(), static_cast<int>(zeroHash.size())), 0u);
    // A second pair of equal contents, which the expected output places in a group of its own
    // beside the zero-hash pair.
    const QByteArray other = patternBytes(8, 1);
    const auto items = countedItems(tree, {{"z1", zeroHash}, {"z2", zeroHash}, {"o1", other}, {"o2", other}});
    ProcessingStageMurmurHash stage(QStringLiteral("fast"), nullptr, log.logger(), nullptr);

    // groupingOf puts all four items into one by-size group with key 0, so the stage alone splits
    // them by content.
    const FileGrouping output = stage.processFiles(groupingOf({items}), 0, 8, {});

    EXPECT_EQ(output.groupedBy(), FileGroupingByHash);
    // namesByGroup sorts each group and the list of groups, so the o-pair comes first by name, not
    // by hash order.
    EXPECT_EQ(namesByGroup(output), (std::vector<QStringList>{{tree.path("o1"), tree.path("o2")},
                                        {tree.path("z1"), tree.path("z2")}}));
    // An empty log shows that the zero hash was not reported as a file that could not be hashed.
    EXPECT_TRUE(log.texts().isEmpty());
}

// How a counted file stops being readable: it is removed, or it is removed and a folder is made at
// its path.
enum class Change { Deleted, ReplacedByFolder };
enum class Stage { Fast, Reliable };

// name labels the case in output and in the instance name; expectedError holds %1, which the test
// fills with the vanished file's path.
struct VanishCase {
    const char* name;
    Stage stage;
    Change change;
    const char* expectedError;
};

// gtest calls this to print a parameter, so a failure shows the case's name instead of the
// struct's bytes.
void PrintTo(const VanishCase& test, std::ostream* out)
{
    *out << test.name;
}

class FileGoneAfterCounting : public testing::TestWithParam<VanishCase> {};

TEST_P(FileGoneAfterCounting, leavesThePipelineLoggedWithItsPath)
{
    const VanishCase& test = GetParam();
    TemporaryTree tree;
    LogCapture log;
    const std::shared_ptr<PairsiftDatabase> store = temporaryStore(tree);
    // Chunk + 10 is 262154 bytes, so hashing the file takes more than one read.
    const QByteArray content = patternBytes(Chunk + 10, 2);
    // All three files are counted, with their sizes read, before one of them is taken away, so the
    // stage still receives it.
    const auto items = countedItems(tree, {{"d/one", content}, {"d/two", content}, {"d/gone", content}});
    addRows(*store, items);
    const FileItemPtr gone = items[2];
    // A digest from an earlier run must not survive a failed read.
    gone->setSha1(sha1Of(content));
    // Removal comes after counting, so the item keeps the size it was grouped by while its file is
    // gone.
    ASSERT_TRUE(QFile::remove(gone->name()));
    if (test.change == Change::ReplacedByFolder) {
        // A folder at the path means the name exists again, but the stage still fails on it with
        // the same message.
        ASSERT_TRUE(QDir().mkdir(gone->name()));
    }

    std::unique_ptr<ProcessingStage> stage;
    if (test.stage == Stage::Fast)
        stage = std::make_unique<ProcessingStageMurmurHash>(QStringLiteral("fast"), nullptr, log.logger(), store);
    else
        stage = std::make_unique<ProcessingStageSHA1>(QStringLiteral("reliable"), nullptr, log.logger(), store);
    const FileGrouping output = stage->processFiles(groupingOf({items}), 0, 3, {});

    // The vanished file leaves the output, and its two equals stay together as one group.
    EXPECT_EQ(namesByGroup(output), (std::vector<QStringList>{{tree.path("d/one"), tree.path("d/two")}}));
    // Exactly one log line is written: the case's message with %1 replaced by the vanished path.
    EXPECT_EQ(log.texts(), QStringList{QString::fromUtf8(test.expectedError).arg(gone->name())});
    // The stale digest set above is cleared by the reliable stage only, so only that case checks
    // it.
    if (test.stage == Stage::Reliable) {
        EXPECT_TRUE(gone->sha1().isNull());
    }
    // QHash::value gives an empty array for a missing path too, so this holds whether the row is
    // absent or has no digest.
    EXPECT_TRUE(storedDigests(*store).value(gone->name()).isEmpty());
}

// The last argument names each instance after its case, e.g. …/fastDeleted.
INSTANTIATE_TEST_SUITE_P(Cases, FileGoneAfterCounting,
    testing::Values(VanishCase{"fastDeleted", Stage::Fast, Change::Deleted, "Unable to MurmurHash file '%1'."},
        VanishCase{"fastUnreadable", Stage::Fast, Change::ReplacedByFolder, "Unable to MurmurHash file '%1'."},
        VanishCase{"reliableDeleted", Stage::Reliable, Change::Deleted, "Unable to hash file '%1'."},
        VanishCase{"reliableUnreadable", Stage::Reliable, Change::ReplacedByFolder, "Unable to hash file '%1'."}),
    [](const testing::TestParamInfo<VanishCase>& info) { return std::string(info.param.name); });

TEST(ReliableStage, writesTheDigestOfEveryHashedFileToTheStore)
{
    TemporaryTree tree;
    const std::shared_ptr<PairsiftDatabase> store = temporaryStore(tree);
    // 2 * Chunk is 524288 bytes. Flipping the low bit of the final byte gives z the same size but
    // different content, differing only in the last read.
    const QByteArray content = patternBytes(2 * Chunk, 3);
    QByteArray lastByteDiffers = content;
    lastByteDiffers[lastByteDiffers.size() - 1] = static_cast<char>(lastByteDiffers.back() ^ 1);
    const auto items = countedItems(tree, {{"x", content}, {"y", content}, {"z", lastByteDiffers}});
    addRows(*store, items);
    ProcessingStageSHA1 stage(QStringLiteral("reliable"), nullptr, nullptr, store);

    const FileGrouping output = stage.processFiles(groupingOf({items}), 0, 3, {});

    // Only x and y form a group. z, alone under its hash, is absent from the output.
    ASSERT_EQ(output.groupCount(), 1u);
    EXPECT_EQ(output.fileGroups().begin()->first, FileGroupKey(sha1Of(content)));
    const QHash<QString, QByteArray> digests = storedDigests(*store);
    EXPECT_EQ(digests.value(tree.path("x")), sha1Of(content));
    EXPECT_EQ(digests.value(tree.path("y")), sha1Of(content));
    // A file left single is still hashed and recorded; the loader drops it as a group of one.
    EXPECT_EQ(digests.value(tree.path("z")), sha1Of(lastByteDiffers));
}

TEST(ReliableStage, digestsTheStoreRefusesFailTheStage)
{
    TemporaryTree tree;
    LogCapture log;
    const std::shared_ptr<PairsiftDatabase> store = temporaryStore(tree);
    const QByteArray content = patternBytes(500, 4);
    const auto items = countedItems(tree, {{"p", content}, {"q", content}});
    // A closed store refuses every digest write, so the stage's batch fails.
    store->close();
    ProcessingStageSHA1 stage(QStringLiteral("reliable"), nullptr, log.logger(), store);

    stage.processFiles(groupingOf({items}), 0, 2, {});

    EXPECT_TRUE(stage.hasFailed());
    // One line for both files shows that the two digests went to the store as a single batch.
    EXPECT_EQ(log.levelledLines(), QStringList{QStringLiteral("Error: Unable to store the SHA1 of 2 files in database")});
}

// The first file has no row, so the first batch fails while the second file is held; the second file's
// digest, handed over after that, must not be stored by the stage's last batch as if the run went on.
TEST(ReliableStage, noDigestIsTakenAfterABatchFailed)
{
    TemporaryTree tree;
    LogCapture log;
    const std::shared_ptr<PairsiftDatabase> store = temporaryStore(tree);
    const QByteArray content = patternBytes(2 * Chunk, 9);
    const auto items = countedItems(tree, {{"rowless", content}, {"late", content}, {"unseen", content}});
    // Only late and unseen get rows. The batch holding rowless's digest therefore fails.
    addRows(*store, {items[1], items[2]});
    ProcessingStageSHA1 stage(QStringLiteral("reliable"), nullptr, log.logger(), store);
    const QString failedBatch = QStringLiteral("Unable to store the SHA1 of 1 files in database");
    // The doneCount of the last progress call made before a file's first byte.
    std::uint64_t lastFileStarted = 0;

    stage.processFiles(groupingOf({items}), 0, 3, [&](const QString&, const FileItemPtr&, StageProgressInfo info, bool*) {
        // Calls after a chunk have bytes done and are skipped, so only calls made before a file
        // count.
        if (info.fileBytesDone != 0)
            return;
        lastFileStarted = info.doneCount;
        // Before late starts, the callback holds the stage until the failed batch is logged. The
        // failure is thus known before late's digest is handed over.
        if (info.doneCount == 1) {
            EXPECT_TRUE(waitUntil([&] { return log.text().contains(failedBatch); }));
        }
    });

    EXPECT_TRUE(stage.hasFailed());
    // No call with doneCount 2 ever came, so unseen was never started.
    EXPECT_EQ(lastFileStarted, 1u) << "the stage ends at the refused digest";
    // late has a row, yet its digest must be absent.
    EXPECT_TRUE(storedDigests(*store).value(items[1]->name()).isEmpty());
    EXPECT_EQ(log.levelledLines(), QStringList{QStringLiteral("Error: ") + failedBatch});
}

TEST(ReliableStage, aStopInsideAFileWarnsAndRecordsNothing)
{
    TemporaryTree tree;
    LogCapture log;
    const std::shared_ptr<PairsiftDatabase> store = temporaryStore(tree);
    // 3 * Chunk is 786432 bytes, three reads per file, so a stop after the first read falls inside
    // the file.
    const QByteArray content = patternBytes(3 * Chunk, 5);
    const auto items = countedItems(tree, {{"big1", content}, {"big2", content}});
    addRows(*store, items);
    ProcessingStageSHA1 stage(QStringLiteral("reliable"), nullptr, log.logger(), store);
    // Call 0 comes before the first file, call 1 after its first chunk.
    ProgressRecorder recorder(1);

    const FileGrouping output = stage.processFiles(groupingOf({items}), 0, 2, recorder.block());

    // The stop empties the output: neither file joins a group.
    EXPECT_EQ(output.count(), 0u);
    EXPECT_EQ(recorder.calls().size(), 2u);
    // The second call reports exactly one chunk of the three done, which places the stop inside
    // big1's hashing.
    EXPECT_EQ(recorder.calls()[1].info.fileBytesDone, static_cast<std::uint64_t>(Chunk));
    EXPECT_EQ(recorder.calls()[1].info.fileBytesTotal, static_cast<std::uint64_t>(3 * Chunk));
    const QString first = recorder.calls()[0].file;
    // The warning names the file the stop came in, taken from the call made before it started.
    EXPECT_EQ(log.texts(), QStringList{QStringLiteral("User cancelled hashing file '%1'").arg(first)});
    // Both files have rows, and every one of them is still without a digest.
    for (const QByteArray& digest : storedDigests(*store))
        EXPECT_TRUE(digest.isEmpty());
}

} // namespace
} // namespace pairsift::test
