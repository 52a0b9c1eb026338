// The theme progress bar: its range from the level number, one step per
// finished level, the unlock when it fills.
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/unlockables/MenuThemeSlider.h"
#include "tests/game/flow/GameFlowFixture.h"

namespace {

class ThemeSlider : public GameFlowFixture {
protected:
    // Entries at 0 (starting theme), 10 and 20.
    void build(int savedLevel) {
        // Level 1 is left unsaved, so build(1) also covers an installation whose level key does
        // not exist.
        if (savedLevel > 1) PreferenceStore::SetInt(SavedKeys::levleNo_UI, savedLevel);
        makeRemote({true, true, 100, 100});
        makeAds();
        makeGame(3);
        SceneObject* o = make("ThemeSlider");
        slider = o->AddComponent<Slider>();
        ts = o->AddComponent<MenuThemeSlider>();
        ts->slider = slider;
        ts->displayIcon = make("Icon")->AddComponent<Image>();
        ts->themeData = {entry(ThemeType::Vanila, 0), entry(ThemeType::Zombie, 10), entry(ThemeType::Robber, 20)};
        // The slider, its entries and this link must be in place before start(), since the tests
        // expect the range to be set as soon as build() returns.
        gm->themeSlider = ts;
        start();
    }
    static MenuThemeSlider::SliderData entry(ThemeType t, int at) {
        MenuThemeSlider::SliderData d;
        d.themeType = t;
        d.unlockCondition = at;
        return d;
    }
    // Checks the three numbers together, because a right value inside a wrong range would still
    // draw a wrong bar.
    void expectRange(float lo, float hi, float v) {
        EXPECT_FLOAT_EQ(slider->minValue(), lo);
        EXPECT_FLOAT_EQ(slider->maxValue(), hi);
        EXPECT_FLOAT_EQ(slider->value(), v);
    }
    Slider* slider = nullptr;
    MenuThemeSlider* ts = nullptr;
};

// From level 1 the bar shows 1 of 10; eight wins bring it to 9, and the ninth reaches 10, which
// unlocks Zombie and moves the range to 10..20.
TEST_F(ThemeSlider, FillsOverNineLevelsThenMovesToTheNextTheme) {
    build(1);
    expectRange(0, 10, 1);
    EXPECT_EQ(ts->currentThemeIndex, 1);
    for (int i = 0; i < 8; ++i) winLevel();
    expectRange(0, 10, 9);
    EXPECT_EQ(requests("ResetInterstitialTime"), 0);
    // The level end moves the bar one second later.
    gm->currentLevel->ManageEnemies();
    // 0.9 s and then 0.2 s more straddle the one second delay: the bar still reads 9 before it and
    // has moved after it.
    seconds(0.9);
    EXPECT_FLOAT_EQ(slider->value(), 9);
    seconds(0.2);
    EXPECT_EQ(requests("ResetInterstitialTime"), 1);
    EXPECT_EQ(logged(LogKind::Info, "theme Zombie reached"), 1);
    expectRange(10, 20, 10);
    EXPECT_FALSE(ts->completed);
}

// The bar a player leaves is the bar the next launch shows: at level 10
// (Zombie reached) both read Robber's range, empty.
TEST_F(ThemeSlider, ALaunchShowsTheBarAsItWasLeft) {
    build(9);
    winLevel();
    expectRange(10, 20, 10);
    EXPECT_EQ(ts->currentThemeIndex, 2);
    fresh();
    build(10);
    expectRange(10, 20, 10);
    EXPECT_EQ(ts->currentThemeIndex, 2);
    for (int i = 0; i < 10; ++i) winLevel();
    EXPECT_EQ(logged(LogKind::Info, "theme Robber reached"), 1) << "the next fill still unlocks";
}

// A menu opened within the second after a win hides the bar: the bar still
// moves, and the unlock waits until the bar shows again.
TEST_F(ThemeSlider, AFillWhileHiddenOpensTheUnlockOnceTheBarShowsAgain) {
    build(9);
    expectRange(0, 10, 9);
    gm->currentLevel->ManageEnemies();
    seconds(0.5);
    ts->gameObject().SetActive(false);
    seconds(1);
    expectRange(10, 20, 10);
    EXPECT_EQ(logged(LogKind::Info, "theme Zombie reached"), 0);
    EXPECT_EQ(requests("ResetInterstitialTime"), 0);
    ts->gameObject().SetActive(true);
    EXPECT_EQ(logged(LogKind::Info, "theme Zombie reached"), 0);
    frames(1);
    EXPECT_EQ(logged(LogKind::Info, "theme Zombie reached"), 1);
    EXPECT_EQ(requests("ResetInterstitialTime"), 1);
    ts->gameObject().SetActive(false);
    ts->gameObject().SetActive(true);
    frames(2);
    EXPECT_EQ(logged(LogKind::Info, "theme Zombie reached"), 1);
}

// Level 10 reached Zombie's theme when its bar filled: a launch there
// shows Robber's bar and never plays Zombie's unlock again.
TEST_F(ThemeSlider, StartingOnAnUnlockLevelShowsTheNextThemesBar) {
    build(10);
    expectRange(10, 20, 10);
    winLevel();
    EXPECT_EQ(logged(LogKind::Info, "theme Zombie reached"), 0);
    expectRange(10, 20, 11);
}

TEST_F(ThemeSlider, PastTheLastEntryStaysFullForEver) {
    // Level 25 is past the last threshold of 20: the index stays on the last entry, the range
    // stays 10..20 and the value is held at 20.
    build(25);
    EXPECT_TRUE(ts->completed);
    EXPECT_EQ(ts->currentThemeIndex, 2);
    expectRange(10, 20, 20);
    for (int i = 0; i < 3; ++i) winLevel();
    expectRange(10, 20, 20);
    // No unlock may fire once completed, however many levels are won.
    EXPECT_EQ(requests("ResetInterstitialTime"), 0);
}

}  // namespace
