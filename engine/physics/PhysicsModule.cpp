/*
 * Adds the box, capsule and sphere colliders, the character joint and the rigid body to the
 * TypeRegistry in one call.
 */
#include "engine/physics/PhysicsModule.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void PhysicsModule::registerAll() {
    TypeRegistry::add<BoxCollider, CapsuleCollider, CharacterJoint, Rigidbody, SphereCollider>();
}

}  // namespace engine
