#pragma once
// Value tweens bound to a scene object: from a start to an end value over a
// time, calling an update action with each value; they end with their
// object (destroyed objects' tweens are dropped without further calls).
//
//   Tween::Value(gameObject(), GetMatrialValue(), 1.11f, 2.f,
//                [this](float v) { SetMatrialValue(v); })
//       .setEase(Ease::InOutQuad)
//       .setOnComplete([] { ... });
//
// Tweens run in Phase::AfterUpdate (after Update and due routines), once a
// frame: from + (to - from) * ease(elapsed / seconds), where elapsed counts
// the frame times since the tween was made (so one made in Update reports
// `from` that same frame; one made later reports on the next frame), the
// end value exactly on its last frame, then onComplete. Game time by
// default (frozen while timeScale is 0); setIgnoreTimeScale for real time.
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/animation/Ease.h"

namespace engine {

class Engine;
class SceneObject;

class Tween {
public:
    // A handle to a running tween; an empty or finished one ignores calls.
    Tween() = default;

    static Tween Value(SceneObject* owner, float from, float to, float seconds, std::function<void(float)> onUpdate);
    static Tween Value(SceneObject* owner, Vec3 from, Vec3 to, float seconds, std::function<void(Vec3)> onUpdate);
    static Tween Value(SceneObject* owner, Color from, Color to, float seconds, std::function<void(Color)> onUpdate);

    // Cancels without calling onComplete (or with it, when asked).
    static void Cancel(Tween t, bool callOnComplete = false);
    static void CancelAll(SceneObject* owner, bool callOnComplete = false);
    static bool IsTweening(SceneObject* owner);
    static int count();  // running tweens of the current engine

    Tween& setEase(Ease e);
    Tween& setOnComplete(std::function<void()> fn);
    Tween& setDelay(float seconds);
    Tween& setIgnoreTimeScale(bool on = true);
    // Plays `times` passes (-1: for ever); pingPong runs every other pass backwards.
    Tween& setLoops(int times, bool pingPong = false);
    void cancel(bool callOnComplete = false) { Cancel(*this, callOnComplete); }
    bool isRunning() const;

    uint64_t id() const { return id_; }
    explicit operator bool() const { return isRunning(); }

private:
    friend class TweenSystem;
    Tween(Engine* e, uint64_t id) : engine_(e), id_(id) {}
    Engine* engine_ = nullptr;
    uint64_t id_ = 0;
};

}  // namespace engine
