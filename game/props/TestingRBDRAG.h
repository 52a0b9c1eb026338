#pragma once
#include "engine/Prelude.h"

namespace engine {
class Camera;
class CharacterJoint;
}  // namespace engine

// Picks up any body under the pointer without the arm: a press hooks the
// body to a joint that then follows the pointer at the distance along the
// pointer ray where the body was picked, until the pointer is let go. A
// hooked opponent goes limp but is not counted as killed. Works beside the
// arm (both read the same pointer).
class TestingRBDRAG : public Component {
public:
    static void reflect(Reflector<TestingRBDRAG>& r);
    void Update() override;  // the pick check
    void OnDestroy() override;

    Camera* FindCamera() const;
    Routine DragObject(float distance);
    // Where along `ray` the held body goes: at `distance`, unless static
    // scenery (the floor, a wall) comes first; then just before it, so a
    // pointer aimed at the ground never pulls a body through the floor.
    static float HeldDistance(const Ray& ray, float distance);
    static constexpr float kSurfaceGap = 0.3f;  // metres kept off the surface

    float maxDistance = 100;        // metres of pick ray
    float drag = 10;                // per second, while dragged
    float angularDrag = 5;          // per second, while dragged
    bool attachToCenterOfMass = false;
    int activeLayer = 1;            // layer mask the pick ray sees (default: layer 0)
    Ref<CharacterJoint> springJoint;  // internal: created on the first pick, reused

private:
    CharacterJoint* EnsureJoint();
};
