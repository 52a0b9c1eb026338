#pragma once
#include <vector>

#include "engine/Prelude.h"

// A target that catches fire when the weapon touches it and ends the
// level: the intact look (`toDisable`) gives way to `flames`. Needs a
// body that reports kinematic contacts, or the kinematic glove is never
// seen.
class burn : public Component {
public:
    static void reflect(Reflector<burn>& r);
    void OnCollisionEnter(const Collision& c) override;

    std::vector<Ref<SceneObject>> flames;
    std::vector<Ref<SceneObject>> toDisable;
};
