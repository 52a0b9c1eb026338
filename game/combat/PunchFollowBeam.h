#pragma once
#include "engine/Prelude.h"

class ArmController;

// Like PunchFollowScript, but only while the arm aims or rests: while it
// stretches or retracts the beam object stays where it was.
class PunchFollowBeam : public Component {
public:
    static void reflect(Reflector<PunchFollowBeam>& r);

    void FixedUpdate() override;

    Ref<SceneObject> target;
    Ref<ArmController> armController;
};
