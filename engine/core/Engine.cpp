/*
 * Sets up and tears down an engine, and routes static calls to the current one, held in g_current.
 * The constructor makes the clock, the internals and two scenes, becomes current and reads the
 * build order. The destructor destroys objects while the services still exist, then the routines,
 * then the services. Time and Screen ask the current engine, while the free Instantiate, Destroy
 * and DontDestroyOnLoad use the engine of their object, which matters when two engines share a
 * process.
 */
#include "engine/core/Engine.h"

#include <cstdlib>
#include <fstream>
#include <unordered_map>

#include "engine/core/ClockHolds.h"
#include "engine/core/Contract.h"
#include "engine/core/EngineInternals.h"
#include "engine/core/JsonDocument.h"
#include "engine/core/Log.h"
#include "engine/core/PerEngine.h"
#include "engine/core/Time.h"

namespace engine {
namespace detail {
Engine* g_current = nullptr;
}  // namespace detail
using detail::g_current;

namespace {

std::string defaultContentDir() {
    // A variable that is set but empty counts as unset. The last fallback, "content", is relative
    // to the working directory.
    if (const char* e = std::getenv("KB_CONTENT_DIR"); e && *e) return e;
#ifdef KB_DEFAULT_CONTENT_DIR
    return KB_DEFAULT_CONTENT_DIR;
#else
    return "content";
#endif
}
}  // namespace

namespace detail {
// Gives 0 with no engine, where Engine::current() would abort the process.
double gameTimeNow() { return g_current ? g_current->gameTime() : 0; }
double realTimeNow() { return g_current ? g_current->realTime() : 0; }
}  // namespace detail

Engine::Engine(EngineConfig cfg) : cfg_(std::move(cfg)) {
    contentDir_ = cfg_.contentDir.empty() ? defaultContentDir() : cfg_.contentDir;
    if (cfg_.manualClock) clock_ = std::make_unique<ManualClock>();
    else clock_ = std::make_unique<SteadyClock>();
    lastClock_ = clock_->now();
    in_ = std::make_unique<Internals>(*this);
    active_ = std::make_unique<Scene>();
    active_->name_ = "Untitled";
    persistent_ = std::make_unique<Scene>();
    persistent_->name_ = "DontDestroyOnLoad";
    persistent_->persistent_ = true;
    // Kept so that the destructor can hand the place back: if B is made while A is current, the
    // end of B makes A current again.
    previous_ = g_current;
    g_current = this;
    random_ = Random::processState();
    // The build order: content/build.json {"scenes": [...]}.
    nlohmann::json j;
    std::string error;
    if (JsonDocument::isFile(contentDir_ + "/build.json")) {
        // A missing file is no error and leaves the order empty. A missing "scenes" key or an
        // entry that is not a string throws and is logged, and names read before the bad entry
        // stay: ["a", 3] keeps "a".
        try {
            if (!JsonDocument::readFile(contentDir_ + "/build.json", j, error)) Log::error(error);
            else
                for (auto& s : j.at("scenes")) buildOrder_.push_back(s.get<std::string>());
        } catch (const std::exception& e) {
            Log::errorf("{}/build.json: {}", contentDir_, e.what());
        }
    }
}

Engine::~Engine() {
    // Its components' OnDestroy and its services reach this engine, not the
    // one current now.
    Engine* before = g_current;
    g_current = this;
    // Destroy every object with its callbacks, then the services, last made first.
    std::vector<SceneObject*> roots;
    // The roots are gathered before the first is destroyed, because destroying changes the list
    // walked here.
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
        // With no parentless object left, the first one is taken, so the loop still gets on.
        if (!top) top = in_->objects.front().get();
        in_->freeObject(top);
    }
    // A coroutine handle does not free its frame by itself, so each is destroyed before the table
    // is cleared.
    for (auto& r : in_->routines)
        if (r.second.h) r.second.h.destroy();
    in_->routines.clear();
    // Moved out first: a dying service may still make another, which can grow the list.
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) std::shared_ptr<void>(std::move(services_[*it])).reset();
    // If another engine was current when this one began to die, it stays current; previous_ counts
    // only when this one was.
    g_current = before == this ? previous_ : before;
}

void Engine::makeCurrent() { g_current = this; }

Engine& Engine::current() {
    if (!g_current) {
        std::fprintf(stderr, "engine: no engine is running\n");
        std::abort();
    }
    return *g_current;
}
Engine* Engine::currentOrNull() { return g_current; }

const nlohmann::json& Engine::settings(const std::string& section) const {
    // Static, because the caller gets a reference that must outlive this call. A section that is
    // found is returned in place, so setSettings on it changes what that reference reads.
    static const nlohmann::json empty = nlohmann::json::object();
    auto it = cfg_.settings.find(section);
    return it == cfg_.settings.end() ? empty : *it;
}

ManualClock* Engine::manualClock() { return dynamic_cast<ManualClock*>(clock_.get()); }

// ---------------------------------------------------------------- time facade

double Time::time() { return Engine::current().gameTime(); }
// During a fixed step this is the fixed delta, 0.02 s by default, so the same code can run in
// FixedUpdate and Update.
float Time::deltaTime() { return Engine::current().deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::current().unscaledDeltaTime(); }
double Time::unscaledTime() { return Engine::current().realTime(); }
double Time::realtimeSinceStartup() { return Engine::current().realTime(); }
float Time::fixedDeltaTime() { return Engine::current().fixedDeltaTime(); }
double Time::fixedTime() { return Engine::current().fixedTime(); }
float Time::timeScale() { return Engine::current().timeScale(); }
void Time::setTimeScale(float s) { Engine::current().setTimeScale(s); }
// Goes through ClockHolds instead of writing timeScale_: setting 1 while a hold of 0 is taken
// leaves the engine at 0 until the hold is dropped.
void Engine::setTimeScale(float s) { ClockHolds::of(*this).setGameScale(s); }
long Time::frameCount() { return Engine::current().frameCount(); }
bool Time::inFixedStep() { return Engine::current().inFixedStep(); }
std::tm Time::localNow() { return Engine::current().clock().localTime(); }

// The free helpers act in the engine of the object they are given.
SceneObject* Instantiate(const SceneObject& original, Transform* parent) { return original.engine().Instantiate(original, parent); }
SceneObject* Instantiate(const SceneObject& original, const Vec3& pos, const Quat& rot, Transform* parent) {
    return original.engine().Instantiate(original, pos, rot, parent);
}
void Destroy(Object* o, float delay) {
    // The casts find which kind of object this is, as each reaches its engine differently. Null
    // fails both casts and nothing happens.
    if (auto* so = dynamic_cast<SceneObject*>(o)) so->engine().Destroy(o, delay);
    else if (auto* c = dynamic_cast<Component*>(o)) c->engine().Destroy(o, delay);
}
void DontDestroyOnLoad(SceneObject* o) {
    if (o) o->engine().DontDestroyOnLoad(o);
}

namespace {
// Each engine's screen; with no engine yet, the headless defaults.
struct ScreenFacts {
    int width = 1080, height = 1920;
    float dpi = 160;
};
const ScreenFacts& screenFacts() {
    // Only read, never written: Screen::set needs an engine to store into.
    static const ScreenFacts none;
    Engine* e = Engine::currentOrNull();
    return e ? PerEngine<ScreenFacts, Screen>::of(*e) : none;
}
}  // namespace
int Screen::width() { return screenFacts().width; }
int Screen::height() { return screenFacts().height; }
float Screen::dpi() { return screenFacts().dpi; }
void Screen::set(int w, int h, float dpi) {
    Engine* e = Engine::currentOrNull();
    if (!KB_CONTRACT(e, "Screen::set({}, {}): no engine is running to take the screen", w, h)) return;
    // Replaces all three values, so a call without dpi puts it back to 160.
    PerEngine<ScreenFacts, Screen>::of(*e) = {w, h, dpi};
}

}  // namespace engine
