#pragma once
// The slots that handles name: one table per engine, so two engines in one
// process never resolve each other's objects. A handle carries its table's
// id; the directory of tables by id is the one process-wide piece, and it
// holds no objects: a table leaves it when its engine goes, and every
// handle of that engine then reads as null.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class HandleTable {
public:
    HandleTable();
    ~HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    uint32_t id() const { return id_; }
    // A fresh handle for o (a slot freed earlier is reused, one generation on).
    Handle add(Object* o);
    void remove(Handle h);
    // Points a live handle at another object (a template rebuilt behind the
    // handles its users hold); a stale or foreign handle is left alone.
    void retarget(Handle h, Object* o);
    Object* resolve(Handle h) const {
        if (h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.ptr : nullptr;
    }
    size_t live() const { return live_; }

    // The table a handle came from, or null once its engine is gone.
    static HandleTable* find(uint32_t id) { return directory_ && id < directory_->size() ? (*directory_)[id] : nullptr; }
    // The object a handle names, or null (Object::resolve; inline for Ref).
    static Object* lookup(Handle h) {
        if (!h.index) return nullptr;
        const HandleTable* t = find(h.table);
        return t ? t->resolve(h) : nullptr;
    }

private:
    struct Slot {
        Object* ptr = nullptr;
        uint32_t generation = 1;
    };
    // Made by the first table; a plain pointer so that it needs no
    // initialisation order among the libraries' statics.
    static std::vector<HandleTable*>* directory_;

    uint32_t id_ = 0;
    std::vector<Slot> slots_{Slot{}};  // slot 0 is never used: index 0 is null
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

}  // namespace engine
