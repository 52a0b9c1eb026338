#pragma once
// Turns a bone (a head) toward a target after the animators have posed it,
// blended by `weight` (0: the animated pose, 1: fully aimed). Runs in
// Phase::Animation after every animator; the pose it adds is taken back at
// the start of the next frame's animation, so an unanimated bone does not
// drift and weight 0 restores it exactly.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Animator;

class LookRig : public Component {
public:
    static void reflect(Reflector<LookRig>& r);

    Ref<SceneObject> constrainedObject;  // the bone to turn; null: this object
    Ref<SceneObject> target;             // what it looks at
    float weight = 0;                    // 0..1 (clamped when applied)
    Vec3 aimAxis{0, 0, 1};               // the bone's local axis that should point at the target
    float maxAngle = 80;                 // degrees the bone may turn away from its animated pose
    Ref<Animator> animator;              // the rig rests while it is disabled; null: found in parents

    void setWeight(float w) { weight = w; }

    // Applies the rig (the animation system calls it).
    void Apply();
    // Takes back what the last Apply added, if nobody changed the bone since.
    void Restore();

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Transform> applied_;
    Quat base_{1, 0, 0, 0}, written_{1, 0, 0, 0};
    bool hasApplied_ = false;
};

}  // namespace engine
