#include "game/combat/CameraShake.h"

void CameraShake::reflect(Reflector<CameraShake>&) {}

void CameraShake::Awake() {
    startRotation = transform().localRotation();
    startTimeScale = Time::timeScale();
}

Routine CameraShake::Shake(float duration, float magnitude) {
    // The routine may outlive the camera (it runs on the caller): check a
    // handle after every wait before touching this component again.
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
        if (!self) co_return;
    }
    transform().setLocalRotation(startRotation);
    Time::setTimeScale(startTimeScale);
}

KB_COMPONENT(CameraShake);
