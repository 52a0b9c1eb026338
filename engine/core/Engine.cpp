#include "engine/core/Engine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "engine/content/Content.h"
#include "engine/core/EngineInternals.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferenceStore.h"

namespace fs = std::filesystem;

namespace engine {
namespace {
Engine* g_current = nullptr;

std::string defaultContentDir() {
    if (const char* e = std::getenv("KB_CONTENT_DIR"); e && *e) return e;
#ifdef KB_DEFAULT_CONTENT_DIR
    return KB_DEFAULT_CONTENT_DIR;
#else
    return "content";
#endif
}
}  // namespace

namespace detail {
double gameTimeNow() { return g_current ? g_current->gameTime() : 0; }
double realTimeNow() { return g_current ? g_current->realTime() : 0; }
}  // namespace detail

Engine::Engine(EngineConfig cfg) : cfg_(std::move(cfg)) {
    contentDir_ = cfg_.contentDir.empty() ? defaultContentDir() : cfg_.contentDir;
    if (cfg_.manualClock) clock_ = std::make_unique<ManualClock>();
    else clock_ = std::make_unique<SteadyClock>();
    lastClock_ = clock_->now();
    in_ = std::make_unique<Internals>(*this);
    prefs_ = std::make_unique<PreferenceStore>(cfg_.dataDir.empty() ? std::string() : cfg_.dataDir + "/preferences.json");
    active_ = std::make_unique<Scene>();
    active_->name_ = "Untitled";
    persistent_ = std::make_unique<Scene>();
    persistent_->name_ = "DontDestroyOnLoad";
    persistent_->persistent_ = true;
    previous_ = g_current;
    g_current = this;
    // The build order: content/build.json {"scenes": [...]}.
    std::ifstream f(contentDir_ + "/build.json");
    if (f) {
        try {
            auto j = nlohmann::json::parse(f);
            for (auto& s : j.at("scenes")) buildOrder_.push_back(s.get<std::string>());
        } catch (const std::exception& e) {
            Log::errorf("{}/build.json: {}", contentDir_, e.what());
        }
    }
}

Engine::~Engine() {
    // Destroy every object with its callbacks, then the services, last made first.
    std::vector<SceneObject*> roots;
    for (auto& o : in_->objects)
        if (!o->isTemplate() && !o->transform().parent()) roots.push_back(o.get());
    for (SceneObject* r : roots) in_->destroyNow(r);
    // Templates have no callbacks: free what is left, roots first.
    while (!in_->objects.empty()) {
        SceneObject* top = nullptr;
        for (auto& o : in_->objects)
            if (!o->transform().parent()) {
                top = o.get();
                break;
            }
        if (!top) top = in_->objects.front().get();
        in_->freeObject(top);
    }
    for (auto& r : in_->routines)
        if (r.second.h) r.second.h.destroy();
    in_->routines.clear();
    // Moved out first: a dying service may still make another, which can grow the list.
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) std::shared_ptr<void>(std::move(services_[*it])).reset();
    if (prefs_) prefs_->flush();
    prefs_.reset();
    if (g_current == this) g_current = previous_;
}

Engine& Engine::current() {
    if (!g_current) {
        std::fprintf(stderr, "engine: no engine is running\n");
        std::abort();
    }
    return *g_current;
}
Engine* Engine::currentOrNull() { return g_current; }

const nlohmann::json& Engine::settings(const std::string& section) const {
    static const nlohmann::json empty = nlohmann::json::object();
    auto it = cfg_.settings.find(section);
    return it == cfg_.settings.end() ? empty : *it;
}

ManualClock* Engine::manualClock() { return dynamic_cast<ManualClock*>(clock_.get()); }

// ---------------------------------------------------------------- objects

SceneObject* Engine::Internals::newObject(const std::string& name, bool isTemplate) {
    auto o = std::unique_ptr<SceneObject>(new SceneObject());
    o->name_ = name;
    o->isTemplate_ = isTemplate;
    SceneObject* raw = o.get();
    raw->storeIndex_ = uint32_t(objects.size());
    objects.push_back(std::move(o));
    auto t = std::make_unique<Transform>();
    t->owner_ = raw;
    t->type_ = &typeOf<Transform>();
    t->awoken_ = true;
    raw->transform_ = t.get();
    raw->components_.push_back(std::move(t));
    return raw;
}

void Engine::Internals::registerComponent(Component* c) {
    c->order_ = uint32_t(components.size());
    components.push_back(c);
    const bool has[3] = {c->type_->hasFixedUpdate, c->type_->hasUpdate, c->type_->hasLateUpdate};
    for (int k = 0; k < 3; ++k)
        if (has[k]) {
            c->stepSlot_[k] = uint32_t(stepLists[k].size());
            stepLists[k].push_back(c);
        }
}

void Engine::Internals::unregisterComponent(Component* c) {
    if (c->order_ < components.size() && components[c->order_] == c) {
        components[c->order_] = nullptr;
        compactComponents = true;
    }
    for (auto k = 0; k < 3; ++k) {
        auto& l = stepLists[k];
        if (c->stepSlot_[k] < l.size() && l[c->stepSlot_[k]] == c) l[c->stepSlot_[k]] = nullptr;
    }
}

void Engine::Internals::enableComponent(Component* c) {
    if (c->enabledCalled_) return;
    c->enabledCalled_ = true;
    c->OnEnable();
    if (!c->started_) pendingStart.push_back(c->handle());
}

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
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (SceneObject* o : order) {
        Transform* p = o->transform_->parent_;
        bool parentActive = p ? p->gameObject().activeInHierarchy_ : (o->scene_ != nullptr);
        bool now = o->activeSelf_ && parentActive && !o->isTemplate_;
        if (now == o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = now;
        if (now) {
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

void Engine::Internals::detachFromScene(SceneObject* o) {
    if (!o->transform_->parent_ && o->scene_) {
        auto& r = o->scene_->roots_;
        r.erase(std::remove(r.begin(), r.end(), o), r.end());
    }
}

SceneObject* Engine::Internals::cloneTree(const SceneObject& src, bool asTemplate) {
    // Source handle (index << 32 | generation) to its copy's.
    std::unordered_map<uint64_t, Handle> remap;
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
        remap[key(s.handle())] = o->handle();
        remap[key(s.transform_->handle())] = t->handle();
        if (parent) {
            t->parent_ = parent;
            parent->children_.push_back(t);
        }
        t->markDirty();
        for (size_t i = 1; i < s.components_.size(); ++i) {
            const Component* sc = s.components_[i].get();
            if (sc->pendingDestroy_ || !sc->type_->create) continue;
            std::unique_ptr<Component> c = sc->type_->create();
            c->owner_ = o;
            c->type_ = sc->type_;
            c->enabled_ = sc->enabled_;
            remap[key(sc->handle())] = c->handle();
            pairs.emplace_back(sc, c.get());
            o->components_.push_back(std::move(c));
        }
        for (Transform* ch : s.transform_->children_)
            if (!ch->gameObject().pendingDestroy_) copy(ch->gameObject(), t);
        return o;
    };
    SceneObject* root = copy(src, nullptr);
    CloneContext ctx;
    ctx.remap = [&remap, &key](Handle h) {
        auto it = remap.find(key(h));
        return it == remap.end() ? h : it->second;
    };
    for (auto& [s, d] : pairs) {
        for (const TypeInfo* t = d->type_; t; t = t->base) {
            if (t->fields.empty()) continue;
            void* dp = t->fromComponent(d);
            const void* sp = t->fromComponent(const_cast<Component*>(s));
            for (auto& f : t->fields) f.copy(dp, sp, ctx);
        }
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

SceneObject* Engine::Internals::instantiate(const SceneObject& original, Transform* parent, const Vec3* pos, const Quat* rot) {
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

void Engine::Destroy(Object* o, float delay) {
    if (!o) return;
    if (delay > 0) {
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
    cancelInvokes(c, {}, true);
    if (c->awoken_) c->OnDestroy();
    SceneObject* o = c->owner_;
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
        bool wasActive = x->activeInHierarchy_;
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Component* c = x->components_[i].get();
            if (wasActive) disableComponent(c);
            stopAll(c);
            cancelInvokes(c, {}, true);
        }
        x->activeInHierarchy_ = false;
    }
    for (SceneObject* x : order)
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Component* c = x->components_[i].get();
            if (c->awoken_ && !x->isTemplate_) c->OnDestroy();
        }
    freeObject(o);
}

void Engine::Internals::freeObject(SceneObject* o) {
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
    for (SceneObject* x : all) {
        if (x->isTemplate_)
            for (auto& [name, proto] : templates)
                if (proto == x) proto = nullptr;
        uint32_t i = x->storeIndex_;
        if (i >= objects.size() || objects[i].get() != x) continue;
        std::unique_ptr<SceneObject> owned = std::move(objects[i]);
        if (i + 1 != objects.size()) {
            objects[i] = std::move(objects.back());
            objects[i]->storeIndex_ = i;
        }
        objects.pop_back();
        owned->components_.clear();  // components before their object
    }
}

void Engine::processDestroys() {
    int guard = 0;
    while (!in_->pendingDestroy.empty() && guard++ < 64) {
        auto list = std::move(in_->pendingDestroy);
        in_->pendingDestroy.clear();
        for (Handle h : list) {
            Object* o = Object::resolve(h);
            if (!o) continue;
            if (auto* so = dynamic_cast<SceneObject*>(o)) in_->destroyNow(so);
            else if (auto* c = dynamic_cast<Component*>(o)) in_->destroyComponentNow(c);
        }
    }
    if (in_->compactComponents && in_->updating == 0) {
        std::erase(in_->components, nullptr);
        for (size_t i = 0; i < in_->components.size(); ++i) in_->components[i]->order_ = uint32_t(i);
        for (int k = 0; k < 3; ++k) {
            auto& l = in_->stepLists[k];
            std::erase(l, nullptr);
            for (size_t i = 0; i < l.size(); ++i) l[i]->stepSlot_[k] = uint32_t(i);
        }
        in_->compactComponents = false;
    }
}

void Engine::DontDestroyOnLoad(SceneObject* o) {
    if (!o) return;
    SceneObject* root = &o->transform_->root()->gameObject();
    if (root->scene_ == persistent_.get()) return;
    in_->attach(root, nullptr, persistent_.get());
}

bool Engine::Internals::findable(const Component* c, const TypeInfo& t, bool includeInactive) {
    return c && !c->pendingDestroy_ && !c->owner_->pendingDestroy_ && c->type_->isA(t) &&
           (includeInactive || (c->owner_->activeInHierarchy_ && c->enabled_));
}

Component* Engine::FindObjectOfType(const TypeInfo& t, bool includeInactive) const {
    for (Component* c : in_->components)
        if (Internals::findable(c, t, includeInactive)) return c;
    return nullptr;
}

std::vector<Component*> Engine::FindObjectsOfType(const TypeInfo& t, bool includeInactive) const {
    std::vector<Component*> out;
    for (Component* c : in_->components)
        if (Internals::findable(c, t, includeInactive)) out.push_back(c);
    return out;
}

SceneObject* Engine::FindObject(std::string_view name) const {
    for (auto& o : in_->objects)
        if (!o->isTemplate_ && o->activeInHierarchy_ && !o->pendingDestroy_ && o->name_ == name) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::rootObjects() const { return roots_; }

// ---------------------------------------------------------------- scenes

void Engine::LoadScene(const std::string& name) {
    in_->pendingScene = name;
    in_->hasPendingScene = true;
}

void Engine::LoadScene(int index) {
    if (index < 0 || index >= int(buildOrder_.size())) {
        Log::errorf("LoadScene: build index {} is outside the build order (0..{})", index, int(buildOrder_.size()) - 1);
        return;
    }
    LoadScene(buildOrder_[size_t(index)]);
}

void Engine::processSceneLoad() {
    if (!in_->hasPendingScene) return;
    in_->hasPendingScene = false;
    LoadSceneNow(in_->pendingScene);
}

bool Engine::LoadSceneNow(const std::string& name) {
    std::string file = contentDir_ + "/scenes/" + name + ".json";
    ContentLoader loader(*this);
    nlohmann::json doc = loader.readFile(file);
    if (doc.is_null()) {
        for (auto& e : loader.errors()) Log::error(e.text());
        return false;
    }
    // Replace the active scene (persistent objects stay).
    for (SceneObject* r : active_->rootObjects()) in_->destroyNow(r);
    processDestroys();
    active_ = std::make_unique<Scene>();
    active_->name_ = name;
    auto it = std::find(buildOrder_.begin(), buildOrder_.end(), name);
    active_->buildIndex_ = it == buildOrder_.end() ? -1 : int(it - buildOrder_.begin());
    if (doc.contains("settings") && doc["settings"].is_object()) active_->settings_ = doc["settings"];
    std::vector<SceneObject*> roots = loader.buildScene(doc, file);
    for (auto& e : loader.errors()) Log::error(e.text());
    for (SceneObject* r : roots) in_->attach(r, nullptr, active_.get());
    for (SceneObject* r : roots) in_->refreshActive(r);
    Log::infof("Scene \"{}\" loaded", name);
    return loader.ok();
}

SceneObject* Engine::LoadTemplate(const std::string& name) {
    auto cached = in_->templates.find(name);
    if (cached != in_->templates.end() && cached->second) return cached->second;
    if (!in_->resourceIndexBuilt) {
        in_->resourceIndexBuilt = true;
        std::error_code ec;
        fs::path dir = fs::path(contentDir_) / "resources";
        if (fs::exists(dir, ec)) {
            for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
                if (!e.is_regular_file() || e.path().extension() != ".json") continue;
                std::string stem = e.path().stem().string();
                if (in_->resourceIndex.count(stem))
                    Log::errorf("two templates are named \"{}\": {} and {}", stem, in_->resourceIndex[stem], e.path().string());
                else in_->resourceIndex[stem] = e.path().string();
            }
        }
    }
    auto it = in_->resourceIndex.find(name);
    if (it == in_->resourceIndex.end()) {
        Log::errorf("no template named \"{}\" in {}/resources", name, contentDir_);
        return nullptr;
    }
    in_->templates[name] = nullptr;  // guards against a template that contains itself
    ContentLoader loader(*this);
    nlohmann::json doc = loader.readFile(it->second);
    SceneObject* root = doc.is_null() ? nullptr : loader.buildTemplate(doc, it->second);
    for (auto& e : loader.errors()) Log::error(e.text());
    in_->templates[name] = root;
    return root;
}

// ---------------------------------------------------------------- frames

void Engine::runStarts() {
    auto& ps = in_->pendingStart;
    if (ps.empty()) return;
    std::vector<Handle> keep;
    for (size_t i = 0; i < ps.size(); ++i) {
        auto* c = static_cast<Component*>(Object::resolve(ps[i]));
        if (!c || c->started_) continue;
        if (!c->isActiveAndEnabled()) {
            keep.push_back(ps[i]);
            continue;
        }
        c->started_ = true;
        c->Start();
    }
    ps = std::move(keep);
}

void Engine::updateAll(int which) {
    auto& list = in_->stepLists[which];
    size_t n = list.size();
    ++in_->updating;
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        if (!c || !c->started_ || !c->enabled_ || c->pendingDestroy_ || !c->owner_->activeInHierarchy_) continue;
        switch (which) {
            case 0: c->FixedUpdate(); break;
            case 1: c->Update(); break;
            default: c->LateUpdate(); break;
        }
    }
    --in_->updating;
}

void Engine::runHooks(Phase p) {
    auto& hs = in_->hooks[int(p)];
    if (hs.empty()) return;
    auto snapshot = hs;
    for (auto& h : snapshot) h.fn();
}

Engine::HookId Engine::addHook(Phase p, std::function<void()> fn, int order) {
    auto& hs = in_->hooks[int(p)];
    int id = in_->nextHook++;
    Internals::Hook h{id, order, std::move(fn)};
    auto it = std::upper_bound(hs.begin(), hs.end(), order, [](int o, const Internals::Hook& x) { return o < x.order; });
    hs.insert(it, std::move(h));
    return id;
}

void Engine::removeHook(HookId id) {
    for (auto& hs : in_->hooks) std::erase_if(hs, [id](const Internals::Hook& h) { return h.id == id; });
}

size_t Engine::serviceSlotFor(const std::type_info& t) {
    static std::map<std::type_index, size_t> slots;
    return slots.emplace(std::type_index(t), slots.size()).first->second;
}

void Engine::Step() {
    Engine* prev = g_current;
    g_current = this;
    if (auto* m = manualClock()) m->advance(cfg_.frameTime);
    double now = clock_->now();
    double real = now - lastClock_;
    lastClock_ = now;
    if (real < 0) real = 0;
    if (real > 1.0 / 3.0) real = 1.0 / 3.0;  // a long stall counts as a third of a second
    unscaledDelta_ = float(real);
    realTime_ += real;
    delta_ = float(real * timeScale_);
    gameTime_ += real * timeScale_;
    ++frame_;

    runHooks(Phase::FrameBegin);
    MainThread::drain();

    accumulator_ += real * timeScale_;
    int steps = 0;
    while (accumulator_ + 1e-9 >= fixedDelta_ && steps < cfg_.maxFixedStepsPerFrame) {
        runStarts();
        inFixed_ = true;
        fixedTime_ += fixedDelta_;
        updateAll(0);
        runHooks(Phase::FixedStep);
        inFixed_ = false;
        in_->runFixedWaiters();
        accumulator_ -= fixedDelta_;
        ++steps;
    }
    if (steps == cfg_.maxFixedStepsPerFrame && accumulator_ > fixedDelta_) accumulator_ = fixedDelta_;

    runStarts();
    updateAll(1);
    in_->runDue();
    runHooks(Phase::AfterUpdate);
    runHooks(Phase::Animation);
    updateAll(2);
    processDestroys();
    processSceneLoad();
    prefs_->tick(realTime_);
    runHooks(Phase::EndOfFrame);
    if (renderEnabled_) runHooks(Phase::Render);
    g_current = prev ? prev : this;
}

void Engine::RunFrames(int n) {
    for (int i = 0; i < n && !quit_; ++i) Step();
}

void Engine::RunFor(double seconds) {
    double end = realTime_ + seconds - 1e-9;
    while (realTime_ < end && !quit_) Step();
}

void Engine::SendApplicationPause(bool paused) {
    auto list = in_->components;
    for (Component* c : list)
        if (c && c->awoken_ && !c->pendingDestroy_) c->OnApplicationPause(paused);
    if (paused) prefs_->flush();
}

void Engine::SendApplicationQuit() {
    auto list = in_->components;
    for (Component* c : list)
        if (c && c->awoken_ && !c->pendingDestroy_) c->OnApplicationQuit();
    prefs_->flush();
}

void Engine::After(double seconds, std::function<void()> fn, bool realTime) {
    uint64_t id = in_->nextId++;
    in_->timers[id] = std::move(fn);
    double base = realTime ? realTime_ : gameTime_;
    Internals::Timed t{base + seconds, in_->seq++, id, 0, seconds <= 0 ? frame_ + 1 : 0, 2};
    (realTime ? in_->realQueue : in_->gameQueue).push(t);
}

// ---------------------------------------------------------------- time facade

double Time::time() { return Engine::current().gameTime(); }
float Time::deltaTime() { return Engine::current().deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::current().unscaledDeltaTime(); }
double Time::unscaledTime() { return Engine::current().realTime(); }
double Time::realtimeSinceStartup() { return Engine::current().realTime(); }
float Time::fixedDeltaTime() { return Engine::current().fixedDeltaTime(); }
double Time::fixedTime() { return Engine::current().fixedTime(); }
float Time::timeScale() { return Engine::current().timeScale(); }
void Time::setTimeScale(float s) { Engine::current().setTimeScale(s); }
long Time::frameCount() { return Engine::current().frameCount(); }
bool Time::inFixedStep() { return Engine::current().inFixedStep(); }
std::tm Time::localNow() { return Engine::current().clock().localTime(); }

SceneObject* Instantiate(const SceneObject& original, Transform* parent) { return Engine::current().Instantiate(original, parent); }
SceneObject* Instantiate(const SceneObject& original, const Vec3& pos, const Quat& rot, Transform* parent) {
    return Engine::current().Instantiate(original, pos, rot, parent);
}
void Destroy(Object* o, float delay) { Engine::current().Destroy(o, delay); }
void DontDestroyOnLoad(SceneObject* o) { Engine::current().DontDestroyOnLoad(o); }

namespace {
int g_w = 1080, g_h = 1920;
float g_dpi = 160;
}  // namespace
int Screen::width() { return g_w; }
int Screen::height() { return g_h; }
float Screen::dpi() { return g_dpi; }
void Screen::set(int w, int h, float dpi) {
    g_w = w;
    g_h = h;
    g_dpi = dpi;
}

}  // namespace engine
