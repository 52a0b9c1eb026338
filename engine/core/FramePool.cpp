/*
 * Serves small blocks from free lists and passes larger ones to the heap. Both allocate and
 * release find the list from the byte count, so release must be given the size that was asked for.
 */
#include "engine/core/FramePool.h"

#include <new>

namespace engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 64;    // bytes per size step
constexpr std::size_t kClasses = 32;  // pooled up to 2 KB; larger blocks go to the heap

struct FreeBlock {
    FreeBlock* next;
};
thread_local FreeBlock* t_free[kClasses] = {};

// 0 for blocks the heap serves directly.
std::size_t classOf(std::size_t bytes) {
    // Rounds up: 100 bytes gives class 2, a 128-byte block; 2048 gives 32, and 2049 gives 33,
    // which goes to the heap.
    std::size_t c = (bytes + kGrain - 1) / kGrain;
    return kPooled && c <= kClasses ? (c == 0 ? 1 : c) : 0;
}

}  // namespace

void* FramePool::allocate(std::size_t bytes) {
    std::size_t c = classOf(bytes);
    if (c == 0) return ::operator new(bytes);
    FreeBlock*& head = t_free[c - 1];
    if (FreeBlock* b = head) {
        head = b->next;
        return b;
    }
    // Allocates the full class size, so the block can later serve any request of its class.
    return ::operator new(c* kGrain);
}

void FramePool::release(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    std::size_t c = classOf(bytes);
    if (c == 0) return ::operator delete(p);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = t_free[c - 1];
    t_free[c - 1] = b;
}

}  // namespace engine
