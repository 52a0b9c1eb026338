#pragma once
#include "engine/Prelude.h"

class ArmController;

// The fist of a stretching arm as a physical body: a kinematic body with a
// fixed-size collider that follows the arm's tip (PunchFollowScript), so it
// is never stretched with the arm, and hands every contact to the arm's hit
// handler (solid: it also shoves what it meets; trigger: only the hit
// handler acts). A scaled arm collider would have to reach past the aimed point
// (the stretch only approaches it) and would skewer what it hits.
class PunchCollider : public Component {
public:
    static void reflect(Reflector<PunchCollider>& r);

    void OnCollisionEnter(const Collision& c) override;
    // A trigger fist (it pushes nothing) hits what enters it; other triggers
    // are zones, not things, and are skipped.
    void OnTriggerEnter(Collider& other) override;

    Ref<ArmController> armController;
};
