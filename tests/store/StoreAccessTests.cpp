/*
 * Tests that the thread already inside a store enumeration may call the store again from the
 * enumeration's block, and how the store treats a second thread meanwhile. whileEnumerating adds
 * one file so the block runs exactly once, then runs the given code inside it. Release builds
 * expect the second thread to wait until the enumeration returns, while debug builds expect the
 * program to stop with a message naming both calls.
 */
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace pairsift::test {
namespace {

class StoreAccessTest : public StoreFixtureBase, public testing::Test {
protected:
    // Runs `inside` from an enumeration's block, while this thread is inside the store.
    void whileEnumerating(const std::function<void()>& inside)
    {
        // A single row makes the enumeration call its block once, which the count check below
        // confirms.
        ASSERT_TRUE(store().addFile("/row", 1, {}, {}, {}));
        int calls = 0;
        EXPECT_TRUE(store().enumerateFiles([&](auto&&...) {
            ++calls;
            inside();
        }));
        EXPECT_EQ(calls, 1);
    }
};

TEST_F(StoreAccessTest, theThreadInsideMayCallTheStoreAgainFromABlock)
{
    const QByteArray digest = StoreFixtureBase::digest('e');
    whileEnumerating([&] {
        EXPECT_TRUE(store().saveExpandedGroups({digest}));
        EXPECT_TRUE(store().isGroupExpanded(digest));
    });
    // The groups saved from inside the block must still be there after the enumeration has left.
    EXPECT_EQ(store().loadExpandedGroups(), QList<QByteArray>{digest});
}

#ifdef QT_NO_DEBUG
TEST_F(StoreAccessTest, aSecondThreadWaitsUntilTheFirstHasLeft)
{
    std::atomic<bool> isCounted{false};
    std::thread second;
    whileEnumerating([&] {
        second = std::thread([&] {
            EXPECT_TRUE(store().getTrashFileCount(nullptr, nullptr));
            isCounted = true;
        });
        // Ample time for the second thread to get in, were it let in.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(isCounted) << "a second thread got into the store";
    });
    // Joining only after whileEnumerating returns matters, because the second thread cannot finish
    // until the first has left; joining inside the block would hang.
    second.join();
    EXPECT_TRUE(isCounted);
}
#else
using StoreAccessDeathTest = StoreAccessTest;

TEST_F(StoreAccessDeathTest, aSecondThreadWhileOneIsInsideStopsTheProgramNamingBothUses)
{
    // The threadsafe style re-runs the test binary in the child, as the death happens while
    // threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto countOnASecondThread = [this] {
        // The join happens inside the block, so the second thread's call overlaps the enumeration.
        std::thread([this] { store().getTrashFileCount(nullptr, nullptr); }).join();
    };
    EXPECT_DEATH(whileEnumerating(countOnASecondThread),
        "PairsiftDatabase::getTrashFileCount on thread \".*\" while another thread is inside "
        "PairsiftDatabase::enumerateFiles: the store takes one thread at a time");
}
#endif

} // namespace
} // namespace pairsift::test
