// The shipped theme menu's row follows a swipe across its cards; a swipe
// chooses no card, a tap still does.
#include <gtest/gtest.h>

#include "engine/Prelude.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "game/flow/AlertMessage.h"
#include "game/flow/GameManager.h"
#include "game/flow/SavedKeys.h"
#include "game/unlockables/CardRowSwipe.h"
#include "game/unlockables/ThemeCardData.h"
#include "game/unlockables/ThemeSelectionMenu.h"
#include "tests/support/EngineFixture.h"

namespace {

// Loads the shipped game scene, opens its theme menu and drives one locked card with scripted
// pointer input, reading back the scrollbar value, the alerts on the canvas and the saved theme.
// open() must run first, since it sets the gm that alerts() reads. The swipe left, the swipe back
// and the tap share one menu, so each step starts from the scroll position and alerts the step
// before left behind.
class CardRow : public testing_support::EngineFixture {
protected:
    EngineConfig config() override { return shippedContent(); }
    ThemeSelectionMenu* open() {
        EXPECT_TRUE(engine->LoadSceneNow("GameScene"));
        frames(2);
        gm = GameManager::instance.get();
        // Without a game manager the caller gets null and its ASSERT ends the test before alerts()
        // would use gm.
        if (!gm) return nullptr;
        gm->OpenThemeMenu();
        frames(2);
        return gm->_thmemeMenu ? gm->_thmemeMenu->GetComponent<ThemeSelectionMenu>() : nullptr;
    }
    Vec2 centreOf(ThemeCardData* c) {
        // The rect holds a corner in x and y, its size in z and w: {100, 200, 360, 420} has its
        // centre at {280, 410}.
        Vec4 r = c->GetComponent<RectTransform>()->screenRect();
        return {r.x + r.z / 2, r.y + r.w / 2};
    }
    int alerts() {
        int n = 0;
        // Looks at direct children of the canvas only; an alert nested deeper would not be
        // counted.
        for (int i = 0; i < gm->canvas->childCount(); ++i)
            if (gm->canvas->GetChild(i)->gameObject().GetComponent<AlertMessage>()) ++n;
        return n;
    }
    GameManager* gm = nullptr;
};

TEST_F(CardRow, ASwipeAcrossTheCardsScrollsTheRowAndChoosesNothing) {
    ThemeSelectionMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->scrollbar);
    ASSERT_NE(menu->scrollbar->viewport->GetComponent<CardRowSwipe>(), nullptr);
    const float before = menu->scrollbar->value();
    ThemeCardData* zombie = menu->GetThemeCard(ThemeType::Zombie);  // locked: a tap alerts
    ASSERT_NE(zombie, nullptr);
    Vec2 at = centreOf(zombie);
    ScriptedInput in(*engine);
    in.press(at.x, at.y).dragTo(at.x - 400, at.y, 0.3).release();
    while (!in.finished()) frames(1);
    frames(2);
    EXPECT_GT(menu->scrollbar->value(), before + 0.1f) << "the row moved on with the finger";
    EXPECT_EQ(alerts(), 0) << "a swipe is no tap on the card it began on";
    // Reads 0 both when no theme was saved and when theme 0 was.
    EXPECT_EQ(PreferenceStore::GetInt(SavedKeys::Theme, 0), 0);

    // And back: a swipe to the right returns the row to its start.
    at = centreOf(zombie);
    // The way back is longer than the way out, 900 against 400, so the value has to stop at
    // exactly 0 and not run past it.
    in.press(at.x, at.y).dragTo(at.x + 900, at.y, 0.3).release();
    while (!in.finished()) frames(1);
    frames(2);
    EXPECT_FLOAT_EQ(menu->scrollbar->value(), 0.f);

    // A tap on the card is still a tap.
    at = centreOf(zombie);
    in.press(at.x, at.y).waitFrames(2).release();
    while (!in.finished()) frames(1);
    frames(2);
    EXPECT_EQ(alerts(), 1);
}

}  // namespace
