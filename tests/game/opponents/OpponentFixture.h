#pragma once
// A floor, the shipped opponent template and a game manager that only
// registers itself (its level flow never starts), with a level that counts.
#include <gtest/gtest.h>

#include <string>

#include "engine/Prelude.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/opponents/OpponentScript.h"
#include "tests/support/EngineFixture.h"

class OpponentFixture : public testing_support::EngineFixture {
protected:
    EngineConfig config() override { return shippedContent(); }
    void SetUp() override {
        EngineFixture::SetUp();
        Random::InitState(7);
        SceneObject* floor = make("Floor");
        floor->setTag("Ground");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->setSize({40, 1, 40});
    }

    OpponentScript* spawn(Vec3 at = {0, 0, 0}, const std::string& tmpl = "Opponent") {
        SceneObject* proto = Resources::Load(tmpl);
        EXPECT_NE(proto, nullptr) << tmpl;
        if (!proto) return nullptr;
        // In the level, when there is one: a level counts its own opponents.
        Transform* parent = gm && gm->currentLevel ? &gm->currentLevel->transform() : nullptr;
        SceneObject* o = Instantiate(*proto, at, Quat(1, 0, 0, 0), parent);
        return o ? o->GetComponent<OpponentScript>() : nullptr;
    }

    // Registers a manager whose Start never runs, with `enemies` to count.
    LevelManager* level(int enemies) {
        SceneObject* gmObj = make("GameManager");
        gm = gmObj->AddComponent<GameManager>();
        gm->setEnabled(false);  // Awake registered it; no level flow
        SceneObject* lvl = make("Level");
        LevelManager* lm = lvl->AddComponent<LevelManager>();
        lm->totalEnemies = enemies;
        gm->currentLevel = lm;
        lookTarget = make("LookTarget");
        lookTarget->transform().setPosition({0, 1.2f, -10});
        gm->lookTarget = &lookTarget->transform();
        return lm;
    }

    static std::vector<Rigidbody*> limbs(OpponentScript* o) {
        std::vector<Rigidbody*> out;
        // Leaves out null entries and the root's own body, which the opponent switches the
        // opposite way to its limbs: dynamic while alive, kinematic as a ragdoll.
        for (auto& r : o->ragdollRigidbodies)
            if (r && r.get() != o->characterRigidbody.get()) out.push_back(r.get());
        return out;
    }
    static Transform* headBone(OpponentScript* o) { return o->transform().Find("Hips/Spine/Chest/Head"); }

    GameManager* gm = nullptr;
    SceneObject* lookTarget = nullptr;
};
