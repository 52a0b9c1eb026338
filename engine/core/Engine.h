#pragma once
// The running engine: owns objects and scenes, the clocks, the scheduler of
// routines and delayed calls, and the frame loop. One engine is current at
// a time (tests make their own); the static helpers below reach it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Component.h"
#include "engine/core/HandleTable.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

struct EngineConfig {
    std::string contentDir;   // empty: KB_CONTENT_DIR env, else the source tree's content/
    std::string dataDir;      // preference store, analytics files; empty: no store file
    bool headless = true;
    bool manualClock = true;  // tests and headless runs
    double frameTime = 1.0 / 60.0;  // real seconds per frame on the manual clock
    int maxFixedStepsPerFrame = 8;  // catch-up cap: at most 0.16 s of physics per frame
    // A player is at the screen: full-screen ads and sheets wait for their
    // close taps. Window runs, and replays of them; headless runs close them.
    bool interactive = false;
    // The session recording being made (--record), which crash reports name; empty: none.
    std::string recordingFile;
    nlohmann::json settings = nlohmann::json::object();  // service settings, a section per service
};

// Phases where modules hook into the frame (docs/ARCHITECTURE.md, "Frame
// phases and lifecycle", gives the whole order).
enum class Phase {
    FrameBegin,    // after the clock advance: input poll
    FixedStep,     // after FixedUpdate: physics step and contact dispatch
    AfterUpdate,   // after Update and due routines: tweens
    Animation,     // animators and look rigs
    EndOfFrame,    // after LateUpdate and destroys: interpolation, autosave
    Render,        // skipped headless unless a picture is wanted
    // Outside the frame:
    ApplicationPause,  // after every component heard OnApplicationPause(true)
    ApplicationQuit,   // after every component heard OnApplicationQuit
    Count
};

class Engine {
public:
    explicit Engine(EngineConfig cfg = {});
    ~Engine();
    Engine(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull();
    // Makes this engine the current one until another is made current or
    // steps (Step makes its engine current for the frame): with two engines
    // in one process, what a caller does between frames reaches this one.
    void makeCurrent();
    // This engine's random draws (Random): taken from the process's
    // generator when the engine is made, so a seed set before it counts.
    RandomState& randomState() { return random_; }

    const EngineConfig& config() const { return cfg_; }
    const std::string& contentDir() const { return contentDir_; }
    const nlohmann::json& settings() const { return cfg_.settings; }
    // A service's settings section ({} when absent).
    const nlohmann::json& settings(const std::string& section) const;
    // Replaces one settings section (a settings file saved while running).
    void setSettings(const std::string& section, nlohmann::json value) { cfg_.settings[section] = std::move(value); }

    // --- objects -------------------------------------------------------
    // A new active object at the root of the active scene (or under parent).
    SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    // Copies a template (or any object tree) with fresh components; refs inside
    // the tree are remapped to the copies. Awake/OnEnable run before it returns.
    SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& original, const Vec3& pos, const Quat& rot, Transform* parent = nullptr);
    // Deferred to the end of the frame.
    void Destroy(Object* o, float delay = 0);
    void DontDestroyOnLoad(SceneObject* o);
    Component* FindObjectOfType(const TypeInfo& t, bool includeInactive = false) const;
    std::vector<Component*> FindObjectsOfType(const TypeInfo& t, bool includeInactive = false) const;
    SceneObject* FindObject(std::string_view name) const;  // by name, active objects

    // --- scenes --------------------------------------------------------
    // Loads at the end of the frame, replacing every scene but the persistent one.
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    // Loads at once (tests, start-up); false with errors logged on failure.
    bool LoadSceneNow(const std::string& name);
    // The first scene, since the start, that loaded with errors (its
    // content is damaged); empty while none has.
    const std::string& failedScene() const { return failedScene_; }
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    const std::vector<std::string>& buildOrder() const { return buildOrder_; }
    void setBuildOrder(std::vector<std::string> names) { buildOrder_ = std::move(names); }

    // Templates by name from content/resources/ (kept as inactive prototypes).
    SceneObject* LoadTemplate(const std::string& name);
    // Builds a template again from `file`; its users' refs reach the new
    // tree. Returns the errors ("file: path: field: message"); on any, the
    // template in use stays as it was.
    std::vector<std::string> ReloadTemplate(const std::string& name, const std::string& file);
    // The templates built so far: name and file of each.
    std::vector<std::pair<std::string, std::string>> loadedTemplates() const;

    // --- time ----------------------------------------------------------
    Clock& clock() { return *clock_; }
    ManualClock* manualClock();  // null on the steady clock
    float timeScale() const { return timeScale_; }
    // The scale frames run at: the game's own scale (set here or through
    // Time::setTimeScale) under the holds of ClockHolds.
    void setTimeScale(float s);
    double gameTime() const { return gameTime_; }
    double realTime() const { return realTime_; }
    float deltaTime() const { return inFixed_ ? fixedDelta_ : delta_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    float fixedDeltaTime() const { return fixedDelta_; }
    double fixedTime() const { return fixedTime_; }
    bool inFixedStep() const { return inFixed_; }
    long frameCount() const { return frame_; }
    // Changes whenever an object is attached, reparented, reordered among
    // its siblings or freed, becomes active or inactive in the hierarchy, or
    // gains or loses a component: what a walk of the tree finds may differ.
    // Lets a service keep what such a walk found until it does.
    uint64_t structureEpoch() const;

    // --- frames --------------------------------------------------------
    // One frame: advances the manual clock by frameTime first when there is one.
    void Step();
    // The next Step takes this real-time step instead of reading the clock
    // (a replay gives each frame the step its recording measured).
    void setNextFrameStep(double realSeconds) { nextStep_ = realSeconds; }
    // This frame's real-time step in full precision (what a recording keeps).
    double frameStep() const { return frameStep_; }
    void RunFrames(int n);
    // Runs frames until `seconds` of real (unscaled) time have passed.
    void RunFor(double seconds);
    bool quitRequested() const { return quit_; }
    void Quit() { quit_ = true; }
    // Application pause and quit notifications to every component.
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();
    // Whether the render phase runs (a window, or a screenshot wanted).
    void setRenderEnabled(bool on) { renderEnabled_ = on; }
    bool renderEnabled() const { return renderEnabled_; }

    // --- modules -------------------------------------------------------
    using HookId = int;
    HookId addHook(Phase p, std::function<void()> fn, int order = 0);
    void removeHook(HookId id);
    // Per-engine services (physics world, renderer, ...), made on first use
    // with S(Engine&) and destroyed with the engine, last made first.
    template <class S>
    S& service() {
        if (S* s = findService<S>()) return *s;
        size_t i = serviceSlot<S>();
        auto* s = new S(*this);  // may make other services first
        if (services_.size() <= i) services_.resize(i + 1);
        services_[i] = std::shared_ptr<void>(s, [](void* p) { delete static_cast<S*>(p); });
        serviceOrder_.push_back(i);
        return *s;
    }
    template <class S>
    S* findService() {
        size_t i = serviceSlot<S>();
        return i < services_.size() ? static_cast<S*>(services_[i].get()) : nullptr;
    }

    // Timers for services (sandbox latency): run fn after game or real seconds.
    void After(double seconds, std::function<void()> fn, bool realTime = true);

    // --- for content readers ------------------------------------------
    // Objects made outside every scene and not awake: a scene load or
    // Instantiate attaches them; templates (asTemplate) never wake.
    SceneObject* NewDetachedObject(const std::string& name, bool asTemplate);
    SceneObject* CloneDetached(const SceneObject& src, bool asTemplate);
    // A component a reader added to a detached (non-template) object.
    void RegisterDetachedComponent(Component* c);
    // Frees a detached tree without callbacks.
    void FreeDetached(SceneObject* root);

    // The slots this engine's handles name (Ref<T> resolves through them).
    HandleTable& handles() { return handles_; }
    const HandleTable& handles() const { return handles_; }

    // Internal: used by Component, SceneObject and Transform.
    struct Internals;
    Internals& internals() { return *in_; }

private:
    friend class Component;
    friend class SceneObject;
    friend class Transform;

    // The per-component steps of a frame, each with its own list of the
    // components that override it.
    enum class ComponentStep { FixedUpdate, Update, LateUpdate, Count };
    void runStarts();
    void updateAll(ComponentStep which);
    void processDestroys();
    void processSceneLoad();
    void runHooks(Phase p);

    HandleTable handles_;  // first made, last gone: every object frees its slot before it
    EngineConfig cfg_;
    std::string contentDir_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Internals> in_;
    std::unique_ptr<Scene> active_, persistent_;
    std::vector<std::string> buildOrder_;
    std::string failedScene_;
    // Services by slot: a small number per type, looked up on every input
    // query and ray, so no type-name comparisons on the way.
    std::vector<std::shared_ptr<void>> services_;
    std::vector<size_t> serviceOrder_;
    // The slot of a type, by its name: the same in every library.
    static size_t serviceSlotFor(const std::type_info& t);
    template <class S>
    static size_t serviceSlot() {
        static const size_t slot = serviceSlotFor(typeid(S));
        return slot;
    }
    Engine* previous_ = nullptr;
    RandomState random_;

    friend class ClockHolds;  // the one writer of timeScale_
    float timeScale_ = 1;
    double gameTime_ = 0, realTime_ = 0, lastClock_ = 0, fixedTime_ = 0, accumulator_ = 0;
    double nextStep_ = -1, frameStep_ = 0;
    float delta_ = 0, unscaledDelta_ = 0, fixedDelta_ = 0.02f;
    bool inFixed_ = false;
    long frame_ = 0;
    bool quit_ = false;
    bool renderEnabled_ = false;
};

// Free helpers on the current engine, so game code calls Instantiate,
// Destroy and FindObjectOfType without holding the engine.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, const Vec3& pos, const Quat& rot, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T& component, Transform* parent = nullptr) {
    SceneObject* o = Instantiate(component.gameObject(), parent);
    return o ? o->template GetComponent<T>() : nullptr;
}
void Destroy(Object* o, float delay = 0);
inline void Destroy(const Ref<SceneObject>& r, float delay = 0) { Destroy(r.get(), delay); }
void DontDestroyOnLoad(SceneObject* o);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return static_cast<T*>(Engine::current().FindObjectOfType(typeOf<T>(), includeInactive));
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : Engine::current().FindObjectsOfType(typeOf<T>(), includeInactive)) out.push_back(static_cast<T*>(c));
    return out;
}

class SceneManager {
public:
    static void LoadScene(const std::string& name) { Engine::current().LoadScene(name); }
    static void LoadScene(int index) { Engine::current().LoadScene(index); }
    static Scene& GetActiveScene() { return Engine::current().activeScene(); }
};

class Resources {
public:
    // A template by name from content/resources/, or null (logged).
    static SceneObject* Load(const std::string& name) { return Engine::current().LoadTemplate(name); }
};

// The current engine's screen facts (headless: 1080 x 1920); the window
// updates them. Each engine has its own.
class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static void set(int w, int h, float dpi = 160.f);
    static bool portrait() { return height() >= width(); }
};

}  // namespace engine
