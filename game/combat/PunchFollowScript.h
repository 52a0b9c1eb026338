#pragma once
#include "engine/Prelude.h"

// Keeps an effect object (a fist, a muzzle) on a moving target: copies its
// world position and rotation, never its scale, every physics step.
class PunchFollowScript : public Component {
public:
    static void reflect(Reflector<PunchFollowScript>& r);

    void FixedUpdate() override;

    Ref<SceneObject> target;
};
