#pragma once
// Small blocks by size class, kept on free lists of their thread once
// freed: routine frames and the routine table's nodes come from here, so
// starting and ending a routine each frame allocates nothing once warm.
// What a list holds stays for the process (bounded by the most blocks of a
// class ever live at once). Under AddressSanitizer blocks come straight
// from the heap, so a use after free is still caught.
#include <cstddef>

namespace engine {

class FramePool {
public:
    static void* allocate(std::size_t bytes);
    static void release(void* p, std::size_t bytes) noexcept;

    // For standard containers (the routine table).
    template <class T>
    struct Allocator {
        using value_type = T;
        Allocator() = default;
        template <class U>
        Allocator(const Allocator<U>&) noexcept {}
        // T is a pointer for a table's bucket array: its size is what is meant.
        T* allocate(std::size_t n) {
            return static_cast<T*>(FramePool::allocate(n * sizeof(T)));  // NOLINT(bugprone-sizeof-expression)
        }
        void deallocate(T* p, std::size_t n) noexcept {
            FramePool::release(p, n * sizeof(T));  // NOLINT(bugprone-sizeof-expression)
        }
        template <class U>
        bool operator==(const Allocator<U>&) const noexcept {
            return true;
        }
    };
};

}  // namespace engine
