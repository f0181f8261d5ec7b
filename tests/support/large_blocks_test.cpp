#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "large_blocks.h"

namespace {

// Live blocks never overlap, each holds its whole size in units and can be
// read a little past it, a fresh one is zero; a vector in large blocks keeps
// its elements as it grows.
TEST(LargeBlocks, BlocksHoldTheirWholeSizeApartAndFreshOnesAreZero) {
    const size_t sizes[] = {1, LARGE_UNIT, LARGE_UNIT + 1, 3 * LARGE_UNIT, 3u << 20};
    std::vector<std::pair<uint8_t*, size_t>> live;
    for (int round = 0; round < 2; round++) {
        for (size_t i = 0; i < std::size(sizes); i++) {
            size_t whole = (sizes[i] + LARGE_UNIT - 1) / LARGE_UNIT * LARGE_UNIT;
            bool fresh;
            uint8_t* b = large_take(sizes[i], &fresh);
            ASSERT_NE(b, nullptr);
            if (fresh) {
                EXPECT_TRUE(std::all_of(b, b + whole, [](uint8_t x) { return x == 0; })) << sizes[i];
            }
            std::fill_n(b, whole, static_cast<uint8_t>(0x40 + live.size()));
            // The slack behind the block can be read (scanners look a few
            // words past a page's end); what it holds is not the block's.
            volatile uint8_t behind = 0;
            for (size_t k = 0; k < LARGE_SLACK; k++) behind = behind | b[whole + k];
            (void)behind;
            live.push_back({b, whole});
        }
        for (size_t k = 0; k < live.size(); k++) {
            auto [b, whole] = live[k];
            EXPECT_TRUE(std::all_of(b, b + whole, [k](uint8_t x) { return x == 0x40 + k; })) << "block " << k;
        }
        if (round == 0) {  // given back, then taken again by the second round
            for (size_t i = 0; i < std::size(sizes); i++) large_give(live[i].first, sizes[i]);
            live.clear();
        }
    }
    for (size_t i = 0; i < live.size(); i++) large_give(live[i].first, sizes[i % std::size(sizes)]);

    std::vector<uint32_t, LargeAllocator<uint32_t>> v;
    for (uint32_t n = 0; n < 100000; n++) v.push_back(n * 7);
    for (uint32_t n = 0; n < 100000; n += 997) EXPECT_EQ(v[n], n * 7);
}

}  // namespace
