/*
 * Gives each live object a slot in one table and resolves handles against it. Construction reuses
 * a freed slot or appends one, and destruction raises the slot's generation so that older handles
 * stop matching.
 */
#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {
struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
// Slot 0 is never used, so a zero handle is null.
struct Table {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> free;
    size_t live = 0;
};
Table& table() {
    static Table* t = new Table();  // outlives every static Object
    return *t;
}
}  // namespace

Object::Object() {
    Table& t = table();
    uint32_t idx;
    if (!t.free.empty()) {
        idx = t.free.back();
        t.free.pop_back();
    } else {
        idx = uint32_t(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[idx].ptr = this;
    handle_ = {idx, t.slots[idx].generation};
    ++t.live;
}

Object::~Object() {
    Table& t = table();
    Slot& s = t.slots[handle_.index];
    s.ptr = nullptr;
    // With handle {5, 1}, slot 5 moves to generation 2 here, so resolve() gives null for the old
    // handle even after a new object takes the slot.
    ++s.generation;
    t.free.push_back(handle_.index);
    --t.live;
}

Object* Object::resolve(Handle h) {
    if (!h.index) return nullptr;
    Table& t = table();
    if (h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.ptr : nullptr;
}

size_t Object::liveCount() { return table().live; }

}  // namespace engine
