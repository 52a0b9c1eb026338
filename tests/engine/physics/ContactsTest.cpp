/*
 * Checks which enter events the physics world raises for touching pairs, which side hears them,
 * how often, and what they carry. A test builds objects with the fixture's helpers, hangs a
 * ContactLog on those it listens to before they meet, advances time and then reads the logs. Moves
 * made through transforms are followed by steps(), which drives the physics alone; tests that need
 * destroys or whole frames use framesFor() or engine->Step(). Loops over cases destroy their
 * objects and run a frame at the end, so that nothing from one case is left to touch the next. The
 * last fixture loads scenes from disk to check the layer matrix and gravity they set.
 */
#include <fstream>

#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {

class ContactsTest : public PhysicsFixture {};

// A growing scale moves the arm's far end although its position never changes; that must count as
// motion, both for touching and for pushing.
TEST_F(ContactsTest, StretchedKinematicArmTouchesAndPushesADynamicBodyOnce) {
    SceneObject* arm = make("Arm");
    auto* box = arm->AddComponent<BoxCollider>();
    box->setSize({0.2f, 0.2f, 1});
    // Centre 0.5 with length 1 puts the box from z 0 to 1, so the z scale equals the reach of the
    // arm in metres.
    box->setCenter({0, 0, 0.5f});
    auto* body = arm->AddComponent<Rigidbody>();
    body->setIsKinematic(true);
    body->setReportKinematicContacts(true);
    ContactLog* armLog = logOn(arm);
    SceneObject* target = sphere("Target", {0, 0, 3}, 0.3f);
    rb(target)->setUseGravity(false);
    ContactLog* targetLog = logOn(target);
    steps(2);
    for (int i = 1; i <= 10; ++i) {
        // The reach goes 1.6, 2.2, 2.8 and so on up to 4. The target's near side is at 3 - 0.3 =
        // 2.7, so the third pass is the first to meet it. From the fifth pass on the scale stays
        // at 4.
        arm->transform().setLocalScale({1, 1, std::min(1.f + 0.6f * float(i), 4.f)});
        steps(1);
    }
    steps(5);
    // Later passes go on stretching and holding the arm after the first touch, and none of them
    // may add a second event.
    ASSERT_EQ(armLog->collisions.size(), 1u);
    ASSERT_EQ(targetLog->collisions.size(), 1u);
    EXPECT_EQ(armLog->collisions[0].other, "Target");
    EXPECT_EQ(targetLog->collisions[0].other, "Arm");
    EXPECT_GE(targetLog->collisions[0].contacts, 1);
    EXPECT_GT(rb(target)->velocity().z, 0.5f);  // pushed along the arm
}

// The limb spans z 3.94 to 4.06. The arm's reach jumps from 0.1 to 4 and then to 8, so it meets
// the limb in one step and is far past it in the next; both together must count as one touch.
TEST_F(ContactsTest, ArmStretchedAcrossALimbWithinTwoStepsStillTouchesIt) {
    // Alive opponents' limbs are kinematic: only the opted-in arm hears of it.
    for (bool limbKinematic : {true, false}) {
        SceneObject* arm = make("Arm");
        auto* box = arm->AddComponent<BoxCollider>();
        box->setSize({0.15f, 0.15f, 1});
        box->setCenter({0, 0, 0.5f});
        auto* body = arm->AddComponent<Rigidbody>();
        body->setIsKinematic(true);
        body->setReportKinematicContacts(true);
        ContactLog* armLog = logOn(arm);
        SceneObject* limb = make("Limb");
        limb->transform().setPosition({0, 0, 4});
        auto* cap = limb->AddComponent<CapsuleCollider>();
        cap->setRadius(0.06f);
        cap->setHeight(0.5f);
        auto* lb = limb->AddComponent<Rigidbody>();
        lb->setIsKinematic(limbKinematic);
        lb->setUseGravity(false);
        ContactLog* limbLog = logOn(limb);
        arm->transform().setLocalScale({1, 1, 0.1f});
        // Settles the short arm first, so that the jump in scale comes from a pose the world has
        // already stepped.
        steps(2);
        arm->transform().setLocalScale({1, 1, 4.f});
        steps(1);
        arm->transform().setLocalScale({1, 1, 8.f});
        steps(3);
        EXPECT_EQ(armLog->collisions.size(), 1u) << limbKinematic;
        // A kinematic limb that has not opted in hears nothing even though the arm does; a dynamic
        // limb hears of the same touch.
        EXPECT_EQ(limbLog->collisions.size(), limbKinematic ? 0u : 1u) << limbKinematic;
        // Both objects must be gone before the next round makes new ones at the same places, and
        // the frame below carries the destroys out.
        engine->Destroy(arm);
        engine->Destroy(limb);
        engine->Step();
    }
}

TEST_F(ContactsTest, AFastKinematicFistIsSweptThroughWhatItPasses) {
    SceneObject* fist = sphere("Fist", {0, 0, 0}, 0.1f, 1, true);
    rb(fist)->setReportKinematicContacts(true);
    ContactLog* fistLog = logOn(fist);
    SceneObject* limb = make("Limb");
    limb->transform().setPosition({0, 0, 3});
    auto* cap = limb->AddComponent<CapsuleCollider>();
    cap->setRadius(0.06f);
    cap->setHeight(0.5f);
    auto* lb = limb->AddComponent<Rigidbody>();
    lb->setUseGravity(false);
    ContactLog* limbLog = logOn(limb);
    steps(2);
    for (float z : {2.f, 4.f, 6.f}) {  // 2 m a step: never overlapping at a step's end
        fist->transform().setPosition({0, 0, z});
        steps(1);
    }
    steps(2);
    ASSERT_EQ(fistLog->collisions.size(), 1u);
    EXPECT_EQ(fistLog->collisions[0].other, "Limb");
    ASSERT_EQ(limbLog->collisions.size(), 1u);
    EXPECT_GT(lb->velocity().z, 50.f);  // carried along at the fist's 100 m/s
}

// A fast kinematic body finds, along its path, what it may touch (dynamic
// bodies; anything when it opted in) and nothing beside the path.
TEST_F(ContactsTest, AFastKinematicSweepFindsWhatItMayTouchOnItsPath) {
    enum Target { Dynamic, Kinematic, Static };
    // Each row gives one fist setting and one target, and whether a touch is due. With both radii
    // at 0.1, a target 0.5 to the side leaves a gap of 0.3 to the path.
    struct Case {
        bool optIn;
        Target target;
        float side;  // the target's distance from the path
        bool touched;
    } cases[] = {
        {false, Dynamic, 0, true}, {false, Dynamic, 0.5f, false}, {false, Kinematic, 0, false}, {false, Static, 0, false},
        {true, Static, 0, true},   {true, Kinematic, 0, true},    {true, Static, 0.5f, false},  {true, Dynamic, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opted in " << c.optIn << ", target " << c.target << ", " << c.side << " m aside");
        SceneObject* fist = sphere("Fist", {0, 0, 0}, 0.1f, 1, true);
        rb(fist)->setReportKinematicContacts(c.optIn);
        ContactLog* fistLog = logOn(fist);
        SceneObject* target = make("Target");
        target->transform().setPosition({c.side, 0, 3});
        target->AddComponent<SphereCollider>()->setRadius(0.1f);
        // A static target is a collider without a Rigidbody; the other two kinds differ in the
        // kinematic flag alone.
        if (c.target != Static) {
            auto* b = target->AddComponent<Rigidbody>();
            b->setUseGravity(false);
            b->setIsKinematic(c.target == Kinematic);
        }
        steps(2);
        for (float z : {2.f, 4.f, 6.f}) {  // 2 m a step: never overlapping at a step's end
            fist->transform().setPosition({0, 0, z});
            steps(1);
        }
        steps(2);
        // A touch with a dynamic body is heard on both sides, else only by an opted-in body.
        EXPECT_EQ(fistLog->collisions.size(), c.touched && (c.optIn || c.target == Dynamic) ? 1u : 0u);
        // A static target has no Rigidbody to read, and a kinematic one is not pushed, so speed is
        // compared for dynamic targets alone.
        if (c.target == Dynamic) {
            // Comparing two truth values checks both ways: a target on the path must be carried
            // along, one beside it must not reach that speed.
            EXPECT_EQ(rb(target)->velocity().z > 50.f, c.touched);  // carried along at the fist's 100 m/s
        }
        engine->Destroy(fist);
        engine->Destroy(target);
        engine->Step();
    }
}

// The sweep must neither hit a static collider that has left nor miss one that has just joined.
TEST_F(ContactsTest, ASweepRightAfterStaticCollidersLeaveOrJoinSeesTheWorldAsItIsNow) {
    SceneObject* fist = sphere("Fist", {0, 0, 0}, 0.1f, 1, true);
    rb(fist)->setReportKinematicContacts(true);
    ContactLog* log = logOn(fist);
    SceneObject* gone = make("Gone");
    gone->transform().setPosition({0, 0, 3});
    // This box lies across the path around z 3, where the sweep from 2 to 4 would meet it if it
    // were still known to the world.
    gone->AddComponent<BoxCollider>();
    steps(2);
    engine->Destroy(gone);
    engine->Step();  // the destroy happens at the frame's end
    SceneObject* wall = make("Wall");
    wall->transform().setPosition({0, 0, 5});
    // The wall spans z 4.9 to 5.1. The fist ends at 4.1 before it and starts at 5.9 after it, so
    // again the sweep alone can find it.
    wall->AddComponent<BoxCollider>()->setSize({1, 1, 0.2f});
    for (float z : {2.f, 4.f, 6.f}) {
        fist->transform().setPosition({0, 0, z});
        steps(1);
    }
    // Exactly one event, from the wall, also shows that the destroyed box gave none.
    ASSERT_EQ(log->collisions.size(), 1u);
    EXPECT_EQ(log->collisions[0].other, "Wall");
}

// Events are filled in storage kept from earlier steps: each carries only
// its own contacts and sides.
TEST_F(ContactsTest, EachContactEventCarriesOnlyItsOwnPairsContacts) {
    floor();
    // The crate's underside starts 0.1 above the floor, a fall of about 7 steps, so 30 steps leave
    // it landed and at rest.
    SceneObject* crate = box("Crate", {0, 0.6f, 0}, Vec3(1));  // lands flat: several points
    ContactLog* crateLog = logOn(crate);
    framesFor(30);
    ASSERT_EQ(crateLog->collisions.size(), 1u);
    EXPECT_GE(crateLog->collisions[0].contacts, 3);
    // The ball lands after the crate's event with its several points; any of them left over in the
    // reused storage would raise the ball's count above 1.
    SceneObject* ball = sphere("Ball", {4, 0.6f, 0}, 0.5f);  // one point
    ContactLog* ballLog = logOn(ball);
    framesFor(30);
    ASSERT_EQ(ballLog->collisions.size(), 1u);
    EXPECT_EQ(ballLog->collisions[0].other, "Floor");
    EXPECT_EQ(ballLog->collisions[0].contacts, 1);
    // The crate has rested on the floor all this time, and resting on is not a new touch.
    EXPECT_EQ(crateLog->collisions.size(), 1u);
}

TEST_F(ContactsTest, KinematicAndStaticPairsRaiseNothingUnlessOptedIn) {
    floor();
    // Its underside is at -0.1, so it overlaps the floor from the first step without having to
    // move.
    SceneObject* k = box("Kinematic", {0, 0.4f, 0}, Vec3(1), 1, true);  // sinks into the floor
    ContactLog* log = logOn(k);
    steps(3);
    EXPECT_TRUE(log->collisions.empty());
    // The pair already overlaps when the body opts in, and the touch must still be reported from
    // then on.
    rb(k)->setReportKinematicContacts(true);
    steps(3);
    ASSERT_EQ(log->collisions.size(), 1u);
    EXPECT_EQ(log->collisions[0].other, "Floor");
}

// The fastest shot covers 400 * 0.02 = 8 m in a step, more than the 6 m to the limb, so it would
// be beyond the limb before any overlap could be seen.
TEST_F(ContactsTest, ProjectilesAtLaunchSpeedsDoNotPassThroughALimb) {
    // BulletSpeed 1000 N over one 0.02 s step: 20 m/s per kg; light projectiles go far faster.
    for (float speed : {20.f, 100.f, 200.f, 400.f}) {
        SceneObject* limb = make("Limb");
        limb->transform().setPosition({0, 0, 6});
        auto* cap = limb->AddComponent<CapsuleCollider>();
        cap->setRadius(0.06f);
        cap->setHeight(0.4f);
        cap->setDirection(0);
        auto* lb = limb->AddComponent<Rigidbody>();
        lb->setUseGravity(false);
        lb->setMass(3);
        SceneObject* shot = sphere("Shot", {0, 0, 0}, 0.05f, 0.1f);
        rb(shot)->setUseGravity(false);
        rb(shot)->setCollisionDetectionMode(CollisionDetectionMode::Continuous);
        ContactLog* log = logOn(shot);
        steps(1);
        // An impulse is mass times speed; with a mass of 0.1 the shot leaves at the speed of the
        // case.
        rb(shot)->AddForce({0, 0, speed * 0.1f}, ForceMode::Impulse);
        // Enough steps for 12 m, twice the way to the limb, and 3 more: about 33 steps at 20 m/s,
        // 4 at 400 m/s.
        steps(int(12.f / (speed * dt)) + 3);
        ASSERT_EQ(log->collisions.size(), 1u) << speed;
        EXPECT_EQ(log->collisions[0].other, "Limb") << speed;
        // The limb moves when struck, so the shot is compared with where the limb is now, not with
        // where it began.
        EXPECT_LT(shot->transform().position().z, limb->transform().position().z) << speed;
        // Even at 20 m/s the shot brings a momentum of 2; shared by 3.1 kg that is about 0.65 m/s,
        // well over the bound.
        EXPECT_GT(rb(limb)->velocity().z, 0.1f) << speed;
        engine->Destroy(limb);
        engine->Destroy(shot);
        engine->Step();
    }
}

// The zone spans z 4 to 6 and the ball moves 0.1 m a step, so it overlaps the zone from z 3.75 to
// 6.25, for some 25 steps. Those must give one event on each side, and leaving must make room for
// a second.
TEST_F(ContactsTest, TriggerEntryIsReportedOncePerEntry) {
    SceneObject* zone = make("Zone");
    zone->transform().setPosition({0, 0, 5});
    auto* tb = zone->AddComponent<BoxCollider>();
    tb->setSize({2, 2, 2});
    tb->setIsTrigger(true);
    ContactLog* zoneLog = logOn(zone);
    SceneObject* ball = sphere("Ball", {0, 0, 0}, 0.25f);
    rb(ball)->setUseGravity(false);
    ContactLog* ballLog = logOn(ball);
    steps(1);
    rb(ball)->setVelocity({0, 0, 5});
    steps(100);  // 10 m: through the zone and out
    EXPECT_EQ(zoneLog->triggers, std::vector<std::string>{"Ball"});
    EXPECT_EQ(ballLog->triggers, std::vector<std::string>{"Zone"});
    EXPECT_TRUE(ballLog->collisions.empty());
    EXPECT_GT(ball->transform().position().z, 9.f);  // triggers do not push
    rb(ball)->setVelocity({0, 0, -5});
    steps(100);  // back through: a second entry
    EXPECT_EQ(zoneLog->triggers.size(), 2u);
}

// Both boxes sit at the same place and neither has a Rigidbody, so they overlap all the time
// without raising a trigger event.
TEST_F(ContactsTest, AStaticTriggerIgnoresStaticColliders) {
    SceneObject* zone = make("Zone");
    auto* tb = zone->AddComponent<BoxCollider>();
    tb->setIsTrigger(true);
    ContactLog* log = logOn(zone);
    make("Wall")->AddComponent<BoxCollider>();
    steps(3);
    EXPECT_TRUE(log->triggers.empty());
}

TEST_F(ContactsTest, BothSidesHearOfATouchWithTheBodyAndColliderObjects) {
    floor();
    SceneObject* root = make("Root");
    root->transform().setPosition({0, 1, 0});
    // The root has the body but no collider, and the foot has the collider but no body; one touch
    // must reach the logs on both.
    root->AddComponent<Rigidbody>();
    SceneObject* foot = make("Foot", &root->transform());
    foot->AddComponent<SphereCollider>()->setRadius(0.3f);
    ContactLog* rootLog = logOn(root);
    ContactLog* footLog = logOn(foot);
    ContactLog* floorLog = logOn(engine->FindObject("Floor"));
    steps(60);
    ASSERT_EQ(rootLog->collisions.size(), 1u);
    ASSERT_EQ(footLog->collisions.size(), 1u);
    ASSERT_EQ(floorLog->collisions.size(), 1u);
    EXPECT_EQ(floorLog->collisions[0].other, "Root");  // the body's object
    // The foot falls 0.7 m, which gives about 3.7 m/s. Each side is told the other's velocity
    // relative to its own, so the floor sees the root coming down (negative y) and the root sees
    // the floor coming up.
    EXPECT_LT(floorLog->collisions[0].relativeVelocity.y, -2.f);  // the impact speed, before the step stopped it
    EXPECT_GT(rootLog->collisions[0].relativeVelocity.y, 2.f);
}

// Enough resting pairs to outgrow the table of touching pairs, and more
// landing while they rest: each is heard once however long it rests, and
// again after it parted.
TEST_F(ContactsTest, ManyRestingPairsAreEachHeardOncePerTouch) {
    // The floor reaches 20 m each way from the middle; the two grids cover z -18 to -4.5 and 3 to
    // 16.5, so both fit on it.
    floor();
    std::vector<SceneObject*> boxes;
    std::vector<ContactLog*> logs;
    // Lays 150 boxes in 10 rows of 15. They are 1 m wide and 1.5 m apart, so they touch the floor
    // but not each other, and each log can expect the floor alone.
    auto grid = [&](float z0) {
        for (int i = 0; i < 150; ++i) {
            Vec3 at(float(i % 15) * 1.5f - 10.5f, 0.6f, z0 + float(i / 15) * 1.5f);
            boxes.push_back(box("Box" + std::to_string(boxes.size()), at));
            logs.push_back(logOn(boxes.back()));
        }
    };
    grid(-18);
    steps(100);
    for (size_t i = 0; i < logs.size(); ++i) {
        ASSERT_EQ(logs[i]->collisions.size(), 1u) << boxes[i]->name();
        EXPECT_EQ(logs[i]->collisions[0].other, "Floor");
    }
    // Lifts every second box of the first grid by 2 m, which parts 75 pairs while the other 75
    // rest on.
    for (size_t i = 0; i < 150; i += 2) {
        boxes[i]->transform().setPosition(boxes[i]->transform().position() + Vec3(0, 2, 0));
        // A box at rest may have fallen asleep, and it has to be awake to fall again.
        rb(boxes[i])->WakeUp();
    }
    // The new grid lands in the same run of steps as the lifted boxes, so pairs are added, parted
    // and renewed side by side.
    grid(3);
    steps(100);
    for (size_t i = 0; i < logs.size(); ++i)
        EXPECT_EQ(logs[i]->collisions.size(), i < 150 && i % 2 == 0 ? 2u : 1u) << boxes[i]->name();
}

// Destroys what it touches and switches itself off: the rest of the dispatch goes on.
class Destroyer : public Component {
public:
    // Shows how many events still arrived after the first one switched the object off.
    int calls = 0;
    void OnCollisionEnter(const Collision& c) override {
        ++calls;
        // The other side may have no body object, in which case there is nothing to destroy here.
        if (c.gameObject) Destroy(c.gameObject.get());
        gameObject().SetActive(false);
    }
};

TEST_F(ContactsTest, DestroyingAndDisablingInsideCallbacksIsSafe) {
    floor();
    std::vector<ContactLog*> logs;
    for (int i = 0; i < 5; ++i) {
        // Equal heights make all five boxes land in the same step, so four more touches are
        // waiting when the first callback destroys its box and switches the floor off.
        SceneObject* b = box("Box" + std::to_string(i), {float(i) * 2.f, 0.6f, 0});
        logs.push_back(logOn(b));
    }
    auto* d = engine->FindObject("Floor")->AddComponent<Destroyer>();
    framesFor(10);
    EXPECT_EQ(d->calls, 1);  // the floor switched itself off after the first touch
    // The floor is inactive rather than destroyed, and a lookup by name does not return it.
    EXPECT_FALSE(engine->FindObject("Floor"));
    framesFor(100);  // no floor now: everything falls, nothing crashes
    for (int i = 1; i < 5; ++i) {
        SceneObject* b = engine->FindObject("Box" + std::to_string(i));
        // The box that the callback destroyed is no longer found, so a missing one is not a
        // failure.
        if (b) {
            EXPECT_LT(b->transform().position().y, 0.f);
        }
    }
}

// The floor and the solid box stay on layer 0, and the ghost goes to layer 8 before the pair 0 and
// 8 is told to ignore each other.
TEST_F(ContactsTest, LayerMatrixAndRunTimeLayerChanges) {
    floor();
    SceneObject* ghost = box("Ghost", {0, 2, 0});
    ghost->setLayer(8);
    SceneObject* solid = box("Solid", {3, 2, 0});
    Physics::IgnoreLayerCollision(0, 8);
    steps(100);
    EXPECT_LT(ghost->transform().position().y, -2.f);  // fell through the floor
    // Resting on the floor puts the centre of a 1 m box at 0.5, which shows that layer 0 still
    // collides with itself.
    EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.03f);
    // By now the box has lain still for a while; its new layer must drop the existing contact
    // without anything else waking it.
    solid->setLayer(8);  // refiltered at once, even asleep
    steps(100);
    EXPECT_LT(solid->transform().position().y, -1.f);
    // Asked in the opposite order from the call above, because a pair of layers has no direction.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 0));
}

// Runs the engine on a temporary content folder holding two scenes, one with usable physics
// settings and one with unusable ones.
class SceneLayersTest : public PhysicsFixture {
protected:
    // The scene files are written before the config that names their folder is handed back, so
    // they are there for whoever reads it.
    engine::EngineConfig config() override {
        std::filesystem::create_directories(dir.path / "scenes");
        std::ofstream(dir.path / "scenes" / "Layers.json") << R"({
          "name": "Layers",
          "settings": {"physics": {"ignore": [[6, 7], ["Default", 9]], "gravity": [0, -5, 0]}},
          "objects": []
        })";
        // Layer 40 is outside the 32 bits of a layer mask, and gravity is a word where three
        // numbers are expected.
        std::ofstream(dir.path / "scenes" / "Bad.json") << R"({
          "name": "Bad", "settings": {"physics": {"ignore": [[6, 40]], "gravity": "down"}}, "objects": []
        })";
        engine::EngineConfig c;
        c.contentDir = dir.str();
        return c;
    }
    testing_support::TempDir dir;
};

TEST_F(SceneLayersTest, TheActiveScenesSettingsHoldTheCollisionMatrix) {
    ASSERT_TRUE(engine->LoadSceneNow("Layers"));
    SceneObject* probe = box("Probe", {0, 5, 0});
    steps(1);
    EXPECT_FALSE(world->layersCollide(6, 7));
    // The file gives this pair as "Default" and 9, so the name has to resolve to layer 0, and the
    // order does not matter.
    EXPECT_FALSE(world->layersCollide(9, 0));
    EXPECT_TRUE(world->layersCollide(6, 6));
    EXPECT_FLOAT_EQ(world->gravity().y, -5.f);
    (void)probe;
    ASSERT_TRUE(engine->LoadSceneNow("Bad"));  // bad entries are logged and skipped
    steps(1);
    // The pair that the first scene ignored collides again and gravity is back at -9.81, so
    // nothing of the earlier scene's settings carries over.
    EXPECT_TRUE(world->layersCollide(6, 7));
    EXPECT_FLOAT_EQ(world->gravity().y, -9.81f);
}

}  // namespace physics_test
