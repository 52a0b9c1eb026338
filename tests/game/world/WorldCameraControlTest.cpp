// The building browser: where it opens by level number and completed
// buildings, its fly-through timing and looks, and the swipe limits.
#include "engine/input/InputFeed.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "tests/game/world/WorldFixture.h"

namespace {

class Browser : public WorldFixture {};

float greyscale(const BuildingData& b) {
    MeshRenderer* mr = b.buildingsMeshes.empty() ? nullptr : b.buildingsMeshes.front().get();
    return mr ? mr->material().GetFloat("_Greyscale") : -1.f;
}

TEST_F(Browser, OpensByLevelNumberAndCompletedBuildings) {
    struct Case {
        int level, completed;
        int available, max, position;
        double playAfter;  // seconds from the browser's creation to its play button
    };
    for (Case c : {Case{99, 0, 0, 0, 4, 9.5}, Case{250, 1, 2, 1, 3, 7.6}, Case{250, 0, 2, 0, 4, 9.5},
                   Case{1000, 9, 10, 4, 0, 1.9}, Case{20, 3, 0, 0, 4, 9.5}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", completed " + std::to_string(c.completed));
        fresh();
        startAt(c.level, c.completed);
        gm->StartWorld();
        double t0 = Time::time();
        frames(1);
        ASSERT_NE(browser(), nullptr);
        EXPECT_EQ(saved(SavedKeys::availableBuildings, -1), c.available);
        EXPECT_EQ(logged(std::to_string(c.available) + "unlocked building number"), 1);
        EXPECT_EQ(browser()->buildingLength, 4);
        EXPECT_EQ(browser()->maxBuildings, c.max);
        while (!playShown() && Time::time() - t0 < 15) frames(1);
        // Each 1.9 s wait ends on a frame boundary: up to a frame late.
        double took = Time::time() - t0;
        EXPECT_GE(took, c.playAfter - 0.01);
        EXPECT_LE(took, c.playAfter + 0.1);
        EXPECT_EQ(browser()->currentBuilding, c.position);
        EXPECT_EQ(currentNumber(), c.max);
        // Every building flown past is grey; the selected one turns to colour over 2 s.
        const auto& row = browser()->buildings;
        for (int p = 0; p < c.position; ++p) EXPECT_EQ(greyscale(row[size_t(p)]), 0.f) << "position " << p;
        EXPECT_LT(greyscale(row[size_t(c.position)]), 0.1f);
        seconds(2.05);
        EXPECT_EQ(greyscale(row[size_t(c.position)]), 1.f);
        EXPECT_NEAR(contrast(), row[size_t(c.position)].skyBoxValue, 1e-4);
        // The selected building's preview camera has the view.
        EXPECT_EQ(VirtualCamera::live(*engine), row[size_t(c.position)].previewCam.get());
    }
}

TEST_F(Browser, WorldModeLeavesTheProgressAlone) {
    startAt(250, 0, 7);
    openWorld();
    untilPlay();
    playAndWin();
    seconds(12);
    EXPECT_EQ(saved(SavedKeys::completedBuildings), 1);
    EXPECT_EQ(saved(SavedKeys::levleNo_UI), 250);
    EXPECT_EQ(saved(SavedKeys::levelNo), 7);
    EXPECT_EQ(gm->levelNo, 250);
}

TEST_F(Browser, SwipesMoveOneBuildingWithinTheRowAndTheLimits) {
    // Level 250: buildings 0 to 2 open, 3 and 4 locked.
    startAt(250, 0);
    openWorld();
    untilPlay();
    ASSERT_EQ(currentNumber(), 0);
    ScriptedInput in(*engine);
    auto swipe = [&](float dx, bool touch) {
        if (touch) in.swipe({540, 900}, {540 + dx, 900}, 0.15);
        else in.press(540, 900).dragTo(540 + dx, 900, 0.15).release();
        while (!in.finished()) frames(1);
        frames(1);
    };
    // A swipe to the right on building 0 only logs.
    swipe(300, true);
    EXPECT_EQ(logged("Swiped Right 0"), 1);
    EXPECT_FALSE(browser()->moving());
    EXPECT_TRUE(playShown());
    // Shorter than 50 pixels: nothing, not even a log line.
    swipe(-49, true);
    EXPECT_EQ(logged("Swiped Left"), 0);
    // 50 pixels to the left (by touch): the next higher number.
    swipe(-50, true);
    EXPECT_EQ(logged("Swiped Left 0"), 1);
    EXPECT_TRUE(browser()->moving());
    EXPECT_FALSE(playShown());
    EXPECT_EQ(currentNumber(), 1);
    seconds(1.95);
    EXPECT_TRUE(playShown());  // open at level 250
    // The mouse swipes the same way: on to 2 (open), 3 and 4 (locked).
    for (int want : {2, 3, 4}) {
        swipe(-400, false);
        seconds(1.95);
        EXPECT_EQ(currentNumber(), want);
        const BuildingData* b = browser()->current();
        EXPECT_EQ(playShown(), want <= 2) << "building " << want;
        EXPECT_EQ(b->UI->activeSelf(), want > 2) << "building " << want;
        // A locked one says when it opens, where PLAY would be.
        ASSERT_TRUE(browser()->lockNote);
        EXPECT_EQ(browser()->lockNote->gameObject().activeSelf(), want > 2) << "building " << want;
        if (want > 2) {
            EXPECT_EQ(browser()->lockNote->text, "OPENS AT LEVEL " + std::to_string(want * 100));
        }
        EXPECT_EQ(VirtualCamera::live(*engine), want <= 2 ? b->previewCam.get() : b->travelCam.get());
        // Grey means locked: open ones come to colour, locked ones stay grey.
        seconds(2.05);
        EXPECT_EQ(greyscale(*b), want <= 2 ? 1.f : 0.f) << "building " << want;
    }
    // A swipe to the left on building 4 only logs.
    swipe(-400, false);
    EXPECT_EQ(logged("Swiped Left 4"), 1);
    EXPECT_FALSE(browser()->moving());
    EXPECT_EQ(currentNumber(), 4);
    // And back to the right, one building a swipe.
    swipe(400, true);
    EXPECT_EQ(currentNumber(), 3);
}

TEST_F(Browser, AFlickWithinOneFrameStillSwipes) {
    startAt(250, 0);
    openWorld();
    untilPlay();
    // Press and moves arrive between two frames, the release a frame later.
    InputFeed::pointerDown(700, 900);
    InputFeed::pointerMove(600, 900);
    InputFeed::pointerMove(400, 900);
    frames(1);
    InputFeed::pointerUp(400, 900);
    frames(1);
    EXPECT_EQ(logged("Swiped Left 0"), 1);
    EXPECT_EQ(currentNumber(), 1);
}

TEST_F(Browser, ASwipeDuringTheFlyThroughCountsFromTheOpeningBuilding) {
    startAt(250, 1);  // opens on building 1
    openWorld();
    seconds(2.0);     // still flying past building 3
    browser()->OnSwipeLeft();
    EXPECT_EQ(currentNumber(), 2);
    seconds(1.95);
    EXPECT_TRUE(playShown());
    seconds(10);      // the fly-through was stopped: it never selects another
    EXPECT_EQ(currentNumber(), 2);
}

// A tap anywhere during the fly-through goes straight to the building it
// flies to, with the locks it would have shown on its way.
TEST_F(Browser, ATapSkipsTheFlyThrough) {
    startAt(99, 0);  // opens on building 0, the last of the flight (9.5 s)
    openWorld();
    seconds(1.0);
    ASSERT_TRUE(browser()->touring());
    ScriptedInput in(*engine);
    in.press(540, 900).waitFrames(2).release();
    while (!in.finished()) frames(1);
    frames(1);
    EXPECT_FALSE(browser()->touring());
    EXPECT_TRUE(playShown());
    EXPECT_EQ(currentNumber(), 0);
    const BuildingData* b = browser()->current();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(VirtualCamera::live(*engine), b->previewCam.get());
    for (const BuildingData& other : browser()->buildings)
        EXPECT_EQ(other.UI->activeSelf(), other.buildingNumber > 0) << "building " << other.buildingNumber;
    EXPECT_FALSE(browser()->lockNote->gameObject().activeSelf());
    // Later taps (on PLAY, say) leave the selection alone.
    in.press(540, 900).waitFrames(2).release();
    while (!in.finished()) frames(1);
    seconds(10);
    EXPECT_EQ(currentNumber(), 0);
    EXPECT_EQ(logged("Swiped"), 0);
}

// At level 99 only building 0 opens: a swipe during the flight to building 1
// shows no PLAY, and says at which level it opens.
TEST_F(Browser, ASwipeDuringTheFlyThroughOntoALockedBuildingSaysWhenItOpens) {
    startAt(99, 0);
    openWorld();
    seconds(2.0);
    browser()->OnSwipeLeft();
    EXPECT_FALSE(browser()->touring());
    seconds(1.95);
    EXPECT_EQ(currentNumber(), 1);
    EXPECT_FALSE(playShown());
    ASSERT_TRUE(browser()->lockNote);
    EXPECT_TRUE(browser()->lockNote->gameObject().activeInHierarchy());
    EXPECT_EQ(browser()->lockNote->text, "OPENS AT LEVEL 100");
    // Back to the open one: the note goes, PLAY comes.
    browser()->OnSwipeRight();
    EXPECT_FALSE(browser()->lockNote->gameObject().activeSelf());
    seconds(1.95);
    EXPECT_TRUE(playShown());
}

TEST_F(Browser, TheTapThatOpensTheBrowserIsNoSwipe) {
    // The world button's press began before the browser existed; its end is
    // no swipe, whatever the browser's stored start says.
    startAt(250, 0);
    ScriptedInput in(*engine);
    // The button's click comes with the release: the browser's first frame
    // sees the touch end.
    in.press(100, 1800).waitFrames(3).call([&] { gm->StartWorld(); }).release(900, 1800);
    while (!in.finished()) frames(1);
    frames(2);
    EXPECT_EQ(logged("Swiped"), 0);
}

}  // namespace
