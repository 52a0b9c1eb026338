/*
 * Plays a list of input steps against an engine, one after another, in real time. The builder
 * methods only append steps and return the script for chaining; nothing is fed until the service
 * polls it at the start of a latch. What a step queues there is applied in that same latch. Steps
 * that finish at once run together in one poll, while a wait or a drag holds up the rest until it
 * is done.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/core/Engine.h"
#include "engine/input/InputService.h"

namespace engine {

ScriptedInput::ScriptedInput() : ScriptedInput(Engine::current()) {}

// The registered callback captures this, so the script must stay at one address until the
// destructor removes the source.
ScriptedInput::ScriptedInput(Engine& e) : engine_(e) {
    source_ = e.service<InputService>().addSource([this] { poll(); });
}

ScriptedInput::~ScriptedInput() {
    // The service is looked up without creating it, as it may already be gone; the engine itself
    // must still exist.
    if (auto* s = engine_.findService<InputService>()) s->removeSource(source_);
}

// Steps may be added after the script has finished: next_ stays at the old end, so they run from
// the next poll.
ScriptedInput& ScriptedInput::add(Step s) {
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedInput& ScriptedInput::press(float x, float y) {
    Step s;
    // pointer_ changes when the step runs, not when it is added, so later steps start from where
    // the pointer really is by then.
    s.action = [this, x, y] {
        engine_.service<InputService>().mouseButton(0, true, {x, y});
        pointer_ = {x, y};
        held_ = true;
    };
    return add(std::move(s));
}

ScriptedInput& ScriptedInput::moveTo(float x, float y) {
    Step s;
    s.action = [this, x, y] {
        engine_.service<InputService>().mouseMove({x, y});
        pointer_ = {x, y};
    };
    return add(std::move(s));
}

ScriptedInput& ScriptedInput::release() {
    Step s;
    s.action = [this] {
        engine_.service<InputService>().mouseButton(0, false, pointer_);
        held_ = false;
    };
    return add(std::move(s));
}

ScriptedInput& ScriptedInput::release(float x, float y) { return moveTo(x, y).release(); }

ScriptedInput& ScriptedInput::dragTo(float x, float y, double seconds) {
    Step s;
    s.kind = Step::Drag;
    s.to = {x, y};
    s.seconds = seconds;
    return add(std::move(s));
}

ScriptedInput& ScriptedInput::tap(float x, float y, double hold) { return press(x, y).wait(hold).release(); }

// Adds three steps: Began, a finger drag, Ended. The drag carries its own start point and leaves
// pointer_ untouched.
ScriptedInput& ScriptedInput::swipe(Vec2 from, Vec2 to, double seconds, int64_t fingerId) {
    touch(fingerId, TouchPhase::Began, from.x, from.y);
    Step s;
    s.kind = Step::Drag;
    s.to = to;
    s.from = from;
    s.isTouch = true;
    s.finger = fingerId;
    s.seconds = seconds;
    add(std::move(s));
    return touch(fingerId, TouchPhase::Ended, to.x, to.y);
}

ScriptedInput& ScriptedInput::touch(int64_t fingerId, TouchPhase phase, float x, float y) {
    Step s;
    s.action = [this, fingerId, phase, x, y] { engine_.service<InputService>().touch(fingerId, phase, {x, y}); };
    return add(std::move(s));
}

ScriptedInput& ScriptedInput::keyDown(KeyCode k) {
    Step s;
    s.action = [this, k] { engine_.service<InputService>().key(k, true); };
    return add(std::move(s));
}

ScriptedInput& ScriptedInput::keyUp(KeyCode k) {
    Step s;
    s.action = [this, k] { engine_.service<InputService>().key(k, false); };
    return add(std::move(s));
}

ScriptedInput& ScriptedInput::key(KeyCode k, double hold) { return keyDown(k).wait(hold).keyUp(k); }

ScriptedInput& ScriptedInput::wait(double seconds) {
    Step s;
    s.kind = Step::WaitTime;
    s.seconds = seconds;
    return add(std::move(s));
}

ScriptedInput& ScriptedInput::waitFrames(int frames) {
    Step s;
    s.kind = Step::WaitFrames;
    s.frames = frames;
    return add(std::move(s));
}

ScriptedInput& ScriptedInput::call(std::function<void()> fn) {
    Step s;
    s.action = std::move(fn);
    return add(std::move(s));
}

// Queues no releases: a button or key the script has pressed stays held until something else
// releases it.
void ScriptedInput::clear() {
    steps_.clear();
    next_ = 0;
    stepStarted_ = false;
}

void ScriptedInput::poll() {
    // 1 ns of slack: frame times summed in doubles land a hair short of a wait.
    constexpr double kSlack = 1e-9;
    while (next_ < steps_.size()) {
        Step& s = steps_[next_];
        double now = engine_.realTime();
        // Start time, frame and drag origin are taken once, at the step's first poll. A step that
        // follows a late wait therefore counts from the actual time, not the planned one.
        if (!stepStarted_) {
            stepStarted_ = true;
            stepStart_ = now;
            stepFrame_ = engine_.frameCount();
            dragFrom_ = s.isTouch ? s.from : pointer_;
        }
        bool done = true;
        switch (s.kind) {
        case Step::Action:
            if (s.action) s.action();
            break;
        case Step::WaitTime:
            // Ten frames of 0.1 s sum to 0.9999999999999999, which without the slack would miss a
            // 1 s wait by a frame.
            done = now - stepStart_ + kSlack >= s.seconds;
            break;
        case Step::WaitFrames:
            done = engine_.frameCount() - stepFrame_ >= s.frames;
            break;
        case Step::Drag: {
            // A drag from x 540 to 700 over 0.25 s is at t = 0.4 after 0.1 s, so x is 604. With
            // zero or negative seconds it jumps to the end in one poll.
            double t = s.seconds > 0 ? (now - stepStart_ + kSlack) / s.seconds : 1.0;
            if (t >= 1) t = 1;
            else done = false;
            Vec2 p = dragFrom_ + (s.to - dragFrom_) * float(t);
            auto& in = engine_.service<InputService>();
            if (s.isTouch) in.touch(s.finger, TouchPhase::Moved, p);
            else {
                in.mouseMove(p);
                pointer_ = p;
            }
            break;
        }
        }
        // The step stays current with its start values kept, and the next latch continues it.
        if (!done) return;
        ++next_;
        stepStarted_ = false;
    }
}

}  // namespace engine
