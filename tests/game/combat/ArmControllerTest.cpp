// The arm's stroke: aim, stretch, hold, shrink, and the demonstration cycle.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/combat/CombatFixture.h"

using namespace combat_test;

namespace {

float angleDeg(const Quat& a, const Quat& b) {
    float d = std::min(std::fabs(glm::dot(a, b)), 1.f);
    return 2.f * std::acos(d) * Mathf::Rad2Deg;
}
// The rest test of the retraction: within 0.1 degrees, where rotations
// whose dot product exceeds 0.999999 count as 0 apart (about 0.16 degrees).
bool atRestRotation(const Quat& a, const Quat& b) {
    return std::fabs(glm::dot(a, b)) > 0.999999f || angleDeg(a, b) < 0.1f;
}

class ArmStroke : public CombatFixture {};

}  // namespace

TEST_F(ArmStroke, FirstAimFrameJumpsToTheHitPointLaterFramesLag) {
    makeWall(0);
    ArmController* arm = makeArm();
    arm->followSpeed = 2;
    frames(1);
    press();
    frames(1);
    ASSERT_TRUE(arm->isFollowingMouse);
    // The centre ray from (0, 1.5, -13) meets the wall's face at z = 0.
    EXPECT_NEAR(arm->targetPosition.x, 0, 1e-3);
    EXPECT_NEAR(arm->targetPosition.y, 1.5, 1e-3);
    EXPECT_NEAR(arm->targetPosition.z, 0, 1e-3);

    // The pointer jumps right: the aimed point moves 2 * 0.02 = 4 % of the way per frame.
    move(kCentreX + 300, kCentreY);
    frames(1);
    Ray r = cam->ScreenPointToRay({kCentreX + 300, kCentreY, 0});
    Vec3 hit = r.GetPoint((0 - r.origin.z) / r.direction.z);
    EXPECT_NEAR(arm->targetPosition.x, hit.x * 0.04f, 1e-3);
    frames(10);
    float expected = hit.x * (1 - std::pow(0.96f, 11.f));
    EXPECT_NEAR(arm->targetPosition.x, expected, 1e-3);
    // The crosshair shows the lagging point.
    EXPECT_NEAR(arm->crosshair->transform().position().x, expected, 1e-3);
    EXPECT_TRUE(arm->crosshair->activeSelf());
}

// A finger covers the point it presses: a touch aims (crosshair included)
// 5 % of the screen's height above it, where the mouse aims at its point.
TEST_F(ArmStroke, ATouchAimsAboveTheFinger) {
    makeWall(0);
    ArmController* arm = makeArm();
    frames(1);
    InputFeed::touch(1, TouchPhase::Began, kCentreX, kCentreY);
    frames(1);
    ASSERT_TRUE(arm->isFollowingMouse);
    Ray r = cam->ScreenPointToRay({kCentreX, kCentreY + 0.05f * 1920, 0});
    Vec3 lifted = r.GetPoint((0 - r.origin.z) / r.direction.z);
    EXPECT_NEAR(arm->targetPosition.y, lifted.y, 1e-3);
    EXPECT_GT(arm->targetPosition.y, 1.5f + 0.5f) << "above the 1.5 m the centre pixel aims at";
    EXPECT_NEAR(arm->crosshair->transform().position().y, lifted.y, 1e-3);
}

TEST_F(ArmStroke, EmptySkyAimsAtThePlaneAheadOfTheCamera) {
    ArmController* arm = makeArm();
    arm->maxArmLength = 12;
    frames(1);
    press();
    frames(1);
    // Nothing ahead: camera (0, 1.5, -13) + forward * 12.
    EXPECT_NEAR(arm->targetPosition.z, -1, 1e-3);
    EXPECT_NEAR(arm->targetPosition.y, 1.5, 1e-3);
    // Off centre the point stays on the same plane.
    InputFeed::pointerUp(kCentreX, kCentreY);
    frames(1);
    press(100, 1800);
    frames(1);
    EXPECT_NEAR(arm->targetPosition.z, -1, 1e-3);
    EXPECT_LT(arm->targetPosition.x, -1);
    EXPECT_GT(arm->targetPosition.y, 2.5);
}

TEST_F(ArmStroke, WallBeyondTheReachIsNotHitTheFallbackPlaneIs) {
    makeWall(5);  // 18 m from the camera
    ArmController* arm = makeArm();
    arm->maxArmLength = 10;
    frames(1);
    press();
    frames(1);
    EXPECT_NEAR(arm->targetPosition.z, -3, 1e-3);  // the plane 10 m ahead, not the wall
}

TEST_F(ArmStroke, StretchStopsAtTheReachWithTheZScaleItGives) {
    // Rest scale z 0.5: the stretched z is reach / 0.5 * lengthVar.
    ArmController* arm = makeArm("Arm", Vec3(1, 1, 0.5f));
    arm->maxArmLength = 8;
    arm->lengthVar = 2.2f;
    arm->extendSpeed = 10;
    frames(1);
    press();
    frames(2);
    arm->targetPosition = GameManager::weaponPosition + Vec3(0, 0, 100);  // far beyond the reach
    release();
    int n = runUntil([&] { return !arm->isExtending; });
    ASSERT_GT(n, 0);
    EXPECT_NEAR(arm->transform().localScale().z, 8 / 0.5f * 2.2f, 0.1f);
    EXPECT_FLOAT_EQ(arm->transform().localScale().x, 1);
    EXPECT_FALSE(arm->crosshair->activeSelf());
    // Its position never changes.
    EXPECT_NEAR(glm::distance(arm->transform().position(), GameManager::weaponPosition), 0, 1e-5);
}

TEST_F(ArmStroke, FullCycleHoldsThenNeedsScaleAndRotationAtRest) {
    makeWall(0);
    ArmController* arm = makeArm();
    arm->extendSpeed = 15;
    arm->retractSpeed = 10;
    arm->stayTime = 0.2f;
    arm->rotationResetDelay = 0.5f;
    arm->shakeIntensity = 0;
    frames(1);
    press(kCentreX + 200, kCentreY - 300);  // off the rest direction: the rotation must come back
    frames(5);
    release(kCentreX + 200, kCentreY - 300);
    ASSERT_GT(runUntil([&] { return !arm->isExtending && !arm->isFollowingMouse; }), 0);
    EXPECT_TRUE(arm->stayCoroutine);
    // Holding: 0.2 s of game time (the hit on the wall slows the game down).
    double t0 = Time::time();
    ASSERT_GT(runUntil([&] { return arm->isRetracting; }), 0);
    EXPECT_NEAR(Time::time() - t0, 0.2, 0.021);
    EXPECT_FALSE(arm->stayCoroutine);

    // Retracting: the scale is home long before the rotation, which waits 0.5 s.
    t0 = Time::time();
    ASSERT_GT(runUntil([&] { return !arm->isRetracting; }), 0);
    EXPECT_GE(Time::time() - t0, 0.5);
    EXPECT_LT(glm::distance(arm->transform().localScale(), Vec3(1)), 0.1f);
    EXPECT_TRUE(atRestRotation(arm->transform().rotation(), Quat(1, 0, 0, 0)));
    // One frame earlier it was not yet at rest: the end waits for the rotation.
}

TEST_F(ArmStroke, ScaleAtRestIsNotEnoughWhileTheRotationIsAway) {
    makeWall(0);
    ArmController* arm = makeArm();
    arm->extendSpeed = 15;
    arm->retractSpeed = 30;  // scale home in a few frames
    arm->rotationResetDelay = 0.5f;
    arm->shakeIntensity = 0;
    frames(1);
    press(kCentreX + 300, kCentreY);
    frames(3);
    release(kCentreX + 300, kCentreY);
    ASSERT_GT(runUntil([&] { return arm->isRetracting; }), 0);
    frames(15);  // 0.3 s: scale back, rotation not yet started
    EXPECT_LT(glm::distance(arm->transform().localScale(), Vec3(1)), 0.1f);
    EXPECT_FALSE(atRestRotation(arm->transform().rotation(), Quat(1, 0, 0, 0)));
    EXPECT_TRUE(arm->isRetracting);
}

TEST_F(ArmStroke, PressDuringTheHoldStopsItAndSnapsTheScale) {
    makeWall(0);
    ArmController* arm = makeArm();
    arm->extendSpeed = 15;
    arm->stayTime = 0.5f;
    frames(1);
    press();
    frames(2);
    release();
    ASSERT_GT(runUntil([&] { return !arm->isExtending; }), 0);
    frames(5);  // holding
    press();
    frames(1);
    EXPECT_TRUE(arm->isFollowingMouse);
    EXPECT_EQ(arm->transform().localScale(), Vec3(1));
    // The stopped hold never turns into a retraction.
    for (int i = 0; i < 60; ++i) {
        frames(1);
        ASSERT_FALSE(arm->isRetracting);
    }
    // The next release starts a new hold that does.
    release();
    EXPECT_GT(runUntil([&] { return arm->isRetracting; }), 0);
}

TEST_F(ArmStroke, DemonstrationPunchesEveryThreeSecondsAndIgnoresThePlayer) {
    ArmController* arm = makeArm();
    arm->previewMode = true;
    std::vector<double> presses, releases;
    bool aiming = false;
    for (int i = 0; i < 2000 && presses.size() < 4; ++i) {
        if (i == 30) press();          // real taps change nothing
        if (i == 40) release();
        frames(1);
        if (arm->isFollowingMouse && !aiming) presses.push_back(Time::time());
        if (!arm->isFollowingMouse && aiming) releases.push_back(Time::time());
        aiming = arm->isFollowingMouse;
    }
    ASSERT_GE(presses.size(), 4u);
    ASSERT_GE(releases.size(), 3u);
    EXPECT_NEAR(presses[0], 0.02, 1e-6);  // the first frame presses by itself
    // Each delayed call sets a flag that the next frame's update acts on:
    // every step may land up to two frames (0.04 s) late.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(releases[i] - presses[i], 1.0, 0.041);
        EXPECT_NEAR(presses[i + 1] - presses[i], 3.0, 0.081);
    }
}

TEST_F(ArmStroke, DemonstrationAimsAtTheMarkerAsAScreenPoint) {
    makeWall(0);
    ArmController* arm = makeArm();
    arm->previewMode = true;
    marker->transform().setPosition({kCentreX, kCentreY, 0});
    frames(2);
    EXPECT_TRUE(arm->followTarget);
    EXPECT_NEAR(arm->targetPosition.z, 0, 1e-3);
    EXPECT_NEAR(arm->targetPosition.x, 0, 1e-3);
}

TEST_F(ArmStroke, EatRequestStretchesEveryArmOnceAndIsLoweredAfterAFifth) {
    makeWall(0);
    ArmController* a = makeArm("A");
    ArmController* b = makeArm("B");
    frames(1);
    press();
    frames(3);
    ArmController::retractAll = true;
    frames(1);
    for (ArmController* arm : {a, b}) {
        EXPECT_TRUE(arm->eatPerson);
        EXPECT_TRUE(arm->isExtending);
        EXPECT_FALSE(arm->isFollowingMouse);
    }
    // A real release is ignored during the eat stroke.
    release();
    frames(1);
    EXPECT_TRUE(a->eatPerson);
    frames(10);
    EXPECT_FALSE(ArmController::retractAll);
    // A press clears it.
    press();
    frames(1);
    EXPECT_FALSE(a->eatPerson);
}

TEST_F(ArmStroke, VisualOnlyArmCopiesTheRealArmsPoint) {
    makeWall(0);
    ArmController* real = makeArm("Real");
    ArmController* ghost = makeArm("Ghost");
    ghost->onlyVisuals = true;
    ghost->orignalArm = real;
    frames(1);
    press();
    frames(1);
    move(kCentreX + 300, kCentreY + 100);
    frames(5);
    EXPECT_EQ(ghost->targetPosition, real->targetPosition);
}

TEST_F(ArmStroke, PullShrinksTheReachUntilTheNextPress) {
    ArmController* arm = makeArm();
    arm->maxArmLength = 20;
    arm->pullSpeed = 5;
    frames(1);
    press();
    frames(1);
    arm->_pulling = true;
    arm->grabDistance = 15;
    frames(100);
    EXPECT_NEAR(arm->_maxArmLength, 3, 0.01);
    EXPECT_NEAR(arm->grabDistance, 3, 0.01);
    arm->_pulling = false;
    release();
    frames(1);
    press();
    frames(1);
    EXPECT_FLOAT_EQ(arm->_maxArmLength, 20);
}

TEST_F(ArmStroke, PressOnAButtonBelongsToTheUiNotTheArm) {
    makeWall(0);
    ArmController* arm = makeArm();
    auto* canvas = make("Canvas");
    canvas->AddComponent<Canvas>();
    auto* button = make("Button", &canvas->transform());
    auto* r = button->AddComponent<RectTransform>();
    r->stretch();  // the whole screen, so the centre press lands on it
    r->applyTree();
    button->AddComponent<Image>();
    button->AddComponent<Button>();
    frames(1);
    press();
    frames(1);
    EXPECT_FALSE(arm->isFollowingMouse);
    release();
    frames(5);
    EXPECT_FALSE(arm->isExtending);
    // Without the button the same press aims.
    button->SetActive(false);
    press();
    frames(1);
    EXPECT_TRUE(arm->isFollowingMouse);
}
