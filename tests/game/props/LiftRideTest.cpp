// Lifts carry their riders: on every shipped level with a lift, each rider
// stays standing on its car through full rides, up and down, and again
// after the level is built anew (a restart); its head never reaches the
// lift's top bar.
#include <gtest/gtest.h>

#include "engine/Prelude.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/opponents/OpponentScript.h"
#include "game/props/elevator.h"
#include "tests/support/EngineFixture.h"

namespace {

class LiftRide : public testing_support::EngineFixture {
protected:
    EngineConfig config() override { return shippedContent(); }

    struct Rider {
        Ref<OpponentScript> who;
        Ref<Transform> floor, top;
    };
    // Each lift's rider: the opponent standing over its car at the start.
    static std::vector<Rider> riders(LevelManager& level) {
        std::vector<Rider> out;
        auto opponents = level.GetComponentsInChildren<OpponentScript>();
        for (elevator* lift : level.GetComponentsInChildren<elevator>()) {
            Transform* floor = lift->transform().Find("Car/Floor");
            Transform* top = lift->transform().Find("Top");
            if (!floor || !top) continue;
            for (OpponentScript* o : opponents) {
                Vec3 d = o->transform().position() - floor->position();
                if (std::fabs(d.x) < 0.75f && std::fabs(d.z) < 0.65f) out.push_back({o, floor, top});
            }
        }
        return out;
    }
    // Two full rides (8 s each), sampled every tenth of a second.
    void ride(const std::string& level, std::vector<Rider> rs) {
        for (int i = 0; i < 160; ++i) {
            seconds(0.1);
            for (Rider& r : rs) {
                ASSERT_TRUE(r.who && r.floor && r.top) << level;
                const Vec3 feet = r.who->transform().position();
                const float floorTop = r.floor->position().y + 0.15f;
                EXPECT_NEAR(feet.y, floorTop, 0.2f) << level << "/" << r.who->gameObject().name() << " at " << i / 10.0 << " s";
                Transform* head = r.who->transform().Find("Hips/Spine/Chest/Head");
                ASSERT_NE(head, nullptr);
                EXPECT_LT(head->position().y + 0.25f, r.top->position().y - 0.1f) << level << " at " << i / 10.0 << " s";
                if (HasFailure()) return;
            }
        }
    }
};

TEST_F(LiftRide, RidersStayOnTheirCarsThroughRidesAndRestarts) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(2);
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    int lifts = 0;
    for (const TemplateRef& t : gm->levels) {
        if (t.get()->GetComponentsInChildren<elevator>(true).empty()) continue;
        ++lifts;
        for (int build = 0; build < 2; ++build) {  // the second time as a restart builds it
            gm->StartCustomLevel(t.get(), false);
            frames(1);
            ASSERT_TRUE(gm->currentLevel);
            std::vector<Rider> rs = riders(*gm->currentLevel);
            ASSERT_FALSE(rs.empty()) << t.name << ": a lift without a rider";
            ride(t.name, rs);
            if (HasFailure()) return;
        }
    }
    EXPECT_GE(lifts, 4);
}

}  // namespace
