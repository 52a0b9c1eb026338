#pragma once
#include "engine/Prelude.h"

// Shake of the player camera on a hit, with a short slow motion. Lives on
// the player camera's object; the arm looks it up at every press.
class CameraShake : public Component {
public:
    static void reflect(Reflector<CameraShake>& r);

    void Awake() override;

    // The shake routine; the caller runs it (arm->StartCoroutine(shake->Shake(d, m))).
    // Holds the clock at 0.2 of the game's scale while it runs, so `duration`
    // seconds of game time last duration / 0.2 seconds of real time.
    Routine Shake(float duration, float magnitude);
    static constexpr float kSlowMotion = 0.2f;

    // Recorded at set-up; every shake ends by restoring it.
    Quat startRotation{1, 0, 0, 0};
};
