#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/FramePool.h"

using namespace engine;

// Blocks live at once never share bytes, whatever mix of sizes comes and
// goes (freed ones are handed out again), and each keeps what was written.
TEST(FramePoolTest, LiveBlocksKeepTheirBytesThroughReuse) {
    struct Block {
        unsigned char* p;
        size_t n;
        unsigned char mark;
    };
    std::vector<Block> live;
    const size_t sizes[] = {1, 24, 64, 65, 200, 2048, 2049, 5000};
    unsigned char mark = 0;
    for (int round = 0; round < 4; ++round) {
        for (size_t n : sizes)
            for (int k = 0; k < 3; ++k) {
                auto* p = static_cast<unsigned char*>(FramePool::allocate(n));
                std::memset(p, ++mark, n);
                live.push_back({p, n, mark});
            }
        for (const Block& b : live)
            for (size_t i = 0; i < b.n; ++i) ASSERT_EQ(b.p[i], b.mark) << b.n << " bytes, round " << round;
        // Free every other one: the next round takes those slots again.
        std::vector<Block> kept;
        for (size_t i = 0; i < live.size(); ++i) {
            if (i % 2) FramePool::release(live[i].p, live[i].n);
            else kept.push_back(live[i]);
        }
        live = kept;
    }
    for (const Block& b : live) FramePool::release(b.p, b.n);
}
