/*
 * Runs the memory manager frame by frame against an overridden heap size and reads from the
 * collection counters what it asked for. Up to the high-water mark it takes an incremental step
 * once the heap reaches a threshold, which a drop sets to 8 MiB above the new size; above the mark
 * it collects in full. Heap override and collector mode are static state, so tear-down resets
 * both.
 */
#include "engine/platform/DeviceInfo.h"
#include "shell/GarbageMemoryManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Memory;
using testing_support::EngineFixture;

constexpr long long MiB = 1024 * 1024;

class GarbageMemoryManagerTest : public EngineFixture {
protected:
    void TearDown() override {
        Memory::setHeapOverride(-1);
        Memory::setMode(Memory::Mode::Enabled);
        EngineFixture::TearDown();
    }
    // One frame at heap size m; which collection it asked for.
    enum Asked { None, Incremental, Full };
    Asked frameAt(long long m) {
        Memory::setHeapOverride(m);
        // Taken before the frame, so the differences below belong to this frame alone.
        int full = Memory::collectCount(), inc = Memory::incrementalCount();
        frames(1);
        int df = Memory::collectCount() - full, di = Memory::incrementalCount() - inc;
        EXPECT_LE(df + di, 1) << "at most one collection a frame, heap " << m;
        return df ? Full : di ? Incremental : None;
    }
};

TEST_F(GarbageMemoryManagerTest, SwitchesTheAutomaticCollectorOffAtStart) {
    make("Memory")->AddComponent<GarbageMemoryManager>();
    Memory::setHeapOverride(10 * MiB);
    frames(1);
    EXPECT_EQ(Memory::mode(), Memory::Mode::Disabled);
}

TEST_F(GarbageMemoryManagerTest, FollowsTheHeapFrameByFrame) {
    make("Memory")->AddComponent<GarbageMemoryManager>();
    struct Row {
        long long heap;
        Asked asked;
        const char* why;
    };
    // The rows are one sequence, not separate cases: a single manager carries its threshold from
    // row to row. The fall from 110 to 90 MiB sets it to 90 + 8 = 98, so 97 does nothing and 98
    // steps. Reordering rows changes the expected results.
    const Row rows[] = {
        {100 * MiB, Incremental, "first frames: nextCollectAt is 0"},
        {110 * MiB, Incremental, "still no drop seen"},
        {90 * MiB, None, "a drop: next step at 98 MiB"},
        {97 * MiB, None, "below 98 MiB"},
        {98 * MiB, Incremental, "reached 98 MiB"},
        {134217728, Incremental, "exactly the high-water mark is not above it"},
        {134217729, Full, "one byte above: full collection"},
        {200 * MiB, Full, "every frame while above"},
        {150 * MiB, Full, "a drop that stays above still collects in full"},
        {60 * MiB, None, "a drop: next step at 68 MiB"},
        {67 * MiB, None, "below 68 MiB"},
        {68 * MiB, Incremental, "reached 68 MiB"},
    };
    for (const Row& r : rows) EXPECT_EQ(frameAt(r.heap), r.asked) << r.why << " (heap " << r.heap << ")";
}

TEST_F(GarbageMemoryManagerTest, AnIncrementalStepGetsTheWholeConfiguredSlice) {
    EXPECT_EQ(GarbageMemoryManager::incrementalBudgetNanoseconds(), Memory::incrementalTimeSliceNanoseconds());
    // The rows above are worked out with these two numbers and have to be recalculated if either
    // changes.
    EXPECT_EQ(GarbageMemoryManager::kCollectAfterAllocating, 8 * MiB);
    EXPECT_EQ(GarbageMemoryManager::kHighWater, 128 * MiB);
}

}  // namespace
