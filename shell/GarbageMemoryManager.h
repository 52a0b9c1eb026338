#pragma once
// Takes heap housekeeping out of the platform's hands: automatic collection
// off, then per frame a full collection above the high-water mark, or one
// bounded incremental step once the heap has grown by 8 MiB since the last
// collection freed memory.
#include <cstdint>

#include "engine/Prelude.h"

class GarbageMemoryManager : public Component {
public:
    static void reflect(Reflector<GarbageMemoryManager>&) {}

    static constexpr int64_t kCollectAfterAllocating = 8388608;  // 8 MiB of growth per incremental step
    static constexpr int64_t kHighWater = 134217728;             // 128 MiB: above it, a full collection

    // Time budget of one incremental step, in nanoseconds.
    static uint64_t incrementalBudgetNanoseconds();

    void Start() override;
    void Update() override;

private:
    int64_t lastFrameMemory = 0;  // heap bytes in use in the previous frame
    int64_t nextCollectAt = 0;    // heap size that asks for the next incremental step
};
