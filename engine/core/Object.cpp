/*
 * Ties an object to one slot of a handle table, from bind until unbind or the destructor gives it
 * back.
 */
#include "engine/core/Object.h"

#include "engine/core/HandleTable.h"

#include <utility>

namespace engine {

Object::~Object() { unbind(); }

void Object::bind(HandleTable& table) {
    unbind();
    handle_ = table.add(this);
}

void Object::unbind() {
    if (!handle_) return;
    // Found by id, as the table may be gone before the object.
    if (HandleTable* t = HandleTable::find(handle_.table)) t->remove(handle_);
    handle_ = {};
}

void Object::swapHandles(Object& a, Object& b) {
    if (a.handle_ && b.handle_ && a.handle_.table != b.handle_.table) return;  // two engines: never
    // Both slots are retargeted before the swap, while each object still has its old handle.
    if (HandleTable* t = HandleTable::find(a.handle_.table)) t->retarget(a.handle_, &b);
    if (HandleTable* t = HandleTable::find(b.handle_.table)) t->retarget(b.handle_, &a);
    std::swap(a.handle_, b.handle_);
}

Object* Object::resolve(Handle h) { return HandleTable::lookup(h); }

}  // namespace engine
