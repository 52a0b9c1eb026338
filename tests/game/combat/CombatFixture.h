#pragma once
// A small world for the combat tests: a camera with a shake, a disabled
// game manager that only lends its camera and marker, a level that counts
// kills, and helpers that build arms, walls and opponents in code. One
// physics step per frame (frame time 0.02 s).
#include <string>

#include "engine/Prelude.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/combat/ArmController.h"
#include "game/combat/CameraShake.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/opponents/OpponentScript.h"
#include "tests/support/EngineFixture.h"

namespace combat_test {

constexpr int kArmLayer = 6;
constexpr float kCentreX = 540, kCentreY = 960;  // headless screen 1080 x 1920

class CombatFixture : public testing_support::EngineFixture {
protected:
    engine::EngineConfig config() override {
        auto c = EngineFixture::config();
        c.frameTime = 0.02;  // one physics step per frame
        return c;
    }

    void SetUp() override {
        EngineFixture::SetUp();
        Random::InitState(12345);  // the aim wobble and the shake draw from it
        camObj = make("Camera");
        camObj->transform().setPosition({0, 1.5f, -13});
        cam = camObj->AddComponent<Camera>();
        shake = camObj->AddComponent<CameraShake>();
        marker = make("MousePosition");
        auto* gmObj = make("GameManager");
        gm = gmObj->AddComponent<GameManager>();
        gm->setEnabled(false);  // no levels, no weapon: only the fields the arm reads
        gm->playerCamera = &camObj->transform();
        gm->mousePosition = &marker->transform();
        floor = make("Floor");
        floor->setTag("Ground");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->setSize({60, 1, 60});
        level = make("Level")->AddComponent<LevelManager>();
        level->totalEnemies = 100;  // never reaches the end
        gm->currentLevel = level;
    }

    int kills() const { return 100 - level->totalEnemies; }

    // A stretching arm at the weapon's place: kinematic box along +z from
    // its pivot, on the arm layer, its aim ray blind to that layer.
    // Grab and gun arms have no body: they act through the joint or shots.
    ArmController* makeArm(const std::string& name = "Arm", Vec3 restScale = Vec3(1), bool body = true) {
        auto* w = make(name + "Weapon");
        w->transform().setPosition(GameManager::weaponPosition);
        auto* a = make(name, &w->transform());
        a->setLayer(kArmLayer);
        a->transform().setLocalScale(restScale);
        if (body) {
            auto* rb = a->AddComponent<Rigidbody>();
            rb->setIsKinematic(true);
            rb->setReportKinematicContacts(true);
            auto* box = a->AddComponent<BoxCollider>();
        // Rest length 1 / lengthVar, so a stretch reaches the aimed point; the
        // box reaches a tenth beyond it so the stroke touches what it aims at.
        box->setCenter({0, 0, 1.1f / 2.2f / 2});
            box->setSize({0.3f, 0.3f, 1.1f / 2.2f});
        }
        auto* cross = make(name + "Crosshair", &w->transform());
        auto* arm = a->AddComponent<ArmController>();
        arm->crosshair = cross;
        arm->playerCamera = camObj;  // as the game manager hands it
        arm->mousePosition = &marker->transform();
        arm->targetLayerMask = ~(1 << kArmLayer);
        arm->maxArmLength = 20;
        return arm;
    }

    // A static wall facing the camera whose front face is at z (standing on the floor).
    SceneObject* makeWall(float z, const std::string& tag = "Untagged") {
        auto* o = make("Wall");
        o->setTag(tag);
        o->transform().setPosition({0, 20.5f, z + 0.5f});
        o->AddComponent<BoxCollider>()->setSize({40, 40, 1});
        return o;
    }

    // A three-body opponent standing on the floor at `at`, built like the
    // real one: a thin dynamic base at the feet (layer 2, so aim rays pass
    // it) carrying two kinematic limbs, legs (0.05 to 0.85 m) and chest
    // (0.9 to 1.7 m). No animator: the set-up logs that.
    OpponentScript* makeOpponent(const Vec3& at, const std::string& name = "Opponent") {
        auto* root = make(name, &level->transform());  // the level counts its own opponents
        root->setLayer(2);
        root->transform().setPosition(at);
        root->AddComponent<Rigidbody>()->setMass(50);
        auto* base = root->AddComponent<BoxCollider>();
        base->setSize({0.44f, 0.03f, 0.3f});
        base->setCenter({0, 0.015f, 0});
        auto limb = [&](const char* n, float y, float h, float mass) {
            auto* o = make(n, &root->transform());
            o->transform().setLocalPosition({0, y, 0});
            o->AddComponent<Rigidbody>()->setMass(mass);
            o->AddComponent<BoxCollider>()->setSize({0.5f, h, 0.3f});
        };
        limb("Legs", 0.45f, 0.8f, 20);
        limb("Chest", 1.3f, 0.8f, 25);
        return root->AddComponent<OpponentScript>();
    }

    // Pointer events, seen by the next frame.
    void press(float x = kCentreX, float y = kCentreY) { InputFeed::pointerDown(x, y); }
    void move(float x, float y) { InputFeed::pointerMove(x, y); }
    void release(float x = kCentreX, float y = kCentreY) { InputFeed::pointerUp(x, y); }

    // Runs frames until pred() holds (at most maxFrames); the frames run.
    template <class P>
    int runUntil(P pred, int maxFrames = 2000) {
        for (int i = 1; i <= maxFrames; ++i) {
            engine->Step();
            if (pred()) return i;
        }
        return -1;
    }

    SceneObject* camObj = nullptr;
    Camera* cam = nullptr;
    CameraShake* shake = nullptr;
    SceneObject* marker = nullptr;
    SceneObject* floor = nullptr;
    GameManager* gm = nullptr;
    LevelManager* level = nullptr;
};

}  // namespace combat_test
