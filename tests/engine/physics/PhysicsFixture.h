/*
 * Gives physics tests ready-made bodies, a recorder of contact events and two ways to let time
 * pass. The builders return objects that the engine owns, placed in world space and open to
 * further changes by the test. A log hears just what happens after it is attached, so it goes on
 * before the touch. steps() drives the physics world directly, while framesFor() runs whole engine
 * frames, which also carry out pending destroys.
 */
#pragma once
// A physics world with a floor: make bodies, step N times, read poses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace physics_test {

using namespace engine;

// Counts the contact calls its object receives.
class ContactLog : public Component {
public:
    struct Entry {
        std::string other;  // the other side's object name (body object, else collider object)
        Vec3 relativeVelocity{0};
        int contacts = 0;
        // The world's step count when the event came in, to tell when a touch was reported.
        long step = 0;
    };
    std::vector<Entry> collisions;
    std::vector<std::string> triggers;
    // Copies out what a test needs, since the event's storage is used again in later steps. A
    // collision without a body object is logged as "?".
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back({c.gameObject ? c.gameObject->name() : "?", c.relativeVelocity, c.contactCount(),
                              engine().service<PhysicsWorld>().stepCount()});
    }
    void OnTriggerEnter(Collider& other) override { triggers.push_back(other.gameObject().name()); }
};

class PhysicsFixture : public testing_support::EngineFixture {
protected:
    // The base class has to run first, because it makes the engine that the world is taken from.
    void SetUp() override {
        EngineFixture::SetUp();
        world = &engine->service<PhysicsWorld>();
    }

    // The box is 1 m thick and centred half a metre below top, so its upper face lies exactly at
    // top.
    SceneObject* floor(float top = 0) {
        SceneObject* o = make("Floor");
        o->setTag("Ground");
        o->transform().setPosition({0, top - 0.5f, 0});
        o->AddComponent<BoxCollider>()->setSize({40, 1, 40});
        return o;
    }
    // The position is set after parenting and is in world space, so a child's pos is not an offset
    // from its parent.
    SceneObject* box(const std::string& name, Vec3 pos, Vec3 size = Vec3(1), float mass = 1, bool kinematic = false,
                     Transform* parent = nullptr) {
        SceneObject* o = make(name, parent);
        o->transform().setPosition(pos);
        o->AddComponent<BoxCollider>()->setSize(size);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->setMass(mass);
        rb->setIsKinematic(kinematic);
        return o;
    }
    SceneObject* sphere(const std::string& name, Vec3 pos, float radius = 0.5f, float mass = 1, bool kinematic = false) {
        SceneObject* o = make(name);
        o->transform().setPosition(pos);
        o->AddComponent<SphereCollider>()->setRadius(radius);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->setMass(mass);
        rb->setIsKinematic(kinematic);
        return o;
    }
    static Rigidbody* rb(SceneObject* o) { return o->GetComponent<Rigidbody>(); }
    static ContactLog* logOn(SceneObject* o) { return o->AddComponent<ContactLog>(); }

    // Physics steps by hand (FixedUpdate does not run).
    void steps(int n) {
        // No engine frame runs here, so an object passed to Destroy stays until the test calls
        // engine->Step().
        for (int i = 0; i < n; ++i) world->Step();
    }
    // Frames until n more physics steps have run (FixedUpdate, contacts, destroys).
    void framesFor(int n) {
        // Counts physics steps and not frames, because a frame need not hold exactly one step: in
        // slow motion many frames go by between two.
        long target = world->stepCount() + n;
        while (world->stepCount() < target) engine->Step();
    }

    // Belongs to the engine; a test that sets up a new engine must fetch it again.
    PhysicsWorld* world = nullptr;
    // The step length in seconds that the tests calculate with; changing it here does not change
    // the world's own step.
    static constexpr float dt = 0.02f;
};

}  // namespace physics_test
