/*
 * Turns CharacterJoint components into Bullet cone-twist constraints and keeps them matched to the
 * bodies they link. syncJoints walks the joint records, drops a constraint whose ends are not both
 * in the world, and calls buildJoint when an end or a setting changed. The joint frames are stored
 * relative to the object poses, so a shifted centre of mass needs only new frames, not a new
 * constraint. It reads body slots and the inWorld flag, so bodies have to be synced first.
 */
#include "engine/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"

namespace engine::detail {

// ---------------------------------------------------------------------------
// Joints

void WorldImpl::dropConstraint(JointRec& j) {
    // The world holds a raw pointer to the constraint, so it must be removed there before the
    // owner frees it.
    if (j.c) {
        world_->removeConstraint(j.c.get());
        j.c.reset();
    }
}

void WorldImpl::syncJoints() {
    jointsDirty_ = false;
    for (size_t i = 0; i < joints_.size(); ++i) {
        auto* j = joints_[i].get();
        if (!j || !j->j) continue;
        CharacterJoint& cj = *j->j;
        auto* own = cj.GetComponent<Rigidbody>();
        // -1 stands for a body that is missing, belongs to another world or has no slot yet. A
        // null connected body is valid and pins the joint to the world, while a non-null one that
        // is not ready fails the test below.
        int ownSlot = own && own->world_ == this ? own->slot_ : -1;
        Rigidbody* other = cj.connectedBody_.get();
        int otherSlot = other && other->world_ == this ? other->slot_ : -1;
        bool ok = ownSlot >= 0 && bodies_[size_t(ownSlot)] && bodies_[size_t(ownSlot)]->inWorld &&
                  (!other || (otherSlot >= 0 && bodies_[size_t(otherSlot)] && bodies_[size_t(otherSlot)]->inWorld)) &&
                  ownSlot != otherSlot;
        if (!ok) {
            if (!own && !j->warned) {
                Log::warningf("{}: CharacterJoint needs a Rigidbody on its object", cj.path());
                j->warned = true;
            }
            dropConstraint(*j);
            continue;
        }
        auto& a = *bodies_[size_t(ownSlot)];
        uint32_t otherId = otherSlot >= 0 ? bodies_[size_t(otherSlot)]->id : 0;
        // Slots are reused after a body leaves, so an equal slot number does not prove it is the
        // same body; the ids are compared as well.
        if (j->dirty || !j->haveFrames || j->own != ownSlot || j->other != otherSlot || j->ownId != a.id ||
            j->otherId != otherId) {
            dropConstraint(*j);
            j->own = ownSlot;
            j->other = otherSlot;
            j->ownId = a.id;
            j->otherId = otherId;
            buildJoint(*j, int(i));
            j->dirty = false;
        } else if (j->c) {
            uint32_t oc = otherSlot >= 0 ? bodies_[size_t(otherSlot)]->comVersion : 0;
            // Bullet wants frames relative to the centre of mass. When only that moved, the stored
            // object-relative frames are converted again and the constraint stays. The connected
            // body is Bullet's A and our own body is B, the same order as in buildJoint.
            if (j->ownCom != a.comVersion || j->otherCom != oc) {
                btTransform fa = otherSlot >= 0 ? bodies_[size_t(otherSlot)]->com.inverse() * j->frameOther : j->frameOther;
                btTransform fb = a.com.inverse() * j->frameOwn;
                j->c->setFrames(fa, fb);
                j->ownCom = a.comVersion;
                j->otherCom = oc;
            }
        }
        if (j->c) {
            bool anyDynamic = a.kind == Kind::Dynamic || (otherSlot >= 0 && bodies_[size_t(otherSlot)]->kind == Kind::Dynamic);
            // Two kinematic ends have nothing to solve (an alive opponent's limbs).
            if (j->c->isEnabled() != anyDynamic) j->c->setEnabled(anyDynamic);
        }
    }
}

// The caller must have set own and other and dropped the old constraint: assigning j.c here would
// free one the world still points to.
void WorldImpl::buildJoint(JointRec& j, int slot) {
    (void)slot;
    CharacterJoint& cj = *j.j;
    auto& a = *bodies_[size_t(j.own)];
    BodyRec* o = j.other >= 0 ? bodies_[size_t(j.other)].get() : nullptr;
    Transform& ta = *a.tr;
    // The joint frame in world space at rest: x twist axis, z swing1 axis (swingAxis), y swing2 axis.
    Vec3 x = ta.rotation() * cj.axis_;
    Vec3 z = ta.rotation() * cj.swingAxis_;
    if (glm::length(x) < 1e-6f) x = ta.rotation() * Vec3(1, 0, 0);
    x = glm::normalize(x);
    // Removes the part of z along x, so the axes are perpendicular: x = (1,0,0) and z = (1,0,1)
    // give (0,0,1). If the two are parallel nothing is left, and a world axis not close to x is
    // used to make z.
    z = z - x * glm::dot(z, x);
    if (glm::length(z) < 1e-6f) {
        z = glm::cross(x, std::fabs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
    }
    z = glm::normalize(z);
    Vec3 y = glm::cross(z, x);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btTransform frame(basis, bt(ta.TransformPoint(cj.anchor_)));
    // Bullet's twist range is symmetric: turn the connected end's frame to the middle of ours.
    float lo = std::min(cj.lowTwistLimit_, cj.highTwistLimit_), hi = std::max(cj.lowTwistLimit_, cj.highTwistLimit_);
    // Limits of -20 and 70 give a middle of 25 and a span of 45 degrees each way. Swapped limits
    // give the same result.
    float mid = 0.5f * (lo + hi) * Mathf::Deg2Rad;
    float twistSpan = 0.5f * (hi - lo) * Mathf::Deg2Rad;
    btTransform frameOther = frame;
    frameOther.setBasis(frame.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), mid)));
    if (!cj.autoConfigureConnectedAnchor_) {
        // Without a connected body the connected anchor is already a world position.
        Vec3 p = o ? o->tr->TransformPoint(cj.connectedAnchor_) : cj.connectedAnchor_;
        frameOther.setOrigin(bt(p));
    }
    j.frameOwn = objectPose(ta).inverse() * frame;
    j.frameOther = o ? objectPose(*o->tr).inverse() * frameOther : frameOther;
    j.haveFrames = true;
    btTransform fb = a.com.inverse() * j.frameOwn;
    btTransform fa = o ? o->com.inverse() * j.frameOther : j.frameOther;
    btRigidBody& ra = o ? *o->body : btTypedConstraint::getFixedBody();
    j.c = std::make_unique<btConeTwistConstraint>(ra, *a.body, fa, fb);
    // A negative limit counts by its size: -30 becomes 30 degrees, about 0.52 rad.
    auto span = [](float deg) { return std::max(0.f, std::fabs(deg)) * Mathf::Deg2Rad; };
    j.c->setLimit(span(cj.swing1Limit_), span(cj.swing2Limit_), twistSpan);
    // A little give at the angular limits: hard limits kick a resting limb
    // back and forth and the ragdoll never sleeps.
    for (int ax = 3; ax < 6; ++ax) j.c->setParam(BT_CONSTRAINT_CFM, settings_.jointAngularCfm, ax);
    // Bullet's second argument disables collisions between the linked bodies, hence the negation.
    world_->addConstraint(j.c.get(), !cj.enableCollision_);
    j.ownCom = a.comVersion;
    j.otherCom = o ? o->comVersion : 0;
    // A sleeping body would not respond to the new constraint until something else woke it.
    a.body->activate(true);
    if (o && o->kind == Kind::Dynamic) o->body->activate(true);
}

// True also for a constraint that syncJoints has disabled, since only its existence is tested.
bool WorldImpl::jointConnected(int slot) const {
    if (slot < 0 || slot >= int(joints_.size()) || !joints_[size_t(slot)]) return false;
    return joints_[size_t(slot)]->c != nullptr;
}

}  // namespace engine::detail
