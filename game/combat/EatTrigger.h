#pragma once
#include "engine/Prelude.h"

#include "game/combat/Weapons.h"

// A level prop that starts the eat stroke of every arm (raises
// ArmController::retractAll): when an opponent's body enters its trigger
// (a grabbed opponent carried into it), or when the arm or a projectile
// hits it. A grab arm holding an opponent then breaks it apart and plays
// its eat sound when it lets go.
class EatTrigger : public Weapons {
public:
    static void reflect(Reflector<EatTrigger>& r);

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void Fire() override;

    bool onlyOpponents = true;  // trigger entries of non-opponent bodies do nothing
    float cooldownTime = 1;     // seconds between two eat requests (one per carried body)
    Ref<SceneObject> effect;    // shown at every eat request (optional)
    float lastEatTime = 0;      // internal
};
