/*
 * Implements scene objects: layer and active changes, adding components and looking them up by
 * type. Lookups over a subtree go through collect, which may skip the search, and walk, which
 * recurses through the Transform children. Changes on live objects are passed on to the engine's
 * internals, while templates only store them. Components belong to the object's list, so the
 * pointers handed out are borrowed.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineInternals.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

// Defined here because the header only forward-declares Component, and destroying the unique_ptr
// list needs the complete type.
SceneObject::SceneObject() = default;
SceneObject::~SceneObject() = default;

Event<SceneObject&>& SceneObject::onLayerChanged() {
    // One event shared by all objects, never deleted, so it stays usable while other statics are
    // destroyed at exit.
    static auto* e = new Event<SceneObject&>();
    return *e;
}

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::warningf("{}: layer {} is outside 0..31; kept {}", path(), layer, layer_);
        return;
    }
    // Setting the same layer again raises no event.
    if (layer == layer_) return;
    layer_ = layer;
    onLayerChanged().raise(*this);
}

void SceneObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (isTemplate_) return;
    engine().internals().refreshActive(this);
}

// Tests the type alone, so GetComponents and ForEachComponent also yield components pending
// destruction, which GetComponent skips.
bool SceneObject::matches(const Component& c, const TypeInfo& t) { return c.type().isA(t); }

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::errorf("{}: cannot add {}: not a component type that can be made", path(), type.name);
        return nullptr;
    }
    // An object has one Transform; asking for another returns the existing one.
    if (&type == &typeOf<Transform>() && transform_) return transform_;
    std::unique_ptr<Component> c = type.create();
    c->attachTo(this);
    c->type_ = &type;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // A template's component is neither registered nor awoken.
    if (isTemplate_) return raw;
    auto& in = engine().internals();
    in.registerComponent(raw);
    if (activeInHierarchy_) {
        raw->awoken_ = true;
        raw->Awake();
        // Awake may have disabled the component, deactivated the object or asked for destruction,
        // so all three are checked again.
        if (raw->enabled_ && activeInHierarchy_ && !raw->pendingDestroy_) in.enableComponent(raw);
    }
    return raw;
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->pendingDestroy_ && c->type().isA(type)) return c.get();
    return nullptr;
}

void SceneObject::collect(const TypeInfo& t, bool includeInactive, void* ctx, Visit visit) const {
    // Every component of a live object is in the engine's type index (the
    // Transform each object is born with aside): when the index holds none
    // of the type, the walk would find none either. Most lookups of a
    // frame ask for what the level does not have.
    if (!isTemplate_ && !typeOf<Transform>().isA(t) && !engine().internals().hasLive(t)) return;
    walk(t, includeInactive, ctx, visit);
}

bool SceneObject::walk(const TypeInfo& t, bool includeInactive, void* ctx, Visit visit) const {
    // True means carry on: an inactive branch is skipped, but its siblings are still visited.
    // Templates are never active, so they are exempt.
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return true;
    // visit must not add components to this object, since that could reallocate the list under the
    // loop.
    for (auto& c : components_)
        if (!c->pendingDestroy_ && c->type().isA(t) && !visit(ctx, c.get())) return false;
    for (Transform* ch : transform_->children())
        if (!ch->gameObject().walk(t, includeInactive, ctx, visit)) return false;
    return true;
}

Component* SceneObject::GetComponentInChildren(const TypeInfo& type, bool includeInactive) const {
    Component* found = nullptr;
    collect(type, includeInactive, &found, [](void* out, Component* c) {
        *static_cast<Component**>(out) = c;
        return false;  // the first in hierarchy order
    });
    return found;
}

Component* SceneObject::GetComponentInParent(const TypeInfo& type) const {
    // Starts with this object itself and ignores the active flags.
    for (Transform* t = transform_; t; t = t->parent())
        if (Component* c = t->gameObject().GetComponent(type)) return c;
    return nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    Transform* t = transform_->Find(path);
    return t ? &t->gameObject() : nullptr;
}

std::string SceneObject::path() const {
    std::string p = name_;
    // Ancestors are prepended going up: Crosshair under Arm under Player gives
    // "Player/Arm/Crosshair".
    for (Transform* t = transform_ ? transform_->parent() : nullptr; t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

}  // namespace engine
