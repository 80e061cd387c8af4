// The digest writer's clock and its failure, through a batch write that stands in for the store.
#include "ProcessingTestSupport.h"

#include "model/FileItem.h"
#include "processing/DigestBatchWriter.h"
#include "testkit/Gate.h"
#include "testkit/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace pairsift::test {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const Sha1Digest someDigest = *Sha1Digest::fromByteArray(QByteArray(20, '\x5a'));

// Commits that take 700 ms, digests handed over all the time: the second batch must start one interval
// after the first one started. A clock that counted from the end of the first would start it 1.7 s after.
TEST(DigestBatchWriter, aBatchStartsOneIntervalAfterThePreviousOneStarted)
{
    constexpr milliseconds interval{1000};
    constexpr milliseconds commit{700};
    std::mutex mutex;
    std::vector<SteadyClock::time_point> starts;
    const auto batchesStarted = [&] {
        const std::lock_guard lock(mutex);
        return starts.size();
    };
    DigestBatchWriter writer(
        [&](std::size_t, const auto&) {
            {
                const std::lock_guard lock(mutex);
                starts.push_back(SteadyClock::now());
            }
            std::this_thread::sleep_for(commit);
            return true;
        },
        nullptr, interval);
    const FileItemPtr file = numberedItems(1).front();
    const SteadyClock::time_point giveUp = SteadyClock::now() + hangLimit;

    while (batchesStarted() < 2 && SteadyClock::now() < giveUp) {
        ASSERT_TRUE(writer.add(file, someDigest));
        std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_TRUE(writer.finish());

    ASSERT_GE(starts.size(), 2u);
    const auto gap = std::chrono::duration_cast<milliseconds>(starts[1] - starts[0]);
    EXPECT_GE(gap.count(), (interval - milliseconds(100)).count());
    // Half a commit for a busy machine.
    EXPECT_LT(gap.count(), (interval + commit / 2).count());
}

// The failure is not known while the write lasts, so the digest handed over meanwhile is taken; it must
// still not be written afterwards, and nothing is taken once the failure is known.
TEST(DigestBatchWriter, aDigestAddedDuringAFailingWriteIsNeverWritten)
{
    LogCapture log;
    Gate inWrite;
    Gate secondAdded;
    std::vector<std::size_t> batchSizes;
    DigestBatchWriter writer(
        [&](std::size_t count, const auto&) {
            batchSizes.push_back(count);
            inWrite.open();
            secondAdded.wait();
            return false;
        },
        log.logger(), milliseconds(10));
    const auto files = numberedItems(3);

    ASSERT_TRUE(writer.add(files[0], someDigest));
    ASSERT_TRUE(inWrite.wait());
    EXPECT_TRUE(writer.add(files[1], someDigest));
    secondAdded.open();

    EXPECT_FALSE(writer.finish());
    EXPECT_FALSE(writer.add(files[2], someDigest));
    EXPECT_EQ(batchSizes, std::vector<std::size_t>{1});
    EXPECT_EQ(log.levelledLines(), QStringList{QStringLiteral("Error: Unable to store the SHA1 of 1 files in database")});
}

} // namespace
} // namespace pairsift::test
