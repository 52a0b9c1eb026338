/*
 * Builds a kinematic, gravity-free anchor object and puts a wide-limit joint on it, returning the
 * joint for the caller to use.
 */
#include "game/combat/DragJoint.h"

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"

CharacterJoint* DragJoint::Create(Engine& engine, const std::string& name, Transform* parent) {
    SceneObject* o = engine.CreateObject(name, parent);
    auto* rb = o->AddComponent<Rigidbody>();
    // Kinematic, so the held body's pull cannot move the anchor.
    rb->setIsKinematic(true);
    rb->setUseGravity(false);
    auto* joint = o->AddComponent<CharacterJoint>();
    joint->setLowTwistLimit(-170);
    joint->setHighTwistLimit(170);
    joint->setSwing1Limit(170);
    joint->setSwing2Limit(170);
    return joint;
}
