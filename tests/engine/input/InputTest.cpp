/*
 * Drives input from both ends: events are queued through InputFeed, or through ScriptedInput,
 * which spreads them over frames, and the outcome is read from the static Input queries after a
 * Step. Queued events take effect when the next frame begins, so a query made before the Step
 * still sees the old state. Mouse and touch stand in for each other unless the settings say
 * otherwise, which is why many tests check both. The fixture reduces a frame to one letter, so a
 * whole gesture can be compared as a short string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputService.h"
#include "engine/input/ScriptedInput.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class InputTest : public testing_support::EngineFixture {
protected:
    // The pointer as one letter per frame: D down, H held, U up, C down and up, . nothing.
    static char pointerState() {
        bool d = Input::GetMouseButtonDown(0), h = Input::GetMouseButton(0), u = Input::GetMouseButtonUp(0);
        // Tested first, or a click within one frame would read as a plain 'D'.
        if (d && u) return 'C';
        if (d) return 'D';
        if (u) return 'U';
        return h ? 'H' : '.';
    }
    static char phaseLetter(TouchPhase p) {
        switch (p) {
        case TouchPhase::Began: return 'B';
        case TouchPhase::Moved: return 'M';
        case TouchPhase::Stationary: return 'S';
        case TouchPhase::Ended: return 'E';
        case TouchPhase::Canceled: return 'X';
        }
        // Reached by a value outside the enum's named phases, and shows up as a mismatch in the
        // compared string.
        return '?';
    }
    // First touch's phase per frame ('.' without touches).
    static char touchState() { return Input::touchCount() ? phaseLetter(Input::GetTouch(0).phase) : '.'; }

    // Steps before it probes, so the first letter belongs to the first new frame. The probes are
    // static so that they fit a plain function pointer.
    std::string record(int n, char (*probe)()) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            engine->Step();
            s += probe();
        }
        return s;
    }
};

TEST_F(InputTest, ScriptedPressHoldReleaseGivesOneDownAndOneUp) {
    ScriptedInput s;
    s.press(100, 200).waitFrames(4).release();  // the release runs 4 frames after the press
    // The press shows in frame 1 and the release in frame 5, with three held frames between them.
    EXPECT_EQ(record(7, pointerState), "DHHHU..");
    EXPECT_TRUE(s.finished());
    // release() was given no position, so the pointer stays where it was pressed.
    EXPECT_EQ(Input::mousePosition(), Vec3(100, 200, 0));
}

TEST_F(InputTest, StateChangesOnlyAtTheFrameLatch) {
    engine->Step();
    InputFeed::pointerDown(10, 20);
    // Queued, not seen until the next frame begins.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vec3(0));
    engine->Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec3(10, 20, 0));
}

TEST_F(InputTest, ClickWithinOneFrameShowsDownAndUpTogetherButTouchPhasesApart) {
    InputFeed::pointerDown(5, 5);
    InputFeed::pointerUp(5, 5);
    engine->Step();
    EXPECT_EQ(pointerState(), 'C');
    // A touch has one phase per frame, so its end waits for the next frame, while the mouse
    // reports both edges at once.
    EXPECT_EQ(touchState(), 'B');
    engine->Step();
    EXPECT_EQ(pointerState(), '.');
    EXPECT_EQ(touchState(), 'E');
    engine->Step();
    EXPECT_EQ(touchState(), '.');
}

TEST_F(InputTest, MouseEmulatesATouchWithPhasesAndDeltas) {
    ScriptedInput s;
    // Press in frame 1 (B), nothing in 2 (S), move in 3 (M), nothing in 4 (S), release in 5 (E).
    // The sixth step finds no touch.
    s.press(100, 100).waitFrames(2).moveTo(130, 90).waitFrames(2).release(150, 90);
    std::vector<Touch> seen;
    for (int i = 0; i < 6; ++i) {
        engine->Step();
        if (Input::touchCount()) seen.push_back(Input::GetTouch(0));
    }
    std::string phases;
    for (auto& t : seen) phases += phaseLetter(t.phase);
    EXPECT_EQ(phases, "BSMSE");
    // The move from (100,100) to (130,90). The next frame has no motion and must read zero, not
    // repeat this delta.
    EXPECT_EQ(seen[2].deltaPosition, Vec2(30, -10));
    EXPECT_EQ(seen[3].deltaPosition, Vec2(0, 0));
    EXPECT_EQ(seen[4].position, Vec2(150, 90));
    for (auto& t : seen) {
        EXPECT_TRUE(t.fromMouse);
        EXPECT_EQ(t.fingerId, 0);
    }
}

TEST_F(InputTest, FirstTouchDrivesThePrimaryPointerAndLaterFingersDoNot) {
    InputFeed::touch(9001, TouchPhase::Began, 300, 400);
    engine->Step();
    EXPECT_EQ(pointerState(), 'D');
    EXPECT_EQ(Input::mousePosition(), Vec3(300, 400, 0));

    InputFeed::touch(9002, TouchPhase::Began, 900, 100);  // second finger
    // Queued after the second finger's start, yet the pointer must follow this finger, because it
    // was first.
    InputFeed::touch(9001, TouchPhase::Moved, 320, 410);
    engine->Step();
    EXPECT_EQ(pointerState(), 'H');
    EXPECT_EQ(Input::mousePosition(), Vec3(320, 410, 0));
    ASSERT_EQ(Input::touchCount(), 2);
    // The ids passed to the feed, 9001 and 9002, come out as the small numbers 0 and 1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(phaseLetter(Input::GetTouch(1).phase), 'B');

    InputFeed::touch(9002, TouchPhase::Ended, 900, 100);  // the second finger's lift moves nothing
    engine->Step();
    EXPECT_EQ(pointerState(), 'H');
    InputFeed::touch(9001, TouchPhase::Ended, 330, 410);
    engine->Step();
    EXPECT_EQ(pointerState(), 'U');
    // The finger lifted in this frame is still listed with its last phase; the one lifted a frame
    // earlier is gone.
    EXPECT_EQ(Input::touchCount(), 1);
    engine->Step();
    EXPECT_EQ(Input::touchCount(), 0);

    // The finger ids are small and reused.
    InputFeed::touch(77, TouchPhase::Began, 1, 1);
    engine->Step();
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
}

TEST_F(InputTest, SwipeShowsBeganMovesAndEndedOnceEach) {
    ScriptedInput s;
    s.swipe({100, 500}, {400, 520}, 0.25);
    std::string phases;
    // Starting values off the swipe's path, so a phase that never came would fail the position
    // checks.
    Vec2 start{-1}, end{-1};
    bool pointerHeldWhileMoving = true;
    // Thirty frames are half a second, twice the length of the swipe, so its end falls inside the
    // loop.
    for (int i = 0; i < 30; ++i) {
        engine->Step();
        if (!Input::touchCount()) continue;
        Touch t = Input::GetTouch(0);
        phases += phaseLetter(t.phase);
        if (t.phase == TouchPhase::Moved) pointerHeldWhileMoving &= Input::GetMouseButton(0);
        if (t.phase == TouchPhase::Began) start = t.position;
        if (t.phase == TouchPhase::Ended) end = t.position;
    }
    EXPECT_EQ(std::count(phases.begin(), phases.end(), 'B'), 1);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), 'E'), 1);
    // 0.25 s is about 15 frames, and asking for 10 leaves room for those spent on the start and
    // end.
    EXPECT_GE(std::count(phases.begin(), phases.end(), 'M'), 10);  // 0.25 s at 60 frames a second
    EXPECT_EQ(phases.front(), 'B');
    EXPECT_EQ(phases.back(), 'E');
    EXPECT_EQ(start, Vec2(100, 500));
    EXPECT_EQ(end, Vec2(400, 520));
    EXPECT_TRUE(s.finished());
    // A real finger: it held the primary pointer all along.
    EXPECT_TRUE(pointerHeldWhileMoving);
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, KeysReportDownHeldUpAndIgnoreRepeats) {
    ScriptedInput s;
    // The second keyDown arrives in frame 2 while the key is held and must read 'H', not another
    // 'D'. The keyUp follows two frames later, in frame 4.
    s.keyDown(KeyCode::W).waitFrames(1).keyDown(KeyCode::W).waitFrames(2).keyUp(KeyCode::W);
    std::string seen;
    for (int i = 0; i < 5; ++i) {
        engine->Step();
        // The edges are asked before the held state, so a frame where both are true shows the
        // edge.
        seen += Input::GetKeyDown(KeyCode::W) ? 'D' : Input::GetKeyUp(KeyCode::W) ? 'U' : Input::GetKey(KeyCode::W) ? 'H' : '.';
    }
    EXPECT_EQ(seen, "DHHU.");
    EXPECT_FALSE(Input::GetKey(KeyCode::Q));
}

TEST_F(InputTest, FocusLossCancelsTouchesAndReleasesEverything) {
    InputFeed::pointerDown(50, 60);
    InputFeed::keyDown(KeyCode::Space);
    engine->Step();
    // A second frame takes the press past its first frame, so the cancel meets a button and key
    // that are already held.
    engine->Step();
    InputFeed::cancelAll();
    engine->Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::anyKey());
    ASSERT_EQ(Input::touchCount(), 1);
    // The button and key report an ordinary release, but the touch ends as Canceled, so callers
    // can tell it from a lifted finger.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    engine->Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, BadCallsAreLoggedNoOps) {
    std::vector<std::string> errors;
    Log::onMessage().add(this, [&](const std::string& m, LogKind k) {
        // Collects warnings as well as errors, so the count below covers both kinds.
        if (k != LogKind::Info) errors.push_back(m);
    });
    engine->Step();
    Touch t = Input::GetTouch(3);
    // Marks the absence of a touch, as real finger ids start at 0.
    EXPECT_EQ(t.fingerId, -1);
    EXPECT_FALSE(Input::GetMouseButton(7));
    InputFeed::mouseButtonDown(7, 0, 0);
    engine->Step();
    Log::onMessage().removeAll(this);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("GetTouch(3)"), std::string::npos);
}

class InputSettingsTest : public InputTest {
protected:
    engine::EngineConfig config() override {
        auto c = InputTest::config();
        // One good value and one of the wrong type, to show that the bad one does not keep the
        // good one from landing.
        c.settings["input"] = {{"mouseEmulatesTouch", false}, {"touchEmulatesMouse", "yes"}};
        return c;
    }
};

TEST_F(InputSettingsTest, SettingsSwitchEmulationAndBadValuesKeepDefaults) {
    std::vector<std::string> errors;
    Log::onMessage().add(this, [&](const std::string& m, LogKind k) {
        if (k == LogKind::Error) errors.push_back(m);
    });
    // The error is logged during this call, so the handler has to be in place before the service
    // is first asked for.
    auto& svc = engine->service<InputService>();
    Log::onMessage().removeAll(this);
    EXPECT_FALSE(svc.mouseEmulatesTouch());
    EXPECT_TRUE(svc.touchEmulatesMouse());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("touchEmulatesMouse"), std::string::npos);

    InputFeed::pointerDown(1, 1);
    engine->Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // With emulation off the press still moves the mouse button but creates no touch.
    EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
