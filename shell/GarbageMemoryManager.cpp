#include "shell/GarbageMemoryManager.h"

#include "engine/platform/DeviceInfo.h"

uint64_t GarbageMemoryManager::incrementalBudgetNanoseconds() {
    // The configured slice is already in nanoseconds (3 ms by default);
    // dividing it by 1e6 would leave a 3 ns step that frees nothing.
    return Memory::incrementalTimeSliceNanoseconds();
}

void GarbageMemoryManager::Start() { Memory::setMode(Memory::Mode::Disabled); }

void GarbageMemoryManager::Update() {
    int64_t m = Memory::heapInUse();
    if (m < lastFrameMemory) nextCollectAt = m + kCollectAfterAllocating;  // a collection just freed memory
    if (m > kHighWater)
        Memory::collect();
    else if (m >= nextCollectAt)
        Memory::collectIncremental(incrementalBudgetNanoseconds());
    lastFrameMemory = m;
}
