#include "game/combat/CameraShake.h"

void CameraShake::reflect(Reflector<CameraShake>&) {}

void CameraShake::Awake() {
    startRotation = transform().localRotation();
    startTimeScale = Time::timeScale();
}

namespace {
// Ends a shake that is cut short (its runner disabled or destroyed) as a
// finished one ends, so the game never stays in slow motion.
struct ShakeEnd {
    Ref<CameraShake> shake;
    Engine* engine = nullptr;  // the shake's: it outlives every routine it runs
    float timeScale = 1;
    bool done = false;
    ~ShakeEnd() {
        if (done) return;
        if (engine) engine->setTimeScale(timeScale);
        if (CameraShake* s = shake.get()) s->transform().setLocalRotation(s->startRotation);
    }
};
}  // namespace

Routine CameraShake::Shake(float duration, float magnitude) {
    // The routine runs on the caller and may outlive the camera: the handle
    // is checked after every wait before this component is touched again.
    ShakeEnd end;
    end.shake = this;
    end.engine = &engine();
    end.timeScale = startTimeScale;
    Ref<CameraShake> self(this);
    Quat base = transform().localRotation();
    float elapsed = 0;
    Time::setTimeScale(0.2f);  // slow motion while shaking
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
        if (!self) co_return;  // the camera is gone: `end` restores the time scale
    }
    end.done = true;
    transform().setLocalRotation(startRotation);
    Time::setTimeScale(startTimeScale);
}
