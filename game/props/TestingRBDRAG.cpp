#include "game/props/TestingRBDRAG.h"

#include "engine/input/Input.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/combat/DragJoint.h"
#include "game/opponents/ExpressionsManager.h"
#include "game/opponents/OpponentScript.h"

void TestingRBDRAG::reflect(Reflector<TestingRBDRAG>& r) {
    r.field("maxDistance", &TestingRBDRAG::maxDistance)
        .field("drag", &TestingRBDRAG::drag)
        .field("angularDrag", &TestingRBDRAG::angularDrag)
        .field("attachToCenterOfMass", &TestingRBDRAG::attachToCenterOfMass)
        .field("activeLayer", &TestingRBDRAG::activeLayer);
}

// A camera on this object takes precedence over the main one. The result may be null, and then
// Update picks nothing.
Camera* TestingRBDRAG::FindCamera() const {
    if (Camera* own = GetComponent<Camera>()) return own;
    return Camera::main();
}

CharacterJoint* TestingRBDRAG::EnsureJoint() {
    if (springJoint) return springJoint.get();
    // No parent: the joint must not move with whatever the dragger sits on.
    springJoint = DragJoint::Create(engine(), "Rigidbody dragger", nullptr);
    return springJoint.get();
}

void TestingRBDRAG::Update() {
    if (!Input::GetMouseButtonDown(0) || EventSystem::PressStartedOverUI()) return;
    Camera* cam = FindCamera();
    if (!cam) return;
    RaycastHit hit;
    if (!Physics::Raycast(cam->ScreenPointToRay(Input::mousePosition()), hit, maxDistance, activeLayer)) return;
    Rigidbody* body = hit.rigidbody.get();
    if (!body) return;
    if (Collider* c = hit.collider.get())
        if (OpponentScript* o = c->gameObject().GetComponentInParent<OpponentScript>()) {
            o->ActivateRagdoll(transform().forward(), 0.f);
            // Picked up and dangled: the face of one the arm grabs.
            if (ExpressionsManager* e = o->expressionsManager.get(); e && !o->isDead) e->ShowGrabingExpression();
        }

    CharacterJoint* joint = EnsureJoint();
    Transform& jt = joint->transform();
    // A kinematic body moved by its transform takes the move as its
    // velocity, and the joint would pass the jump from the last pick on to
    // the new body (100 m/s and more, through the floor). Out of the world
    // and back, the body starts at rest at the new point.
    joint->gameObject().SetActive(false);
    jt.setPosition(hit.point);
    joint->gameObject().SetActive(true);
    Vec3 anchor(0);
    if (attachToCenterOfMass) {
        Vec3 world = transform().rotation() * body->centerOfMass() + body->position();
        anchor = jt.InverseTransformPoint(world);
    }
    joint->setAnchor(anchor);
    joint->setConnectedBody(body);
    StartCoroutine(DragObject(hit.distance));
}

// Takes the nearest hit that has no rigid body, so the held body and other loose ones never
// shorten the ray. With distance 8 and the floor at 5 the result is 4.7; a wall at 0.2 gives 0,
// not a point behind the ray's origin.
float TestingRBDRAG::HeldDistance(const Ray& ray, float distance) {
    float d = distance;
    for (const RaycastHit& h : Physics::RaycastAll(ray.origin, ray.direction, distance, Physics::DefaultRaycastLayers,
                                                   QueryTriggerInteraction::Ignore))
        if (!h.rigidbody) d = std::min(d, std::max(0.f, h.distance - kSurfaceGap));
    return d;
}

Routine TestingRBDRAG::DragObject(float distance) {
    CharacterJoint* joint = springJoint.get();
    Rigidbody* first = joint ? joint->connectedBody() : nullptr;
    if (!first) co_return;
    Ref<Rigidbody> body = first;
    // Saved before the drag values are overwritten, because the release below puts them back.
    float oldDrag = first->drag(), oldAngularDrag = first->angularDrag();
    first->setDrag(drag);
    first->setAngularDrag(angularDrag);
    Ref<Camera> cam = FindCamera();

    while (Input::GetMouseButton(0)) {
        // The camera and joint may be destroyed between frames, so both are checked again on each
        // pass.
        if (Camera* c = cam.get(); c && springJoint) {
            Ray ray = c->ScreenPointToRay(Input::mousePosition());
            // The cap starts from the original pick distance every frame, so the body returns to
            // its full distance once the pointer leaves the obstacle.
            springJoint->transform().setPosition(ray.GetPoint(HeldDistance(ray, distance)));
        }
        co_await NextFrame{};
    }
    if (springJoint && springJoint->connectedBody()) {
        if (Rigidbody* b = body.get()) {
            b->setDrag(oldDrag);
            b->setAngularDrag(oldAngularDrag);
        }
        // Empties the joint but keeps it for the next pick.
        springJoint->setConnectedBody(nullptr);
    }
}

// The joint object has no parent, so it would outlive this component if it were not destroyed
// here.
void TestingRBDRAG::OnDestroy() {
    if (springJoint) Destroy(&springJoint->gameObject());
}
