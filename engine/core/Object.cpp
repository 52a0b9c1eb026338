#include "engine/core/Object.h"

#include "engine/core/HandleTable.h"

namespace engine {

Object::~Object() { unbind(); }

void Object::bind(HandleTable& table) {
    unbind();
    handle_ = table.add(this);
}

void Object::unbind() {
    if (!handle_) return;
    if (HandleTable* t = HandleTable::find(handle_.table)) t->remove(handle_);
    handle_ = {};
}

Object* Object::resolve(Handle h) {
    if (!h.index) return nullptr;
    const HandleTable* t = HandleTable::find(h.table);
    return t ? t->resolve(h) : nullptr;
}

}  // namespace engine
