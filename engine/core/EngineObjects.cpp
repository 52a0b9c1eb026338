/*
 * Builds, copies, moves, activates and frees the object tree. New and cloned trees start outside
 * any scene; attach links them in, and refreshActive then derives the active state and runs the
 * wake and enable callbacks, so the two run in that order. Destroy only marks and queues handles,
 * and processDestroys later runs the callbacks and frees the memory. Components are tracked in
 * index-addressed lists where a removed entry becomes a null hole until no update sweep is
 * running. The find methods read those same lists, so they must skip holes and entries awaiting
 * destruction.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Contract.h"
#include "engine/core/EngineInternals.h"
#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- objects

SceneObject* Engine::Internals::newObject(const std::string& name, bool isTemplate) {
    auto o = std::unique_ptr<SceneObject>(new SceneObject());
    o->engine_ = &engine;
    o->bind(engine.handles());
    o->name_ = name;
    o->isTemplate_ = isTemplate;
    SceneObject* raw = o.get();
    // Remembers the position in objects, so freeObject can remove this entry without searching.
    raw->storeIndex_ = uint32_t(objects.size());
    objects.push_back(std::move(o));
    // The Transform takes slot 0 of components_, which cloneTree relies on when it starts copying
    // at slot 1. It is marked awoken here, so refreshActive skips its Awake, and it never goes
    // through registerComponent, so type lookups do not see it.
    auto t = std::make_unique<Transform>();
    t->attachTo(raw);
    t->type_ = &typeOf<Transform>();
    t->awoken_ = true;
    raw->transform_ = t.get();
    raw->components_.push_back(std::move(t));
    return raw;
}

// Each slot number stored on the component is its index in the matching list, which lets
// unregisterComponent clear the entry without a search. A component added during an update sweep
// goes past the count that updateAll took at its start, so it waits for the next sweep.
void Engine::Internals::registerComponent(Component* c) {
    ++structureEpoch;
    c->order_ = uint32_t(components.size());
    components.push_back(c);
    // The order of these flags must match the ComponentStep values, because updateAll indexes
    // stepLists by the enum.
    const bool has[3] = {c->type_->hasFixedUpdate, c->type_->hasUpdate, c->type_->hasLateUpdate};
    for (int k = 0; k < 3; ++k)
        if (has[k]) {
            c->stepSlot_[k] = uint32_t(stepLists[k].size());
            stepLists[k].push_back(c);
        }
    auto& list = byType[c->type_];
    if (!list) {
        list = std::make_unique<std::vector<Component*>>();
        // Cached lookups for base types were built without this new exact type, so they are
        // dropped and rebuilt on demand.
        derivedLists.clear();
    }
    c->typeSlot_ = uint32_t(list->size());
    list->push_back(c);
}

// Entries are nulled, not erased, so a sweep in progress keeps its index and the other components'
// slots stay right. The equality tests make the call harmless for components that were never
// registered, such as a Transform or a template's components, whose slot numbers may belong to
// someone else.
void Engine::Internals::unregisterComponent(Component* c) {
    ++structureEpoch;
    if (c->order_ < components.size() && components[c->order_] == c) {
        components[c->order_] = nullptr;
        compactComponents = true;
    }
    for (auto k = 0; k < 3; ++k) {
        auto& l = stepLists[k];
        if (c->stepSlot_[k] < l.size() && l[c->stepSlot_[k]] == c) l[c->stepSlot_[k]] = nullptr;
    }
    if (auto it = byType.find(c->type_); it != byType.end()) {
        auto& l = *it->second;
        if (c->typeSlot_ < l.size() && l[c->typeSlot_] == c) l[c->typeSlot_] = nullptr;
    }
}

// The flag is set before OnEnable, so a nested call cannot enable twice. A component switched off
// and on again before its Start is filed twice; runStarts runs the first entry and drops the
// second because started_ is then set.
void Engine::Internals::enableComponent(Component* c) {
    if (c->enabledCalled_) return;
    c->enabledCalled_ = true;
    c->OnEnable();
    if (!c->started_) pendingStart.push_back(c->handle());
}

// Routines are stopped before OnDisable runs. Pending invokes survive a disable; only destruction
// cancels them.
void Engine::Internals::disableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    stopAll(c);
    c->OnDisable();
}

void Engine::Internals::refreshActive(SceneObject* root) {
    // Pre-order walk; each object's state follows its parent's.
    std::vector<SceneObject*> order;
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        auto& ch = o->transform_->children_;
        // Children are pushed last to first, so they pop, and wake, in sibling order.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (SceneObject* o : order) {
        Transform* p = o->transform_->parent_;
        // A root counts as having an active parent only when it is in a scene, which keeps
        // detached trees asleep.
        bool parentActive = p ? p->gameObject().activeInHierarchy_ : (o->scene_ != nullptr);
        bool now = o->activeSelf_ && parentActive && !o->isTemplate_;
        if (now == o->activeInHierarchy_) continue;
        // Set before the callbacks, so they and the children later in the walk read the new state.
        o->activeInHierarchy_ = now;
        ++structureEpoch;
        if (now) {
            // Indexed with the size read afresh each turn, since a callback may add components to
            // this object.
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                if (!o->activeInHierarchy_) break;  // a callback switched it off again
                if (c->pendingDestroy_) continue;
                if (!c->awoken_) {
                    c->awoken_ = true;
                    c->Awake();
                }
                if (c->enabled_ && o->activeInHierarchy_) enableComponent(c);
            }
        } else {
            for (size_t i = 0; i < o->components_.size(); ++i) disableComponent(o->components_[i].get());
        }
    }
}

// Leaves activation alone, so callers follow with refreshActive when it may change. The object
// goes to the end of its new sibling or root list, and with neither parent nor scene it ends up
// detached. The parent must lie outside the object's own subtree, or the walk below would never
// end.
void Engine::Internals::attach(SceneObject* o, Transform* parent, Scene* scene) {
    Transform* t = o->transform_;
    if (t->parent_) {
        auto& v = t->parent_->children_;
        v.erase(std::find(v.begin(), v.end(), t));
    } else if (o->scene_) {
        auto& r = o->scene_->roots_;
        r.erase(std::remove(r.begin(), r.end(), o), r.end());
    }
    t->parent_ = parent;
    Transform::noteReparent();
    ++structureEpoch;
    if (parent) parent->children_.push_back(t);
    else if (scene) scene->roots_.push_back(o);
    // The whole subtree belongs to the new scene.
    std::vector<Transform*> stack{t};
    while (!stack.empty()) {
        Transform* x = stack.back();
        stack.pop_back();
        x->gameObject().scene_ = scene;
        for (Transform* c : x->children_) stack.push_back(c);
    }
    t->markDirty();
}

// Only roots are listed in a scene, so a child needs nothing here.
void Engine::Internals::detachFromScene(SceneObject* o) {
    if (!o->transform_->parent_ && o->scene_) {
        auto& r = o->scene_->roots_;
        r.erase(std::remove(r.begin(), r.end(), o), r.end());
    }
}

SceneObject* Engine::Internals::cloneTree(const SceneObject& src, bool asTemplate) {
    // Source handle (index << 32 | generation) to its copy's: filled during
    // the copy, sorted once, then searched (no allocation per entry).
    std::vector<std::pair<uint64_t, Handle>> remap;
    // Index 5 with generation 2 gives 5 * 2^32 + 2 = 21474836482, so a reused index with another
    // generation has a different key.
    auto key = [](Handle h) { return uint64_t(h.index) << 32 | h.generation; };
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::function<SceneObject*(const SceneObject&, Transform*)> copy = [&](const SceneObject& s, Transform* parent) {
        SceneObject* o = newObject(s.name_, asTemplate);
        o->tag_ = s.tag_;
        o->layer_ = s.layer_;
        o->activeSelf_ = s.activeSelf_;
        Transform* t = o->transform_;
        t->localPosition_ = s.transform_->localPosition_;
        t->localRotation_ = s.transform_->localRotation_;
        t->localScale_ = s.transform_->localScale_;
        remap.emplace_back(key(s.handle()), o->handle());
        remap.emplace_back(key(s.transform_->handle()), t->handle());
        // Linked directly instead of through attach: scene and activation are settled once for the
        // whole tree when its root is attached.
        if (parent) {
            t->parent_ = parent;
            parent->children_.push_back(t);
        }
        t->markDirty();
        for (size_t i = 1; i < s.components_.size(); ++i) {
            const Component* sc = s.components_[i].get();
            if (sc->pendingDestroy_ || !sc->type_->create) continue;
            std::unique_ptr<Component> c = sc->type_->create();
            c->attachTo(o);
            c->type_ = sc->type_;
            c->enabled_ = sc->enabled_;
            remap.emplace_back(key(sc->handle()), c->handle());
            pairs.emplace_back(sc, c.get());
            o->components_.push_back(std::move(c));
        }
        for (Transform* ch : s.transform_->children_)
            if (!ch->gameObject().pendingDestroy_) copy(ch->gameObject(), t);
        return o;
    };
    // The whole tree is copied before any field, because a field may refer to an object or
    // component further down that has no copy yet.
    SceneObject* root = copy(src, nullptr);
    // Keys are unique: every source object and component is copied once.
    std::sort(remap.begin(), remap.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    CloneContext ctx;
    // Handles inside the copied tree are redirected to the copies; one pointing outside it is
    // returned unchanged, so the copy shares that target with the source.
    ctx.remap = [&remap, &key](Handle h) {
        uint64_t k = key(h);
        auto it = std::lower_bound(remap.begin(), remap.end(), k, [](const auto& e, uint64_t v) { return e.first < v; });
        return it != remap.end() && it->first == k ? it->second : h;
    };
    for (auto& [s, d] : pairs) {
        // Walks from the exact type up through its bases, as each TypeInfo holds its own list of
        // fields.
        for (const TypeInfo* t = d->type_; t; t = t->base) {
            if (t->fields.empty()) continue;
            void* dp = t->fromComponent(d);
            const void* sp = t->fromComponent(const_cast<Component*>(s));
            for (auto& f : t->fields) f.copy(dp, sp, ctx);
        }
        // Template components stay out of the lists, so they are neither updated nor found by
        // type.
        if (!asTemplate) registerComponent(d);
    }
    return root;
}

SceneObject* Engine::CreateObject(const std::string& name, Transform* parent) {
    SceneObject* o = in_->newObject(name, false);
    in_->attach(o, parent, parent ? parent->gameObject().scene() : active_.get());
    in_->refreshActive(o);
    return o;
}

// The copy is a live object even when the original is a template. pos and rot come as a pair: rot
// is dereferenced whenever pos is given.
SceneObject* Engine::Internals::instantiate(const SceneObject& original, Transform* parent, const Vec3* pos, const Quat* rot) {
    if (!KB_CONTRACT(&original.engine() == &engine && (!parent || &parent->engine() == &engine),
                     "Instantiate {}: the original or the parent is of another engine", original.path()))
        return nullptr;
    SceneObject* o = cloneTree(original, false);
    attach(o, parent, parent ? parent->gameObject().scene() : engine.active_.get());
    // The pose is set before Awake, so copies wake where they stand.
    if (pos) o->transform_->setPositionAndRotation(*pos, *rot);
    refreshActive(o);
    return o;
}

SceneObject* Engine::Instantiate(const SceneObject& original, Transform* parent) {
    return in_->instantiate(original, parent, nullptr, nullptr);
}

SceneObject* Engine::Instantiate(const SceneObject& original, const Vec3& pos, const Quat& rot, Transform* parent) {
    return in_->instantiate(original, parent, &pos, &rot);
}

// Nothing is freed here, so pointers held by the running frame stay usable until processDestroys.
void Engine::Destroy(Object* o, float delay) {
    if (!o) return;
    if (!KB_CONTRACT(o->handle().table == handles_.id(), "Destroy: the object is not of this engine")) return;
    if (delay > 0) {
        // The timer keeps a handle because the object may be gone when it fires; resolve then
        // yields null and the call returns at once. The delay runs on game time: 2 seconds at a
        // time scale of 0.5 take 4 unscaled seconds.
        Handle h = o->handle();
        After(delay, [this, h] { Destroy(Object::resolve(h)); }, false);
        return;
    }
    if (auto* c = dynamic_cast<Component*>(o)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::warningf("{}: a Transform cannot be destroyed; destroy its object", c->path());
            return;
        }
        if (c->pendingDestroy_) return;
        c->pendingDestroy_ = true;
        in_->pendingDestroy.push_back(c->handle());
        return;
    }
    auto* so = dynamic_cast<SceneObject*>(o);
    if (!so || so->pendingDestroy_) return;
    // The whole subtree is marked so that lookups skip it at once, but only the top is queued,
    // since destroyNow takes the descendants along. A child queued on its own earlier is handled
    // first, and one whose parent went first no longer resolves.
    std::vector<Transform*> stack{so->transform_};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject().pendingDestroy_ = true;
        for (Transform* c : t->children_) stack.push_back(c);
    }
    in_->pendingDestroy.push_back(so->handle());
}

void Engine::Internals::destroyComponentNow(Component* c) {
    disableComponent(c);
    // Disabling leaves invokes pending, so they are cancelled separately.
    cancelInvokes(c, {}, true);
    if (c->awoken_) c->OnDestroy();
    SceneObject* o = c->owner_;
    // Must precede the erase below, which deletes the component while the lists would still point
    // to it.
    unregisterComponent(c);
    auto& v = o->components_;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i].get() == c) {
            v.erase(v.begin() + long(i));
            break;
        }
    }
}

void Engine::Internals::destroyNow(SceneObject* o) {
    // Callbacks first, for the whole subtree, while every object still exists.
    std::vector<SceneObject*> order;
    std::vector<SceneObject*> stack{o};
    while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        x->pendingDestroy_ = true;
        order.push_back(x);
        for (Transform* c : x->transform_->children_) stack.push_back(&c->gameObject());
    }
    for (SceneObject* x : order) {
        // Objects that were inactive have already had their OnDisable, so only active ones are
        // disabled here.
        bool wasActive = x->activeInHierarchy_;
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Component* c = x->components_[i].get();
            if (wasActive) disableComponent(c);
            // Also ends routines that OnDisable has just started, which disableComponent no longer
            // catches.
            stopAll(c);
            cancelInvokes(c, {}, true);
        }
        x->activeInHierarchy_ = false;
    }
    ++structureEpoch;
    // OnDestroy starts only after the whole subtree is disabled, and reaches only components that
    // have woken.
    for (SceneObject* x : order)
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Component* c = x->components_[i].get();
            if (c->awoken_ && !x->isTemplate_) c->OnDestroy();
        }
    freeObject(o);
}

// Runs no callbacks; destroyNow does that first. The subtree is unlinked from its parent or scene,
// then every component leaves the lists before the first object is deleted.
void Engine::Internals::freeObject(SceneObject* o) {
    ++structureEpoch;
    Transform* t = o->transform_;
    if (t->parent_) {
        auto& v = t->parent_->children_;
        v.erase(std::find(v.begin(), v.end(), t));
        t->parent_ = nullptr;
    } else {
        detachFromScene(o);
    }
    std::vector<SceneObject*> all;
    std::vector<Transform*> stack{t};
    while (!stack.empty()) {
        Transform* x = stack.back();
        stack.pop_back();
        all.push_back(&x->gameObject());
        for (Transform* c : x->children_) stack.push_back(c);
    }
    for (SceneObject* x : all)
        for (auto& c : x->components_) unregisterComponent(c.get());
    // Prototypes by name forget the freed ones: one pass over the names,
    // not one per freed template object (an engine's teardown frees thousands).
    std::vector<const SceneObject*> freedTemplates;
    for (SceneObject* x : all)
        if (x->isTemplate_) freedTemplates.push_back(x);
    if (!freedTemplates.empty()) {
        std::sort(freedTemplates.begin(), freedTemplates.end());
        for (auto& [name, proto] : templates)
            if (proto && std::binary_search(freedTemplates.begin(), freedTemplates.end(), proto)) proto = nullptr;
    }
    for (SceneObject* x : all) {
        uint32_t i = x->storeIndex_;
        if (i >= objects.size() || objects[i].get() != x) continue;
        std::unique_ptr<SceneObject> owned = std::move(objects[i]);
        // The last object fills the gap, which avoids shifting the rest: freeing index 1 of 5
        // moves the object at 4 to 1 and updates its storeIndex_. The order of objects is
        // therefore not creation order.
        if (i + 1 != objects.size()) {
            objects[i] = std::move(objects.back());
            objects[i]->storeIndex_ = i;
        }
        objects.pop_back();
        owned->components_.clear();  // components before their object
    }
}

void Engine::processDestroys() {
    // OnDestroy may queue more destruction, which the next pass picks up. The limit of 64 passes
    // stops callbacks that keep queueing; what remains waits for the next call.
    int guard = 0;
    while (!in_->pendingDestroy.empty() && guard++ < 64) {
        // Taken out of the queue first, so callbacks can add entries without disturbing this loop.
        auto list = std::move(in_->pendingDestroy);
        in_->pendingDestroy.clear();
        for (Handle h : list) {
            Object* o = Object::resolve(h);
            if (!o) continue;
            if (auto* so = dynamic_cast<SceneObject*>(o)) in_->destroyNow(so);
            else if (auto* c = dynamic_cast<Component*>(o)) in_->destroyComponentNow(c);
        }
    }
    // Erasing would shift entries under a running sweep, so holes stay until none is active.
    // Relative order is kept and every slot is renumbered: A, null, C becomes A, C, and C's order_
    // goes from 2 to 1.
    if (in_->compactComponents && in_->updating == 0) {
        std::erase(in_->components, nullptr);
        for (size_t i = 0; i < in_->components.size(); ++i) in_->components[i]->order_ = uint32_t(i);
        for (int k = 0; k < 3; ++k) {
            auto& l = in_->stepLists[k];
            std::erase(l, nullptr);
            for (size_t i = 0; i < l.size(); ++i) l[i]->stepSlot_[k] = uint32_t(i);
        }
        for (auto& [type, l] : in_->byType) {
            std::erase(*l, nullptr);
            for (size_t i = 0; i < l->size(); ++i) (*l)[i]->typeSlot_ = uint32_t(i);
        }
        in_->compactComponents = false;
    }
}

// Persistence applies to the whole tree, so the root is moved even when a child is passed in.
void Engine::DontDestroyOnLoad(SceneObject* o) {
    if (!o) return;
    SceneObject* root = &o->transform_->root()->gameObject();
    if (root->scene_ == persistent_.get()) return;
    in_->attach(root, nullptr, persistent_.get());
}

// Accepts null, as the lists contain holes. includeInactive waives only the active and enabled
// tests, never the pending destruction ones.
bool Engine::Internals::findable(const Component* c, const TypeInfo& t, bool includeInactive) {
    return c && !c->pendingDestroy_ && !c->owner_->pendingDestroy_ && c->type_->isA(t) &&
           (includeInactive || (c->owner_->activeInHierarchy_ && c->enabled_));
}

// An empty result is cached too. The returned reference lasts until a component of a new exact
// type is registered, so callers must not hold it across that.
const std::vector<const std::vector<Component*>*>& Engine::Internals::listsOf(const TypeInfo& t) const {
    auto [it, added] = derivedLists.try_emplace(&t);
    if (added)
        for (auto& [type, list] : byType)
            if (type->isA(t)) it->second.push_back(list.get());
    return it->second;
}

bool Engine::Internals::hasLive(const TypeInfo& t) const {
    for (const auto* list : listsOf(t))
        for (Component* c : *list)
            if (c) return true;
    return false;
}

// The first in creation order, as a walk over every component would find it.
Component* Engine::FindObjectOfType(const TypeInfo& t, bool includeInactive) const {
    Component* best = nullptr;
    for (const auto* list : in_->listsOf(t))
        for (Component* c : *list)
            if (Internals::findable(c, t, includeInactive)) {
                // Each list is in creation order, so its first match is its earliest and the rest
                // can be skipped. If two lists offer order_ 4 and 2, the one with 2 wins.
                if (!best || c->order_ < best->order_) best = c;
                break;
            }
    return best;
}

std::vector<Component*> Engine::FindObjectsOfType(const TypeInfo& t, bool includeInactive) const {
    std::vector<Component*> out;
    const auto& lists = in_->listsOf(t);
    for (const auto* list : lists)
        for (Component* c : *list)
            if (Internals::findable(c, t, includeInactive)) out.push_back(c);
    // A single list is already in creation order; only results joined from several need sorting.
    if (lists.size() > 1)
        std::sort(out.begin(), out.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
    return out;
}

// Moves on registration, reparenting, activation changes and removal. Marking something for
// destruction does not move it; carrying that out does.
uint64_t Engine::structureEpoch() const { return in_->structureEpoch; }

// Returns the first match in storage order, which changes as objects are freed, so duplicate names
// give no fixed winner.
SceneObject* Engine::FindObject(std::string_view name) const {
    for (auto& o : in_->objects)
        if (!o->isTemplate_ && o->activeInHierarchy_ && !o->pendingDestroy_ && o->name_ == name) return o.get();
    return nullptr;
}

// Returns a copy, so the caller can reparent or free roots while looping over it.
std::vector<SceneObject*> Scene::rootObjects() const { return roots_; }

SceneObject* Engine::NewDetachedObject(const std::string& name, bool asTemplate) { return in_->newObject(name, asTemplate); }
SceneObject* Engine::CloneDetached(const SceneObject& src, bool asTemplate) { return in_->cloneTree(src, asTemplate); }
// Trees built by hand need this call for each live component, since only cloneTree registers by
// itself.
void Engine::RegisterDetachedComponent(Component* c) { in_->registerComponent(c); }
// Frees without OnDisable or OnDestroy.
void Engine::FreeDetached(SceneObject* root) { in_->freeObject(root); }

}  // namespace engine
