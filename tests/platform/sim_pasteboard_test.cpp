/*
 * Puts typed items on a simulated pasteboard and checks what can be read back, how the change
 * count moves and how failures show. The fixture gives each test a fresh clock, loop and
 * pasteboard, so counts and injected failures do not carry over between tests.
 */
#include "platform/sim/sim_main_loop.h"
#include "platform/sim/sim_pasteboard.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {
struct SimPasteboardTest : ::testing::Test {
    // Declaration order matters: the loop is built from the clock and the pasteboard from the
    // loop.
    SimClock clock;
    SimMainLoop loop{clock};
    SimPasteboard pasteboard{loop};
};
} // namespace

TEST_F(SimPasteboardTest, CopyReplacesContentsAndCountsAChange) {
    auto before = pasteboard.changeCount();
    pasteboard.copy({PasteboardItem{{{"a", bytesOf("1")}, {"b", bytesOf("2")}}},
                     PasteboardItem{{{"a", bytesOf("3")}}}});
    // Two items placed by one copy count as a single change.
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    ASSERT_EQ(pasteboard.itemCount(), 2u);
    EXPECT_EQ(pasteboard.types(0), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(pasteboard.data(1, "a"), bytesOf("3"));
    // A missing type and an index past the end both read as nullopt, and types gives an empty list
    // for a bad index.
    EXPECT_EQ(pasteboard.data(1, "b"), std::nullopt);
    EXPECT_EQ(pasteboard.data(2, "a"), std::nullopt);
    EXPECT_TRUE(pasteboard.types(7).empty());
}

TEST_F(SimPasteboardTest, ClearCountsAChangeWriteAppends) {
    pasteboard.copyText("old");
    // Clearing returns the new change count. The two writes after it add up to two items without
    // moving the count, so it still matches at the end.
    auto count = pasteboard.clearContents();
    EXPECT_EQ(count, pasteboard.changeCount());
    EXPECT_EQ(pasteboard.itemCount(), 0u);
    EXPECT_TRUE(pasteboard.writeItems({PasteboardItem{{{"x", {}}}}}));
    EXPECT_TRUE(pasteboard.writeItems({PasteboardItem{{{"y", {}}}}}));
    EXPECT_EQ(pasteboard.itemCount(), 2u);
    EXPECT_EQ(pasteboard.changeCount(), count);
}

TEST_F(SimPasteboardTest, PlainTextIsTheFirstItemThatHasSome) {
    EXPECT_EQ(pasteboard.plainText(), std::nullopt);
    // The first item holds only an image, so the search goes on to the second.
    pasteboard.copy({PasteboardItem{{{"image/png", bytesOf("P")}}},
                     PasteboardItem{{{std::string(Pasteboard::plainTextType), bytesOf("hi")}}}});
    EXPECT_EQ(pasteboard.plainText(), "hi");
}

TEST_F(SimPasteboardTest, FailuresAreVisible) {
    pasteboard.copy({PasteboardItem{{{"a", bytesOf("1")}, {"lazy", bytesOf("2")}}}});
    // The type stays listed although its data cannot be read, so a listed type does not guarantee
    // bytes.
    pasteboard.setUndeliverableType("lazy");
    EXPECT_EQ(pasteboard.types(0).size(), 2u);
    EXPECT_EQ(pasteboard.data(0, "lazy"), std::nullopt);
    // Clearing does not use up the injected failure: the first write after it fails and adds
    // nothing, and the second succeeds.
    pasteboard.failNextWrites(1);
    pasteboard.clearContents();
    EXPECT_FALSE(pasteboard.writeItems({PasteboardItem{{{"a", {}}}}}));
    EXPECT_EQ(pasteboard.itemCount(), 0u);
    EXPECT_TRUE(pasteboard.writeItems({PasteboardItem{{{"a", {}}}}}));
}

TEST_F(SimPasteboardTest, CountsUseOffTheMainThread) {
    pasteboard.changeCount();
    EXPECT_EQ(pasteboard.offMainThreadAccesses(), 0u);
    std::thread other([&] { pasteboard.itemCount(); });
    // Joining first ensures the other thread's access has been counted before the counter is read.
    other.join();
    EXPECT_EQ(pasteboard.offMainThreadAccesses(), 1u);
}
