#pragma once
#include "engine/Prelude.h"

// A drop gate: the first weapon through its trigger switches the trigger
// off and lets everything under `child` fall (kinematic bodies turn
// dynamic, gravity on), with `SpriteContainer`'s body.
class Gate : public Component {
public:
    static void reflect(Reflector<Gate>& r);
    void OnTriggerEnter(Collider& other) override;

    Ref<Gate> otherGate;               // kept for content; unused
    Ref<SceneObject> SpriteContainer;  // carries a rigid body
    Ref<SceneObject> child;
    bool _hasBeenUsed = false;         // kept for content; unused
};
