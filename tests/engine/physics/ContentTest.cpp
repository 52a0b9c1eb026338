/*
 * Loads a scene written as JSON and checks that the physics fields arrive in the components, then
 * checks how unusable values are handled. The fixture's config writes the scene file and points
 * the engine at its directory; the first test loads it, compares the fields and steps the world to
 * see the joint and colliders work. The second test builds its objects in code and listens to the
 * log while it steps.
 */
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {

// Physics components as content declares them: the field names game templates use.
class PhysicsContentTest : public PhysicsFixture {
protected:
    // The scene must be on disk before the engine is asked to load it, so it is written here,
    // where the content directory is chosen.
    engine::EngineConfig config() override {
        std::filesystem::create_directories(dir.path / "scenes");
        std::ofstream(dir.path / "scenes" / "Dolls.json") << R"({
          "name": "Dolls",
          "settings": {"physics": {"ignore": [[6, 7]]}},
          "objects": [
            {"name": "Floor", "tag": "Ground", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [20, 1, 20], "friction": 0.9}]},
            {"name": "Root", "position": [0, 1, 0], "layer": 6,
             "components": [{"type": "Rigidbody", "mass": 5, "drag": 0.5, "angularDrag": 2,
                             "collisionDetectionMode": "Continuous", "interpolation": "None"},
                            {"type": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 1, "center": [0, 0.1, 0]}],
             "children": [
               {"name": "Arm", "position": [0.5, 0, 0],
                "components": [{"type": "Rigidbody", "mass": 1, "isKinematic": true, "reportKinematicContacts": true},
                               {"type": "SphereCollider", "radius": 0.1, "isTrigger": false},
                               {"type": "CharacterJoint", "connectedBody": "Root", "anchor": [-0.1, 0, 0],
                                "axis": [1, 0, 0], "swingAxis": [0, 0, 1], "lowTwistLimit": -10, "highTwistLimit": 30,
                                "swing1Limit": 45, "swing2Limit": 20, "enableCollision": false}]}
             ]},
            {"name": "Zone", "position": [3, 0, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0]}]}
          ]
        })";
        engine::EngineConfig c;
        c.contentDir = dir.str();
        return c;
    }
    testing_support::TempDir dir;
};

TEST_F(PhysicsContentTest, FieldsLoadByTheirContentNames) {
    ASSERT_TRUE(engine->LoadSceneNow("Dolls"));
    SceneObject* root = engine->FindObject("Root");
    ASSERT_TRUE(root);
    Rigidbody* body = root->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(body->mass(), 5);
    EXPECT_FLOAT_EQ(body->drag(), 0.5f);
    EXPECT_EQ(body->collisionDetectionMode(), CollisionDetectionMode::Continuous);
    EXPECT_EQ(body->interpolation(), RigidbodyInterpolation::None);
    // The expected height is the capsule's own centre. The arm's sphere belongs to the arm's
    // Rigidbody and does not count towards the root's centre of mass.
    EXPECT_NEAR(body->centerOfMass().y, 0.1f, 1e-5f);
    Transform* armT = root->transform().Find("Arm");
    ASSERT_TRUE(armT);
    SceneObject* arm = &armT->gameObject();
    EXPECT_TRUE(arm->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_TRUE(arm->GetComponent<Rigidbody>()->reportKinematicContacts());
    auto* joint = arm->GetComponent<CharacterJoint>();
    // The scene refers to the body by object name, and loading must turn "Root" into that object's
    // Rigidbody.
    EXPECT_EQ(joint->connectedBody(), body);
    EXPECT_FLOAT_EQ(joint->highTwistLimit(), 30);
    EXPECT_FALSE(world->layersCollide(6, 7));
    // The joint is asked whether it is connected only after the world has stepped with the loaded
    // bodies.
    steps(5);
    EXPECT_TRUE(joint->isConnected());
    RaycastHit hit;
    // The ray falls from y = 5 at x = 3. The zone's box is centred at y = 1, above the floor's top
    // at 0, so it is met first, which also shows that this query reports triggers. The mask ~0 has
    // every layer bit set.
    ASSERT_TRUE(world->Raycast({3, 5, 0}, {0, -1, 0}, hit, 10, ~0));
    EXPECT_EQ(hit.collider->gameObject().name(), "Zone");
    EXPECT_TRUE(hit.collider->isTrigger());
}

TEST_F(PhysicsContentTest, BadValuesAreReportedWithTheObjectAndReplaced) {
    std::vector<std::string> errors;
    // Only the address of this variable matters: it is the key under which the listener is added
    // and later removed.
    int token = 0;
    Log::onMessage().add(&token, [&](const std::string& m, LogKind k) {
        // Information messages are left out, so the count below covers just the complaints.
        if (k != LogKind::Info) errors.push_back(m);
    });
    SceneObject* o = make("Broken");
    o->AddComponent<SphereCollider>();
    auto* rb = o->AddComponent<Rigidbody>();
    rb->setMass(-3);  // refused at once, kept at 1
    EXPECT_FLOAT_EQ(rb->mass(), 1);
    SceneObject* c = make("Capsule");
    c->AddComponent<CapsuleCollider>()->setDirection(7);
    // Stepping gives the world the chance to take up both objects, and two steps show that a bad
    // value is not reported again on each one.
    steps(2);
    // The listener holds a reference to the local vector, so it has to be removed before the test
    // returns.
    Log::onMessage().removeAll(&token);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Broken"), std::string::npos);
    EXPECT_NE(errors[1].find("Capsule"), std::string::npos);
    // The direction of 7 was replaced by 1, so the capsule remains usable.
    EXPECT_EQ(c->GetComponent<CapsuleCollider>()->direction(), 1);
}

}  // namespace physics_test
