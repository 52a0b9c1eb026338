#pragma once
#include "engine/Prelude.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

// Impact handler of projectiles and deadly props: knocks over and counts
// the opponent it touches, or fires a Weapons prop.
class KillScript : public Component {
public:
    static void reflect(Reflector<KillScript>& r);

    void Start() override;
    void OnCollisionEnter(const Collision& c) override;
    void OnTriggerEnter(Collider& other) override;

    void KillFunction(SceneObject& other);

    float punchForce = 10;
    float forceMultiplier = 1;
    float cooldownTime = 1;
    Ref<AudioSource> audioSource;             // plays opponentHit
    Ref<AudioSource> environmentAudioSource;  // plays environmentHit on every impact
    Asset<AudioClip> opponentHit;
    Asset<AudioClip> environmentHit;
    float lastHitTime = 0;  // internal: -cooldownTime at set-up; impacts never record it
    bool shouldStick = false;
};
