// The hand-off between the read-ahead's helpers and the loop that takes their files: every wake-up
// arrives, also under heavy traffic.
#include "ProcessingTestSupport.h"

#include "processing/StageReadAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace pairsift::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Work that keeps its thread busy for the time given.
void busyFor(std::chrono::nanoseconds time)
{
    const SteadyClock::time_point end = SteadyClock::now() + time;
    while (SteadyClock::now() < end) {
    }
}

// Shared with the loop's thread, which a lost wake-up leaves asleep for ever: it then keeps this alive.
struct HandOffRun {
    static constexpr std::size_t fileCount = 2000;
    // A window of 64 and up to 2 µs of work per chunk, about as long as the loop spins before it
    // sleeps, made a lost wake-up show most often.
    static constexpr std::uint32_t window = 64;
    static constexpr std::chrono::nanoseconds longestWork{2000};

    std::vector<FileItemPtr> items = numberedItems(fileCount);
    std::vector<const FileItem*> files = pointersTo(items);
    // Per file: its chunks (0 to 3), and the work before each.
    std::vector<std::uint32_t> chunks;
    std::vector<std::chrono::nanoseconds> work;
    ReaderTeam team{2};
    std::atomic<std::uint64_t> taken{0};
    std::atomic<std::uint64_t> wrongKeys{0};
    std::atomic<bool> isDone{false};

    HandOffRun()
    {
        std::mt19937 random(std::random_device{}());
        for (std::size_t index = 0; index < fileCount; ++index) {
            chunks.push_back(random() % 4);
            work.emplace_back(random() % longestWork.count());
        }
    }

    std::optional<FileGroupKey> contentKey(const FileItem& file, const HashProgressBlock& chunkProgress) const
    {
        const std::uint64_t number = numberOf(file);
        for (std::uint32_t chunk = 1; chunk <= chunks[number]; ++chunk) {
            busyFor(work[number]);
            bool stop = false;
            chunkProgress(chunk * FileItem::ChunkSize, chunks[number] * FileItem::ChunkSize, &stop);
            if (stop)
                return std::nullopt;
        }
        return FileGroupKey(number);
    }

    // The loop's thread: one read-ahead after another over the same files until `end`.
    void takeUntil(SteadyClock::time_point end)
    {
        StageReadAhead::Options options;
        options.window = window;
        while (SteadyClock::now() < end) {
            StageReadAhead readAhead(files, team,
                [this](const FileItem& file, const HashProgressBlock& chunkProgress) {
                    return contentKey(file, chunkProgress);
                },
                options);
            for (std::size_t index = 0; index < files.size(); ++index) {
                if (readAhead.take(index, [](quint64, quint64) { return false; }).key != FileGroupKey(index))
                    ++wrongKeys;
                ++taken;
            }
        }
        isDone = true;
    }
};

// Hand-offs by the hundred thousand a second for 3 s: a wake-up the standard library skips leaves the
// loop asleep with both helpers waiting for room. A loop stuck for 2 s is left behind and fails the test.
TEST(ReadAheadHandOff, everyFileReachesTheLoopUnderHeavyTraffic)
{
    constexpr std::chrono::seconds budget{3};
    constexpr std::chrono::seconds stuckLimit{2};
    const auto run = std::make_shared<HandOffRun>();
    std::thread loop([run, end = SteadyClock::now() + budget] { run->takeUntil(end); });

    std::uint64_t seen = 0;
    SteadyClock::time_point lastProgress = SteadyClock::now();
    while (!run->isDone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::uint64_t taken = run->taken;
        if (taken != seen) {
            seen = taken;
            lastProgress = SteadyClock::now();
        } else if (SteadyClock::now() - lastProgress > stuckLimit) {
            ADD_FAILURE() << "no file taken for 2 s after " << taken << ": a wake-up was lost";
            loop.detach();
            return;
        }
    }
    loop.join();
    EXPECT_EQ(run->wrongKeys, 0u);
}

} // namespace
} // namespace pairsift::test
