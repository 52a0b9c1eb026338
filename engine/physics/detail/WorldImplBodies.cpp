/*
 * Turns collider and rigidbody components into Bullet collision objects and keeps the two in step.
 * Attachment comes first: each changed collider is matched to its nearest owning body, then either
 * queued on that body for a rebuild or given a collision object of its own. A rebuild then sizes
 * the shapes, finds the mass frame and inertia, updates the Bullet body, places it in the world
 * and finally builds its trigger objects, which depend on the earlier results. Collider and body
 * records refer to each other by slot index, and a Bullet body's pose is the object's pose times
 * the body's centre-of-mass frame, so conversions between the two go through that frame or its
 * inverse.
 */
#include "engine/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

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

namespace {

// Reads the scaled dimensions that makeShape stores, so the shape must be made first. A capsule is
// a cylinder plus one full sphere for its two caps: radius 0.5 and halfHeight 0.5 give 0.785 +
// 0.524 = 1.309.
float volumeOf(const ColliderRec& c) {
    switch (c.desc.kind) {
        case ColliderKind::Box: return 8.f * c.halfExtents.x * c.halfExtents.y * c.halfExtents.z;
        case ColliderKind::Sphere: return 4.f / 3.f * Mathf::PI * c.radius * c.radius * c.radius;
        case ColliderKind::Capsule:
            return Mathf::PI * c.radius * c.radius * 2.f * c.halfHeight + 4.f / 3.f * Mathf::PI * c.radius * c.radius * c.radius;
    }
    return 1.f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shapes and bodies

btTransform WorldImpl::objectPose(const Transform& t) const {
    return btTransform(bt(t.rotation()), bt(t.position()));
}

// Undoes the pose * com product used when a body is placed: multiplying by the inverse frame takes
// the mass frame back to the object's origin.
void WorldImpl::setObjectPose(Transform& t, const btTransform& bodyPose, const btTransform& comInv) {
    btTransform o = bodyPose * comInv;
    t.setPositionAndRotation(vec(o.getOrigin()), quat(o.getRotation()));
}

// Bakes the world scale into the primitive's dimensions and records them for the volume, thickness
// and reach calculations. The collider's centre is not part of the shape; callers put it in the
// pose.
void WorldImpl::makeShape(ColliderRec& c) {
    Vec3 s = glm::abs(c.tr->lossyScale());
    s = glm::max(s, Vec3(kMinDim));
    // Keeps the signed, unclamped scale, because callers compare it with lossyScale() to detect a
    // change. Storing the clamped s would make a mirrored or flattened object look changed on each
    // check.
    c.scale = c.tr->lossyScale();
    const ColliderShape& d = c.desc;
    std::unique_ptr<btCollisionShape> shape;
    switch (d.kind) {
        case ColliderKind::Box: {
            Vec3 h = glm::max(glm::abs(d.size) * s * 0.5f, Vec3(kMinDim));
            auto box = std::make_unique<btBoxShape>(bt(h));
            float minH = std::min({h.x, h.y, h.z});
            // The margin is capped at a tenth of the smallest half extent, so a thin box is not
            // dominated by it: half extents 0.5, 0.05, 0.5 cap it at 0.005.
            box->setMargin(std::min(settings_.defaultContactOffset, 0.1f * minH));
            c.halfExtents = h;
            c.thickness = minH;
            shape = std::move(box);
            break;
        }
        case ColliderKind::Sphere: {
            // A sphere cannot stretch, so the largest axis wins: radius 0.5 under scale (1, 2, 3)
            // becomes 1.5.
            float r = std::max(std::fabs(d.radius) * std::max({s.x, s.y, s.z}), kMinDim);
            shape = std::make_unique<btSphereShape>(r);
            c.radius = c.thickness = r;
            break;
        }
        case ColliderKind::Capsule: {
            int a = std::clamp(d.direction, 0, 2);
            // The radius scales by the larger of the two axes across the capsule; for direction 1
            // those are z and x.
            float r = std::max(std::fabs(d.radius) * std::max(s[(a + 1) % 3], s[(a + 2) % 3]), kMinDim);
            // The height includes both caps, so the radius comes off each half. Height 2 and
            // radius 0.5 at unit scale leave half = 0.5, and Bullet gets the full cylinder length
            // of 1. A height below the diameter gives 0, which is a sphere.
            float half = std::max(0.f, std::fabs(d.height) * s[a] * 0.5f - r);
            if (a == 0) shape = std::make_unique<btCapsuleShapeX>(r, 2 * half);
            else if (a == 1) shape = std::make_unique<btCapsuleShape>(r, 2 * half);
            else shape = std::make_unique<btCapsuleShapeZ>(r, 2 * half);
            c.radius = c.thickness = r;
            c.halfHeight = half;
            break;
        }
    }
    c.shapeDirty = false;
    c.shape = std::move(shape);
    // Contacts on a body are traced back to their collider through this index, since the body's
    // own filter names no single collider.
    c.shape->setUserIndex(c.slot);
}

// Walks from the collider's own object up through its parents, so the nearest body wins.
// Rigidbodies not registered with this world are passed over and the climb goes on; -1 means the
// collider is static.
int WorldImpl::bodyOwning(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        for (auto& comp : t->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->world_ == this && rb->slot_ >= 0 && bodies_[size_t(rb->slot_)] && bodies_[size_t(rb->slot_)]->rb)
                return rb->slot_;
        }
    }
    return -1;
}

// The world holds a raw pointer, so the object leaves it before being freed. The shape stays,
// because a body may be using it.
void WorldImpl::destroyColliderObjects(ColliderRec& c) {
    staticsDirty_ = true;
    if (c.objectInWorld) world_->removeCollisionObject(c.object.get());
    c.objectInWorld = false;
    c.object.reset();
}

void WorldImpl::resolveAttachments() {
    reattach_ = false;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        auto* c = colliders_[i].get();
        if (!c || !c->c) continue;
        int owner = bodyOwning(*c->c);
        bool trig = c->c->isTrigger_;
        // Only a change of owner, of trigger state or an explicit dirty mark costs any work.
        if (owner == c->body && !c->attachDirty && trig == c->trigger) continue;
        // Detach from the old owner.
        if (c->body >= 0 && c->body < int(bodies_.size()) && bodies_[size_t(c->body)]) {
            auto& b = *bodies_[size_t(c->body)];
            // Erasing from both lists works whichever one held the collider before its trigger
            // state changed.
            std::erase(b.solids, int(i));
            std::erase(b.triggers, int(i));
            b.dirty |= kRebuild;
            bodiesDirty_ = true;
        }
        c->desc = c->c->shape();
        c->desc.center = c->c->center_;
        {
            const ColliderShape& d = c->desc;
            bool bad = d.size.x < 0 || d.size.y < 0 || d.size.z < 0 || d.radius < 0 || d.height < 0;
            if (d.kind == ColliderKind::Capsule && (d.direction < 0 || d.direction > 2)) {
                Log::warningf("{}: capsule direction must be 0, 1 or 2, got {}; using {}", c->c->path(), d.direction,
                              std::clamp(d.direction, 0, 2));
            }
            if (bad) Log::warningf("{}: collider dimensions must not be negative; using their sizes", c->c->path());
        }
        c->trigger = trig;
        // With the square root, two surfaces of 0.36 store 0.6 each and multiply back to 0.36;
        // unequal ones give the geometric mean, so 0.25 against 1 gives 0.5.
        c->friction = std::sqrt(Mathf::Clamp01(c->c->friction_));  // Bullet multiplies the two sides
        c->restitution = std::sqrt(Mathf::Clamp01(c->c->bounciness_));
        c->body = owner;
        staticsDirty_ = true;
        c->attachDirty = false;
        c->shapeDirty = true;
        if (owner >= 0) {
            auto& b = *bodies_[size_t(owner)];
            auto& list = trig ? b.triggers : b.solids;
            list.push_back(int(i));
            // Ordering by id makes the lists independent of attachment order. It matters because
            // the first solid supplies the friction and restitution of the whole body.
            std::sort(list.begin(), list.end(), [this](int x, int y) { return colliders_[size_t(x)]->id < colliders_[size_t(y)]->id; });
            b.dirty |= kRebuild;
            bodiesDirty_ = true;
            // A solid is now part of its body's shape, so a separate object would be a second copy
            // in the world. A trigger keeps its own object, which the body's rebuild refreshes.
            if (!trig) destroyColliderObjects(*c);
        } else {
            buildStaticOrTrigger(*c, int(i));
        }
    }
}

void WorldImpl::buildStaticOrTrigger(ColliderRec& c, int slot) {
    // Holds the replaced shape until the function returns, because the collision object still
    // points at it until setCollisionShape below.
    std::unique_ptr<btCollisionShape> old;
    if (c.shapeDirty || !c.shape || c.scale != c.tr->lossyScale()) {
        old = std::move(c.shape);
        makeShape(c);
    }
    // Taken out and added again so that the broadphase entry picks up the new bounds, layer and
    // mask.
    if (c.objectInWorld) world_->removeCollisionObject(c.object.get());
    c.objectInWorld = false;
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    c.filter = {};
    c.filter.layer = c.tr->gameObject().layer();
    c.filter.trigger = c.trigger;
    c.filter.collider = slot;
    c.filter.body = c.body;
    btTransform pose(bt(c.tr->rotation()), bt(c.tr->TransformPoint(c.desc.center)));
    if (c.body >= 0) {
        auto& b = *bodies_[size_t(c.body)];
        c.filter.kind = b.kind;
        c.filter.optIn = b.filter.optIn;
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // Needs b.com to be current, which is why rebuildBody builds triggers last. The local pose
        // is relative to the mass frame, and updateTriggers multiplies it by the Bullet body's
        // transform; objLocal is relative to the object instead.
        btTransform bodyPose = objectPose(*b.tr) * b.com;
        c.local = bodyPose.inverse() * pose;
        c.objLocal = objectPose(*b.tr).inverse() * pose;
        o.setWorldTransform(pose);
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        c.filter.kind = Kind::Static;
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        c.local.setIdentity();
        o.setWorldTransform(pose);
        // Bullet skips a pair when neither object is active, so sleeping statics cost nothing
        // against each other.
        o.forceActivationState(ISLAND_SLEEPING);
    }
    o.setCollisionFlags(flags);
    o.setFriction(c.friction);
    o.setRestitution(c.restitution);
    // Bullet keeps this address, so the record must stay where it is while the object is in use.
    o.setUserPointer(&c.filter);
    o.setUserIndex(slot);
    // The group is the layer's single bit (layer 3 gives 8), and the mask is that layer's row of
    // the collision matrix.
    world_->addCollisionObject(&o, int(1u << c.filter.layer), int(matrix_[c.filter.layer]));
    c.objectInWorld = true;
    staticsDirty_ = true;
    c.version = c.tr->version();
}

// Requires an object already built by buildStaticOrTrigger, whose filter also supplies the slot. A
// plain move only changes the pose and bounds; a scale change needs a new shape.
void WorldImpl::updateStaticPose(ColliderRec& c) {
    if (c.scale != c.tr->lossyScale()) {
        int slot = c.filter.collider;
        buildStaticOrTrigger(c, slot);
        return;
    }
    c.object->setWorldTransform(btTransform(bt(c.tr->rotation()), bt(c.tr->TransformPoint(c.desc.center))));
    world_->updateSingleAabb(c.object.get());
    c.version = c.tr->version();
}

// A body's own shape (its one collider's primitive, a compound, or none),
// the frame Bullet moves (centre of mass and principal axes) and its inertia.
struct WorldImpl::BodyShape {
    // Not owned here: it belongs to a collider record, or to the body's compound or empty shape.
    btCollisionShape* root = nullptr;
    btTransform com = btTransform::getIdentity();
    btVector3 inertia{0, 0, 0};
};

void WorldImpl::rebuildBody(BodyRec& b, int slot) {
    Rigidbody& rb = *b.rb;
    // The negated comparison also catches NaN, and isfinite catches infinity. Writing 1 back keeps
    // the message from repeating on the next rebuild.
    if (!(rb.mass_ > 0) || !std::isfinite(rb.mass_)) {
        Log::errorf("{}: Rigidbody mass must be a positive number, got {}; using 1", rb.path(), rb.mass_);
        rb.mass_ = 1;
    }
    const bool kinematic = rb.isKinematic_;
    const Kind kind = kinematic ? Kind::Kinematic : Kind::Dynamic;
    // A full rebuild takes the body out of the world and adds it again, as a switch between
    // kinematic and dynamic needs. Otherwise the body is reshaped in place.
    const bool full = !b.inWorld || kind != b.kind || !b.body;
    std::vector<std::unique_ptr<btCollisionShape>> graveyard;  // old shapes die after the body lets go of them
    // The body may still point at this compound until setBodyShape replaces it, so it has to
    // outlive that call.
    std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);

    if (full && b.inWorld) {
        world_->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    b.dirty = 0;
    b.kind = kind;
    b.scale = b.tr->lossyScale();
    btTransform obj = objectPose(*b.tr);
    std::vector<btTransform> locals = placeSolids(b, obj, graveyard);
    const float mass = std::max(rb.mass_, 1e-4f);
    BodyShape s = bodyShape(b, locals, mass);
    // Lets users of the mass frame notice that it moved.
    if (!(s.com == b.com)) ++b.comVersion;
    b.com = s.com;
    b.comInv = s.com.inverse();
    setBodyShape(b, s, mass, full);
    b.sweepReach = sweepReach(b);
    b.sweepDisc = b.sweepReach < 0 ? 0.f : b.body->getCollisionShape()->getAngularMotionDisc();
    btTransform pose = obj * s.com;
    placeBody(b, slot, pose, full);
    b.version = b.tr->version();
    b.prev = pose;
    // Trigger colliders of this body: separate objects that follow it.
    for (int ci : b.triggers) {
        auto& c = *colliders_[size_t(ci)];
        // Comes after placeBody, because the trigger's filter copies the opt-in flag set there.
        buildStaticOrTrigger(c, ci);
    }
    jointsDirty_ = true;
}

// The solid colliders' poses in the object frame (shapes remade where they
// changed; the old ones go to the graveyard), the body's thickness, and
// whether any collider sits on another object.
std::vector<btTransform> WorldImpl::placeSolids(BodyRec& b, const btTransform& obj,
                                                std::vector<std::unique_ptr<btCollisionShape>>& graveyard) {
    btTransform objInv = obj.inverse();
    std::vector<btTransform> locals;  // solids' poses in the object frame
    b.thickness = 1e30f;
    for (int ci : b.solids) {
        auto& c = *colliders_[size_t(ci)];
        if (c.shapeDirty || !c.shape || c.scale != c.tr->lossyScale()) {
            // The old shape may still be the body's root or a child of its compound, so it is
            // parked rather than freed.
            graveyard.push_back(std::move(c.shape));
            makeShape(c);
        }
        btTransform pose(bt(c.tr->rotation()), bt(c.tr->TransformPoint(c.desc.center)));
        locals.push_back(objInv * pose);
        c.objLocal = locals.back();
        b.thickness = std::min(b.thickness, c.thickness);
        c.version = c.tr->version();
    }
    if (b.solids.empty()) b.thickness = 0.5f;
    b.foreign = false;
    // When this stays false, writeBack can skip refreshing the colliders' versions one by one.
    for (int ci : b.solids) b.foreign |= colliders_[size_t(ci)]->tr != b.tr;
    for (int ci : b.triggers) b.foreign |= colliders_[size_t(ci)]->tr != b.tr;
    return locals;
}

WorldImpl::BodyShape WorldImpl::bodyShape(BodyRec& b, const std::vector<btTransform>& locals, float mass) {
    const Rigidbody& rb = *b.rb;
    const bool kinematic = b.kind == Kind::Kinematic;
    BodyShape s;
    // An explicit centre of mass sends even a single solid down the compound path, since a
    // primitive is fixed to its own centre and could not be offset.
    if (b.solids.size() == 1 && !rb.explicitCenterOfMass_) {
        // One collider: its own primitive, framed at its centre (cheaper, and CCD needs a convex shape).
        s.root = colliders_[size_t(b.solids[0])]->shape.get();
        s.com = locals[0];
        colliders_[size_t(b.solids[0])]->local.setIdentity();
        if (!kinematic) s.root->calculateLocalInertia(mass, s.inertia);
    } else if (b.solids.empty()) {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        s.root = b.empty.get();
        if (rb.explicitCenterOfMass_) s.com.setOrigin(bt(rb.centerOfMass_));
        // From 2/5 m r² with r = 0.5, which is 0.1 m: a mass of 2 gives 0.2 on each axis.
        s.inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a 0.5 m sphere's
    } else {
        // Compound framed at the principal axes (its own inertia guess is an AABB's).
        float total = 0;
        std::vector<btScalar> masses;
        for (int ci : b.solids) masses.push_back(volumeOf(*colliders_[size_t(ci)])), total += masses.back();
        // Mass is shared by volume: volumes 1 and 3 with mass 8 get 2 and 6. A zero total falls
        // back to equal shares.
        for (auto& m : masses) m = total > 0 ? m / total * mass : mass / float(masses.size());
        btCompoundShape probe(false, int(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) probe.addChildShape(locals[i], colliders_[size_t(b.solids[i])]->shape.get());
        btTransform principal;
        probe.calculatePrincipalAxisTransform(masses.data(), principal, s.inertia);
        s.com = principal;
        // Replaces only the origin; the rotation to the principal axes stays.
        if (rb.explicitCenterOfMass_) s.com.setOrigin(bt(rb.centerOfMass_));
        b.compound = std::make_unique<btCompoundShape>(false, int(b.solids.size()));
        btTransform comInv = s.com.inverse();
        for (size_t i = 0; i < b.solids.size(); ++i) {
            auto& c = *colliders_[size_t(b.solids[i])];
            // Children are moved into the mass frame, so the compound's origin is the centre of
            // mass, as Bullet expects of a body.
            c.local = comInv * locals[i];
            b.compound->addChildShape(c.local, c.shape.get());
        }
        s.root = b.compound.get();
        if (kinematic) s.inertia.setZero();
    }
    return s;
}

// Makes the Bullet body, or gives it the new shape and mass, with its surface.
void WorldImpl::setBodyShape(BodyRec& b, const BodyShape& s, float mass, bool full) {
    const bool kinematic = b.kind == Kind::Kinematic;
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0.f : mass, nullptr, s.root, s.inertia);
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        btCollisionShape* prevRoot = b.body->getCollisionShape();
        b.body->setCollisionShape(s.root);
        // Cached pairs hold collision algorithms picked for the old shape, so an in-place swap
        // must drop them. A full rebuild has already left the world.
        if (!full && prevRoot != s.root && b.body->getBroadphaseHandle())
            world_->getPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), dispatcher_.get());
        b.body->setMassProps(kinematic ? 0.f : mass, s.inertia);
    }
    btRigidBody& body = *b.body;
    // Has to follow setMassProps, which marks a body of zero mass as static; a kinematic body must
    // carry only the kinematic flag.
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
    body.setDamping(0, 0);  // drag is ours: Bullet's damping cannot express more than 1 per second
    body.setSleepingThresholds(settings_.linearSleepThreshold, settings_.angularSleepThreshold);
    if (!b.solids.empty()) {
        auto& c0 = *colliders_[size_t(b.solids[0])];
        body.setFriction(c0.friction);
        body.setRestitution(c0.restitution);
    } else {
        // Square root again, to match the way collider friction is stored.
        body.setFriction(std::sqrt(settings_.defaultFriction));
        body.setRestitution(0);
    }
}

// Pose, filter, gravity, CCD, world membership and activation.
void WorldImpl::placeBody(BodyRec& b, int slot, const btTransform& pose, bool full) {
    const Rigidbody& rb = *b.rb;
    const bool kinematic = b.kind == Kind::Kinematic;
    btRigidBody& body = *b.body;
    if (full) {
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
    } else {
        // Reshaped in place: a kinematic body keeps its previous pose, so the
        // step derives the velocity of its (moving) centre.
        body.setWorldTransform(pose);
        if (!kinematic) body.setInterpolationWorldTransform(pose);
    }
    b.filter.layer = b.tr->gameObject().layer();
    b.filter.kind = b.kind;
    b.filter.optIn = rb.reportKinematicContacts_;
    b.filter.body = slot;
    // Tells colliderOf to look at the shape's user index instead.
    b.filter.collider = -1;
    body.setUserPointer(&b.filter);
    body.setUserIndex(slot);
    // Must be set before addRigidBody, which otherwise gives a dynamic body the world's gravity.
    if (rb.useGravity_) body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (!kinematic && rb.collisionDetectionMode_ != CollisionDetectionMode::Discrete) {
        // With thickness 0.5, sweeping starts once a step moves the body more than 0.25, using a
        // sphere of radius 0.4 that is smaller than the body's thickness.
        body.setCcdMotionThreshold(0.5f * b.thickness);
        body.setCcdSweptSphereRadius(0.8f * b.thickness);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
    if (full) {
        world_->addRigidBody(&body, int(1u << b.filter.layer), int(matrix_[b.filter.layer]));
        b.inWorld = true;
    } else {
        world_->updateSingleAabb(&body);
    }
    body.setGravity(rb.useGravity_ && !kinematic ? bt(gravity_) : btVector3(0, 0, 0));
    if (kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Forced because a body that was kinematic still has DISABLE_DEACTIVATION, which an
        // ordinary state change does not override.
        if (full) body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    // A velocity stored on the record is handed over once; clearing the flag keeps a later rebuild
    // from applying it again.
    if (b.hasVelocity) body.setLinearVelocity(b.setVel), b.hasVelocity = false;
    if (b.hasAngularVelocity) body.setAngularVelocity(b.setAngVel), b.hasAngularVelocity = false;
}

// Only a body of one convex solid is swept; its reach bounds how far a
// turn moves any of its points. Found once per rebuild, not every step.
float WorldImpl::sweepReach(const BodyRec& b) const {
    // -1 marks a body that is not swept. A single solid with an explicit centre of mass sits in a
    // compound, which is not convex, so it is excluded too.
    if (b.solids.size() != 1 || !b.body->getCollisionShape()->isConvex()) return -1;
    const auto& c = *colliders_[size_t(b.solids[0])];
    // Half the box's diagonal, the distance to a corner: half extents of 0.5 give about 0.866.
    if (c.desc.kind == ColliderKind::Box) return c.halfExtents.length();
    if (c.desc.kind == ColliderKind::Capsule) return c.radius + c.halfHeight;
    // Only a sphere gets here, and its thickness is its radius.
    return b.thickness;
}

// Carries the triggers along with the Bullet body, using the mass-frame poses from
// buildStaticOrTrigger. It sets transforms only and does not refresh the bounds.
void WorldImpl::updateTriggers(BodyRec& b) {
    if (b.triggers.empty()) return;
    const btTransform& pose = b.body->getWorldTransform();
    for (int ci : b.triggers) {
        auto& c = *colliders_[size_t(ci)];
        if (c.object) c.object->setWorldTransform(pose * c.local);
    }
}

}  // namespace engine::detail
