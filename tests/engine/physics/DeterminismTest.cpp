/*
 * Runs the same pile of boxes and joints in separate engines and compares a hash of the final
 * physics state.
 */
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {

// A pile of boxes and jointed pairs knocked over: the same steps give the same bits.
static uint64_t runPile(int stepsToRun) {
    // Each call has its own engine, so no state carries over between runs.
    engine::Engine e;
    PhysicsWorld& w = e.service<PhysicsWorld>();
    SceneObject* floor = e.CreateObject("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({40, 1, 40});
    Rigidbody* first = nullptr;
    for (int i = 0; i < 12; ++i) {
        SceneObject* b = e.CreateObject("Box" + std::to_string(i));
        b->transform().setPosition({0.1f * float(i % 3), 0.5f + 1.05f * float(i), 0.05f * float(i % 2)});
        b->AddComponent<BoxCollider>();
        auto* rb = b->AddComponent<Rigidbody>();
        // Boxes 1, 4, 7 and 10 are joined to the box just below, since first holds the body made
        // in the previous pass.
        if (i % 3 == 1) {
            auto* j = b->AddComponent<CharacterJoint>();
            j->setConnectedBody(first);
            j->setAnchor({0, -0.5f, 0});
        }
        first = rb;
    }
    for (int i = 0; i < stepsToRun; ++i) {
        // After the loop above, first is the top box, Box11, so the impulse hits the pile's top.
        if (i == 30) first->AddForce({300, 0, 100}, ForceMode::Impulse);
        w.Step();
    }
    return w.StateHash();
}

TEST(DeterminismTest, TwoIdenticalRunsGiveTheSameStateHash) {
    uint64_t a = runPile(200);
    uint64_t b = runPile(200);
    EXPECT_EQ(a, b);
    // One step fewer must change the hash, or equal hashes would prove little.
    EXPECT_NE(a, runPile(199));
}

}  // namespace physics_test
