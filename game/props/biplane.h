#pragma once
#include "engine/Prelude.h"

// A flying target: anything entering its trigger sends `plane` off on its
// animator (disabled until then) and ends the level; only the weapon sets
// it on fire.
class biplane : public Component {
public:
    static void reflect(Reflector<biplane>& r);
    void OnTriggerEnter(Collider& other) override;

    Ref<SceneObject> fire;
    Ref<SceneObject> plane;  // carries the animator
};
