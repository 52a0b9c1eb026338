/*
 * The calling side of tweens. The Value overloads pack a float, Vec3 or Color into a Vec4, wrap
 * the typed callback to unpack it and hand one entry to the current engine's TweenSystem. The
 * returned handle holds just an engine pointer and an id; setters look the entry up by id each
 * time, so a handle may outlive its tween and then does nothing.
 */
#include "engine/animation/Tween.h"

#include "engine/animation/TweenSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Compares the pointer with the current engine before using it, so a handle kept after its engine
// has gone is ignored and not dereferenced.
TweenSystem* system(Engine* e) {
    if (!e || Engine::currentOrNull() != e) return nullptr;
    return &e->service<TweenSystem>();
}
TweenSystem* currentSystem() {
    Engine* e = Engine::currentOrNull();
    if (!e) {
        Log::warning("Tween: no engine is running");
        return nullptr;
    }
    return &e->service<TweenSystem>();
}
Tween start(SceneObject* owner, Vec4 from, Vec4 to, float seconds, int dims, std::function<void(const Vec4&)> fn) {
    TweenSystem* s = currentSystem();
    if (!s) return {};
    TweenSystem::Entry e;
    e.owner = owner;
    // Later a null owner alone could mean "never had one" or "destroyed"; this flag tells them
    // apart, and only the second ends the tween.
    e.hadOwner = owner != nullptr;
    e.dims = dims;
    e.from = from;
    e.to = to;
    // A length of 0 makes run() treat the pass as finished the first time it reaches the entry.
    e.seconds = seconds > 0 ? seconds : 0;
    e.update = std::move(fn);
    return s->add(std::move(e));
}
}  // namespace

Tween Tween::Value(SceneObject* owner, float from, float to, float seconds, std::function<void(float)> onUpdate) {
    // An empty callback stays empty. Wrapped in the lambda it would look callable to run(), and
    // calling it would throw.
    auto fn = onUpdate ? std::function<void(const Vec4&)>([f = std::move(onUpdate)](const Vec4& v) { f(v.x); })
                       : std::function<void(const Vec4&)>();
    return start(owner, Vec4(from, 0, 0, 0), Vec4(to, 0, 0, 0), seconds, 1, std::move(fn));
}

Tween Tween::Value(SceneObject* owner, Vec3 from, Vec3 to, float seconds, std::function<void(Vec3)> onUpdate) {
    auto fn = onUpdate ? std::function<void(const Vec4&)>([f = std::move(onUpdate)](const Vec4& v) { f(Vec3(v)); })
                       : std::function<void(const Vec4&)>();
    return start(owner, Vec4(from, 0), Vec4(to, 0), seconds, 3, std::move(fn));
}

Tween Tween::Value(SceneObject* owner, Color from, Color to, float seconds, std::function<void(Color)> onUpdate) {
    auto fn = onUpdate
                  ? std::function<void(const Vec4&)>([f = std::move(onUpdate)](const Vec4& v) { f(Color::fromVec4(v)); })
                  : std::function<void(const Vec4&)>();
    return start(owner, from.vec4(), to.vec4(), seconds, 4, std::move(fn));
}

void Tween::Cancel(Tween t, bool callOnComplete) {
    if (auto* s = system(t.engine_)) s->cancel(t.id_, callOnComplete);
}

void Tween::CancelAll(SceneObject* owner, bool callOnComplete) {
    if (auto* s = currentSystem()) s->cancelAll(owner, callOnComplete);
}

// A plain query: no engine or no system means false, without the warning currentSystem() logs.
bool Tween::IsTweening(SceneObject* owner) {
    Engine* e = Engine::currentOrNull();
    auto* s = e ? e->findService<TweenSystem>() : nullptr;
    return s && s->has(owner);
}

int Tween::count() {
    Engine* e = Engine::currentOrNull();
    auto* s = e ? e->findService<TweenSystem>() : nullptr;
    return s ? s->count() : 0;
}

Tween& Tween::setEase(Ease ease) {
    if (auto* s = system(engine_))
        if (auto* e = s->find(id_)) e->ease = ease;
    return *this;
}

Tween& Tween::setOnComplete(std::function<void()> fn) {
    if (auto* s = system(engine_))
        if (auto* e = s->find(id_)) e->complete = std::move(fn);
    return *this;
}

// Replaces the delay still to wait and does not add to it. On a tween already under way it holds
// progress for that time.
Tween& Tween::setDelay(float seconds) {
    if (auto* s = system(engine_))
        if (auto* e = s->find(id_)) e->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::setIgnoreTimeScale(bool on) {
    if (auto* s = system(engine_))
        if (auto* e = s->find(id_)) e->unscaled = on;
    return *this;
}

Tween& Tween::setLoops(int times, bool pingPong) {
    if (auto* s = system(engine_))
        if (auto* e = s->find(id_)) {
            // 0 counts as one pass. Any negative number repeats for ever, as run() counts down
            // only values above 1.
            e->loops = times == 0 ? 1 : times;
            e->pingPong = pingPong;
        }
    return *this;
}

// Also true while the delay is running, but already false inside onComplete.
bool Tween::isRunning() const {
    auto* s = system(engine_);
    return s && s->find(id_) != nullptr;
}

}  // namespace engine
