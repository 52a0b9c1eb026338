#pragma once
#include <cstdint>
#include <string>

namespace engine {

// A generation-checked handle: slot index + generation; zero means none.
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const Handle&) const = default;
    auto operator<=>(const Handle&) const = default;
};

// Base of everything a Ref can point at (scene objects and components).
// Each live Object owns one slot of the process-wide handle table.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }
    // Destroy() was called; the object goes away at the end of the frame.
    bool isPendingDestroy() const { return pendingDestroy_; }

    // Resolves a handle; null when the slot was freed or reused.
    static Object* resolve(Handle h);
    static size_t liveCount();

protected:
    friend class Engine;
    bool pendingDestroy_ = false;

private:
    Handle handle_;
};

}  // namespace engine
