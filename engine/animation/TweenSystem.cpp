/*
 * Owns the tweens and advances them from a hook in the AfterUpdate phase. Cancelled or finished
 * entries are only marked dead, and run() erases them after its loop, so indices hold while
 * callbacks add or cancel tweens. Adding can move the entries, so a pointer from find() must not
 * be kept across a callback.
 */
#include "engine/animation/TweenSystem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine {

TweenSystem::TweenSystem(Engine& e) : engine_(e) {
    hook_ = e.addHook(Phase::AfterUpdate, [this] { run(); });
}

// The hook captures this, so it must not outlast the object.
TweenSystem::~TweenSystem() { engine_.removeHook(hook_); }

Tween TweenSystem::add(Entry e) {
    e.id = nextId_++;
    e.startFrame = engine_.frameCount();
    uint64_t id = e.id;
    entries_.push_back(std::move(e));
    return Tween(&engine_, id);
}

TweenSystem::Entry* TweenSystem::find(uint64_t id) {
    for (auto& e : entries_)
        if (e.id == id && !e.dead) return &e;
    return nullptr;
}

void TweenSystem::cancel(uint64_t id, bool callOnComplete) {
    Entry* e = find(id);
    if (!e) return;
    // Marked before the callback, so a second cancel from inside it finds nothing and cannot
    // complete the tween twice.
    e->dead = true;
    if (callOnComplete && e->complete) {
        auto fn = e->complete;  // the call may add tweens (and move entries_)
        fn();
    }
}

void TweenSystem::cancelAll(SceneObject* owner, bool callOnComplete) {
    if (!owner) return;
    // Ids are collected first, since an onComplete may add tweens and invalidate a loop over
    // entries_.
    std::vector<uint64_t> ids;
    for (auto& e : entries_)
        if (!e.dead && e.hadOwner && e.owner.get() == owner) ids.push_back(e.id);
    for (uint64_t id : ids) cancel(id, callOnComplete);
}

bool TweenSystem::has(SceneObject* owner) const {
    for (auto& e : entries_)
        if (!e.dead && e.hadOwner && e.owner.get() == owner) return true;
    return false;
}

int TweenSystem::count() const {
    return int(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void TweenSystem::run() {
    const long frame = engine_.frameCount();
    // By index: callbacks may start tweens (appended, run this pass) or cancel any.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = &entries_[i];
        if (e->dead) continue;
        if (e->hadOwner) {
            SceneObject* o = e->owner.get();
            if (!o || o->isPendingDestroy()) {  // ends with its object, without further calls
                e->dead = true;
                continue;
            }
        }
        // No time passes on the frame a tween was made, so it reports its start value then.
        if (frame != e->startFrame) {
            float dt = e->unscaled ? engine_.unscaledDeltaTime() : engine_.deltaTime();
            if (e->delay > 0) {
                e->delay -= dt;
                if (e->delay > 0) continue;
                // Time beyond the delay is not lost: 0.010 s left and a 0.016 s frame start the
                // tween at 0.006 s.
                dt = -e->delay;
                e->delay = 0;
            }
            e->elapsed += dt;
        } else if (e->delay > 0) {
            continue;
        }
        float t = e->seconds > 0 ? std::min(e->elapsed / e->seconds, 1.f) : 1.f;
        float p = EaseValue(e->ease, e->backwards ? 1 - t : t);
        Vec4 v = e->from + (e->to - e->from) * p;
        // Interpolation may miss the end by rounding. Punch is left out because it finishes back
        // at `from`.
        if (t >= 1 && e->ease != Ease::Punch) v = e->backwards ? e->from : e->to;  // exact end values
        if (e->update) {
            // Runs a copy, because a tween added inside could move entries_ and destroy the
            // function while it runs; e is fetched again for the same reason.
            auto fn = e->update;
            fn(v);
            e = &entries_[i];
            if (e->dead) continue;
        }
        if (t < 1) continue;
        if (e->loops < 0 || e->loops > 1) {
            if (e->loops > 1) --e->loops;
            // Carries the excess over: a 1 s pass that reached 1.016 s starts the next at 0.016 s,
            // so loops keep time.
            e->elapsed = e->seconds > 0 ? e->elapsed - e->seconds : 0;
            if (e->pingPong) e->backwards = !e->backwards;
            continue;
        }
        e->dead = true;
        if (e->complete) {
            auto fn = e->complete;
            fn();
        }
    }
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

}  // namespace engine
