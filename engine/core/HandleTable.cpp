/*
 * Hands out and retires the slots behind handles, and registers each table in the directory under
 * its id. A handle resolves only while its generation equals its slot's.
 */
#include "engine/core/HandleTable.h"

namespace engine {

std::vector<HandleTable*>* HandleTable::directory_ = nullptr;

HandleTable::HandleTable() {
    // Id 0 is no table; ids are never reused, so a stale engine's handles stay null.
    if (!directory_) directory_ = new std::vector<HandleTable*>{nullptr};
    id_ = uint32_t(directory_->size());
    directory_->push_back(this);
}

// The entry is nulled, not erased, so other tables keep their positions.
HandleTable::~HandleTable() { (*directory_)[id_] = nullptr; }

Handle HandleTable::add(Object* o) {
    uint32_t idx;
    if (!free_.empty()) {
        idx = free_.back();
        free_.pop_back();
    } else {
        idx = uint32_t(slots_.size());
        slots_.push_back({});
    }
    slots_[idx].ptr = o;
    ++live_;
    return {idx, slots_[idx].generation, id_};
}

void HandleTable::remove(Handle h) {
    if (h.table != id_ || h.index >= slots_.size()) return;
    Slot& s = slots_[h.index];
    // A second remove of the same handle stops here, so a slot is not put on the free list twice.
    if (s.generation != h.generation) return;
    s.ptr = nullptr;
    ++s.generation;
    free_.push_back(h.index);
    --live_;
}

void HandleTable::retarget(Handle h, Object* o) {
    if (h.table == id_ && resolve(h)) slots_[h.index].ptr = o;
}

}  // namespace engine
