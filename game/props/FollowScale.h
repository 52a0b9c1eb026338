#pragma once
#include "engine/Prelude.h"

// Copies the local scale of `target` at every physics step (a halo or a
// shadow that breathes with its object).
class FollowScale : public Component {
public:
    static void reflect(Reflector<FollowScale>& r);
    void FixedUpdate() override;

    Ref<SceneObject> target;
};
