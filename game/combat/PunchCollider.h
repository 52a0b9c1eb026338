#pragma once
#include "engine/Prelude.h"

class ArmController;

// The fist of a stretching arm as a physical body: a kinematic body with a
// fixed-size collider that follows the arm's tip (PunchFollowScript), so it
// is never stretched with the arm, and hands every contact to the arm's hit
// handler. A scaled arm collider would have to reach past the aimed point
// (the stretch only approaches it) and would skewer what it hits.
class PunchCollider : public Component {
public:
    static void reflect(Reflector<PunchCollider>& r);

    void OnCollisionEnter(const Collision& c) override;

    Ref<ArmController> armController;
};
