#pragma once
#include <cstdint>
#include <string>

namespace engine {

class HandleTable;

// A generation-checked handle: the engine's table, slot index and
// generation; index zero means none.
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    uint32_t table = 0;  // HandleTable::id() of the engine that made the object
    explicit operator bool() const { return index != 0; }
    bool operator==(const Handle&) const = default;
    auto operator<=>(const Handle&) const = default;
};

// Base of everything a Ref can point at (scene objects and components).
// Each live Object owns one slot of its engine's handle table, taken when
// the engine adopts it (a component made outside every engine has none).
class Object {
public:
    Object() = default;
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }
    // Destroy() was called; the object goes away at the end of the frame.
    bool isPendingDestroy() const { return pendingDestroy_; }

    // Resolves a handle; null when the slot was freed or reused, or its
    // engine is gone.
    static Object* resolve(Handle h);

protected:
    friend class Engine;
    friend class SceneObject;
    friend class Component;
    bool pendingDestroy_ = false;
    void bind(HandleTable& table);  // takes a slot of the table
    void unbind();
    // Each takes the other's slot: what referred to one now reaches the other.
    static void swapHandles(Object& a, Object& b);

private:
    Handle handle_;
};

}  // namespace engine
