// Grab arms aim past scenery: a grab aimed at a moving platform's slab (or
// a prop) never seizes it, while punch arms still aim at it.
#include <gtest/gtest.h>

#include "engine/input/InputFeed.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/combat/ArmController.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SavedKeys.h"
#include "game/props/LevelProps.h"
#include "game/unlockables/WeaponData.h"
#include "tests/support/EngineFixture.h"

namespace {

class SceneryAim : public testing_support::EngineFixture {
protected:
    EngineConfig config() override { return shippedContent(); }
    // Level `listIndex` of the shipped list with catalogue weapon `weapon`.
    ArmController* play(int listIndex, int weapon) {
        PreferenceStore::SetInt(SavedKeys::levelNo, listIndex);
        PreferenceStore::SetInt(SavedKeys::currentWeaponIndex, weapon);
        EXPECT_TRUE(engine->LoadSceneNow("GameScene"));
        frames(3);
        gm = GameManager::instance.get();
        auto* data = gm->currentPunch->GetComponent<WeaponData>();
        return data ? data->controller.get() : nullptr;
    }
    GameManager* gm = nullptr;
};

}  // namespace

TEST_F(SceneryAim, AGrabAimedAtAPlatformSlabSeizesNothingAPunchStillAimsThere) {
    struct Case {
        int weapon;
        bool grab;
    };
    for (Case c : {Case{4, true}, Case{5, true}, Case{0, false}}) {
        ArmController* arm = play(4, c.weapon);  // Level5: one opponent riding a platform
        ASSERT_NE(arm, nullptr);
        ASSERT_EQ(arm->grabAttack, c.grab) << "weapon " << c.weapon;
        SceneObject* slab = gm->currentLevel->gameObject().Find("MovingPlatform/Mover/Slab");
        ASSERT_NE(slab, nullptr);
        EXPECT_EQ(slab->layer(), LevelProps::kSceneryLayer);
        // The slab's front face, clear of the rider's feet.
        Vec3 onSlab = slab->transform().TransformPoint({-0.35f, 0, -0.5f});
        Camera* cam = gm->playerCamera->GetComponent<Camera>();
        Vec3 s = cam->WorldToScreenPoint(onSlab);
        InputFeed::pointerDown(s.x, s.y);
        for (int f = 0; f < 20; ++f) {
            s = cam->WorldToScreenPoint(slab->transform().TransformPoint({-0.35f, 0, -0.5f}));
            InputFeed::pointerMove(s.x, s.y);
            frames(1);
        }
        if (c.grab) {
            CharacterJoint* j = arm->externalJoint.get();
            Rigidbody* held = j ? j->connectedBody() : nullptr;
            EXPECT_NE(held, slab->GetComponent<Rigidbody>()) << "weapon " << c.weapon << " seized the slab";
        } else {
            EXPECT_LT(glm::distance(arm->targetPosition, slab->transform().position()), 1.6f)
                << "a punch aims at the slab it points at";
        }
        InputFeed::pointerUp(s.x, s.y);
        frames(2);
    }
}
