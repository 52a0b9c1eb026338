// The HUD never covers play: on a 9:16 and a 9:19.5 screen no opponent of
// any shipped level stands under a HUD button (a tap there would press the
// button, never strike), through every level's first 8 seconds of motion
// (lifts, platforms); nor does the win's congratulation cover a button, nor
// its confetti rise over the top buttons wherever the last body falls.
#include <gtest/gtest.h>

#include "engine/Prelude.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/ConfettiPlacement.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/opponents/OpponentScript.h"
#include "tests/support/EngineFixture.h"

namespace {

// Checks the shipped HUD against play by projecting world positions to screen pixels and testing
// them against button rectangles. The levels are run first and the opponents' positions kept in
// world space, so one run serves both screen sizes. For each size the screen is set, the buttons
// are switched on and the UI is laid out before rectangles are compared. One test looks at
// standing opponents and the congratulation text, the other at the confetti burst.
class Hud : public testing_support::EngineFixture {
protected:
    EngineConfig config() override { return shippedContent(); }

    // Where a standing opponent's body is at one moment: feet, hips, head.
    struct Spot {
        std::string level, opponent;
        double t;
        Vec3 points[3];
    };

    // Every opponent still standing, every half second for `seconds`.
    void sample(GameManager& gm, const TemplateRef& level, double span, std::vector<Spot>& out) {
        // Both ends of the span are sampled: 8 gives 17 moments, from 0 to 8.0 s, and 0 gives just
        // the starting pose. Time still moves on half a second after the last sample.
        gm.StartCustomLevel(level.get(), false);
        for (double t = 0; t <= span; t += 0.5) {
            if (!gm.currentLevel) return;
            for (OpponentScript* o : gm.currentLevel->GetComponentsInChildren<OpponentScript>()) {
                // A fallen body no longer counts as a target, so it may lie under a button.
                if (o->isRagdoll() || o->isDead) continue;
                // Without the expected bones the hips are taken as 1 m and the head as 1.7 m above
                // the feet. A head bone that is found is raised by 0.12 m.
                Transform* hips = o->transform().Find("Hips");
                Transform* head = hips ? hips->Find("Spine/Chest/Head") : nullptr;
                Vec3 feet = o->transform().position();
                out.push_back({level.name,
                               o->gameObject().name(),
                               t,
                               {feet, hips ? hips->position() : feet + Vec3(0, 1, 0),
                                head ? head->position() + Vec3(0, 0.12f, 0) : feet + Vec3(0, 1.7f, 0)}});
            }
            seconds(0.5);
        }
    }

    // The buttons a player meets during play: every button of the canvas
    // but the overlays' (the debug panel, the pause box, the weapon offer).
    static std::vector<RectTransform*> hudButtons(SceneObject& canvas) {
        // This changes the canvas: the listed buttons stay active afterwards. Callers need a
        // layout pass before relying on the rectangles of buttons that were hidden.
        std::vector<RectTransform*> out;
        for (Button* b : canvas.GetComponentsInChildren<Button>(true)) {
            std::string p = b->gameObject().path();
            if (p.find("/DebugMenu/") != std::string::npos || p.find("/PausePanel/") != std::string::npos ||
                p.find("/PreviewMenu/") != std::string::npos)
                continue;
            b->gameObject().SetActive(true);  // the skip and world buttons show only at times
            if (auto* r = b->GetComponent<RectTransform>()) out.push_back(r);
        }
        return out;
    }
};

TEST_F(Hud, NoOpponentStandsUnderAButtonOnAnyLevel) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(2);
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    std::vector<Spot> spots;
    for (const TemplateRef& level : gm->levels) sample(*gm, level, 8, spots);
    ASSERT_FALSE(spots.empty());
    Camera* cam = gm->playerCamera->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    ASSERT_TRUE(gm->canvas);

    struct Screen916 {
        int w, h;
    };
    for (Screen916 s : {Screen916{1080, 1920}, Screen916{1080, 2340}}) {
        Screen::set(s.w, s.h);
        std::vector<RectTransform*> buttons = hudButtons(gm->canvas->gameObject());
        ASSERT_GE(buttons.size(), 5u) << "restart, skip, world, weapons and themes at least";
        engine->service<UiSystem>().layout();
        // The win's "AWESOME!" covers no button either.
        if (auto* cheer = gm->congratulationText ? gm->congratulationText->GetComponent<RectTransform>() : nullptr) {
            gm->congratulationText->SetActive(true);
            // The text has only just been switched on, so a second layout is needed before its
            // rectangle is read.
            engine->service<UiSystem>().layout();
            Vec4 c = cheer->screenRect();
            for (RectTransform* b : buttons) {
                Vec4 r = b->screenRect();
                // A rectangle is x, y, width, height. Two are apart when one ends at or before the
                // other's start on either axis, so touching edges pass: x 100 with width 200
                // clears a button starting at x 300.
                bool apart = c.x + c.z <= r.x || r.x + r.z <= c.x || c.y + c.w <= r.y || r.y + r.w <= c.y;
                EXPECT_TRUE(apart) << s.w << "x" << s.h << ": the congratulation covers " << b->gameObject().name();
            }
        } else {
            ADD_FAILURE() << "no congratulation text";
        }
        for (const Spot& spot : spots)
            for (const Vec3& p : spot.points) {
                Vec3 px = cam->WorldToScreenPoint(p);
                for (RectTransform* b : buttons)
                    EXPECT_FALSE(b->Contains(Vec2(px.x, px.y)))
                        << s.w << "x" << s.h << ": " << spot.level << "/" << spot.opponent << " at " << spot.t
                        << " s stands under " << b->gameObject().name() << " (" << px.x << ", " << px.y << ")";
            }
    }
}

TEST_F(Hud, TheWinsConfettiNeverRisesOverTheTopButtons) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(2);
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->confetti && gm->canvas);
    std::vector<Spot> spots;
    for (const TemplateRef& level : gm->levels) sample(*gm, level, 0, spots);
    ASSERT_FALSE(spots.empty());
    Camera* cam = gm->playerCamera->GetComponent<Camera>();
    auto* burst = gm->confetti->GetComponent<ParticleSystem>();
    ASSERT_TRUE(cam && burst);
    // Read before the loop moves the confetti, so that every placement starts from the height
    // given in the scene and not from the previous body's spot.
    const float laidOut = gm->confetti->transform().position().y;
    ASSERT_TRUE(gm->ground);
    const float floor = gm->ground->transform().position().y;

    for (Vec2 size : {Vec2(1080, 1920), Vec2(1080, 2340)}) {
        Screen::set(int(size.x), int(size.y));
        std::vector<RectTransform*> top;
        for (RectTransform* b : hudButtons(gm->canvas->gameObject()))
            if (Vec4 r = b->screenRect(); r.y + r.w / 2 > size.y / 2) top.push_back(b);
        engine->service<UiSystem>().layout();
        ASSERT_GE(top.size(), 3u) << "restart, weapons and themes";
        // The bodies furthest left, right, near and far on this screen.
        auto screenX = [&](const Spot& s) { return cam->WorldToScreenPoint(s.points[1]).x; };
        auto depth = [&](const Spot& s) { return cam->WorldToScreenPoint(s.points[1]).z; };
        // Four extremes stand in for all the bodies, as each one costs 4 s of simulated time. They
        // are picked again per screen because the projection changes with its shape. The pointers
        // lead into spots, which must not grow while they are in use.
        std::vector<const Spot*> edges = {
            &*std::min_element(spots.begin(), spots.end(), [&](auto& a, auto& b) { return screenX(a) < screenX(b); }),
            &*std::max_element(spots.begin(), spots.end(), [&](auto& a, auto& b) { return screenX(a) < screenX(b); }),
            &*std::min_element(spots.begin(), spots.end(), [&](auto& a, auto& b) { return depth(a) < depth(b); }),
            &*std::max_element(spots.begin(), spots.end(), [&](auto& a, auto& b) { return depth(a) < depth(b); })};
        // The ceiling comes from the canvas as laid out for this screen, so it is worked out once
        // per size and after the layout.
        float ceiling = ConfettiPlacement::hudCeiling(gm->canvas->gameObject(), int(size.y));
        for (const Spot* s : edges) {
            Vec3 body = s->points[1];
            // The object is still active from the previous body, and enabling an active object
            // would not start a new burst. It is switched off, moved, then switched on.
            gm->confetti->SetActive(false);
            gm->confetti->transform().setPosition(
                ConfettiPlacement::spot(*burst, *cam, body, laidOut, std::min(body.y, floor), ceiling));
            gm->confetti->SetActive(true);  // bursts on enable
            std::vector<ParticleSystem::Instance> live;
            // Forty steps of 0.1 s follow the burst for 4 s, checking each live particle at every
            // step. The assert ends the test at the first hit, which avoids a message per
            // particle.
            for (int step = 0; step < 40; ++step) {
                seconds(0.1);
                live.clear();
                burst->collect(live);
                for (const auto& p : live) {
                    Vec3 px = cam->WorldToScreenPoint(Vec3(p.posSize));
                    for (RectTransform* b : top)
                        ASSERT_FALSE(b->Contains(Vec2(px.x, px.y)))
                            << size.x << "x" << size.y << ": confetti of " << s->level << "/" << s->opponent << " over "
                            << b->gameObject().name() << " at " << 0.1 * (step + 1) << " s";
                }
            }
        }
    }
}

}  // namespace
