#include "game/combat/CameraShake.h"

void CameraShake::reflect(Reflector<CameraShake>&) {}

void CameraShake::Awake() { startRotation = transform().localRotation(); }

namespace {
// Ends a shake that is cut short (its runner disabled or destroyed) as a
// finished one ends: the camera back in place; the slow motion is a clock
// hold, dropped with the routine.
struct ShakeEnd {
    Ref<CameraShake> shake;
    bool done = false;
    ~ShakeEnd() {
        if (done) return;
        if (CameraShake* s = shake.get()) s->transform().setLocalRotation(s->startRotation);
    }
};
}  // namespace

Routine CameraShake::Shake(float duration, float magnitude) {
    // The routine runs on the caller and may outlive the camera: the handle
    // is checked after every wait before this component is touched again.
    ShakeEnd end;
    end.shake = this;
    Ref<CameraShake> self(this);
    Quat base = transform().localRotation();
    float elapsed = 0;
    ClockHolds::Hold slow = ClockHolds::of(engine()).hold("hit slow motion", kSlowMotion);
    while (elapsed < duration) {
        float r1 = Random::Range(-1.f, 1.f);
        float r2 = Random::Range(-1.f, 1.f);
        // The raw components, not renormalised: a small wobble of x and y.
        Quat q = base;
        q.x = base.x + r1 * magnitude;
        q.y = base.y + r2 * magnitude;
        transform().setLocalRotation(q);
        elapsed += Time::deltaTime();
        co_await NextFrame{};
        if (!self) co_return;  // the camera is gone: `slow` ends with the routine
    }
    end.done = true;
    transform().setLocalRotation(startRotation);
}
