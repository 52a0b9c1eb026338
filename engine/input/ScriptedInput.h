#pragma once
// Timed input for tests and bots: a list of steps played in order against
// the current engine's input layer, each due step queued just before the
// frame's latch. Times are real (unscaled) seconds, so slow motion does not
// stretch a script.
//
//   ScriptedInput s;
//   s.press(540, 960).wait(0.5).dragTo(700, 960, 0.25).release();
//   engine.RunFrames(60);   // s.finished() is true once every step ran
//
// A press is seen by Input on the first frame after the call; a step after
// wait(t) on the first frame at least t seconds after the previous step.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class Engine;

class ScriptedInput {
public:
    ScriptedInput();  // on Engine::current()
    explicit ScriptedInput(Engine& e);
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // Primary pointer (mouse button 0, which also emulates a touch).
    ScriptedInput& press(float x, float y);
    ScriptedInput& moveTo(float x, float y);
    ScriptedInput& release();                 // where the pointer is
    ScriptedInput& release(float x, float y);
    // Moves the held pointer in a straight line, one step per frame.
    ScriptedInput& dragTo(float x, float y, double seconds);
    // press, wait `hold` seconds, release.
    ScriptedInput& tap(float x, float y, double hold = 0.05);
    // A finger swipe: Began at `from`, Moved each frame, Ended at `to`.
    ScriptedInput& swipe(Vec2 from, Vec2 to, double seconds, int64_t fingerId = 1);
    ScriptedInput& touch(int64_t fingerId, TouchPhase phase, float x, float y);
    ScriptedInput& keyDown(KeyCode k);
    ScriptedInput& keyUp(KeyCode k);
    ScriptedInput& key(KeyCode k, double hold = 0.05);  // down, wait, up
    // Waits between steps: the next step runs on the first frame at least
    // `seconds` later, or exactly `frames` frames later (1: the next frame).
    ScriptedInput& wait(double seconds);
    ScriptedInput& waitFrames(int frames);
    // Any code, run at its turn (e.g. to check state mid-script).
    ScriptedInput& call(std::function<void()> fn);

    bool finished() const { return next_ >= steps_.size(); }
    size_t remaining() const { return steps_.size() - next_; }
    void clear();

private:
    struct Step {
        enum Kind { Action, WaitTime, WaitFrames, Drag } kind = Action;
        std::function<void()> action;
        double seconds = 0;
        int frames = 0;
        Vec2 to{0};
        Vec2 from{0};        // swipes: where the finger starts
        bool isTouch = false;  // a finger drag (swipe) instead of the pointer
        int64_t finger = 0;
    };
    ScriptedInput& add(Step s);
    void poll();

    Engine& engine_;
    int source_ = 0;
    std::vector<Step> steps_;
    size_t next_ = 0;
    // State of the step in progress (a wait or a drag).
    bool stepStarted_ = false;
    double stepStart_ = 0;
    long stepFrame_ = 0;
    Vec2 dragFrom_{0};
    Vec2 pointer_{0};  // where the script last put the pointer
    bool held_ = false;
};

}  // namespace engine
