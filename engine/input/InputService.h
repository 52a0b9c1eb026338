#pragma once
// Per-engine input state: a queue of raw events (InputFeed) applied once
// per frame at Phase::FrameBegin, and the latched state that Input reads.
// Its settings section "input" is an InputSettings.
#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/input/InputSettings.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class InputService {
public:
    static constexpr int kMouseButtons = 3;
    // Platform id of the touch that mouse button 0 emulates.
    static constexpr int64_t kMouseTouchId = INT64_MIN;

    explicit InputService(Engine& e);
    ~InputService();
    InputService(const InputService&) = delete;

    // --- feeding (queued until the next FrameBegin) ---------------------
    void mouseButton(int button, bool down, Vec2 pos);
    void mouseMove(Vec2 pos);
    void scroll(Vec2 delta);
    void touch(int64_t id, TouchPhase phase, Vec2 pos);
    void key(KeyCode k, bool down);
    void cancelAll();
    size_t queuedEvents() const { return queue_.size(); }

    // Sources polled at the start of each latch, before the queue is applied
    // (scripted input queues its due actions here). Returns an id for removal.
    int addSource(std::function<void()> poll);
    void removeSource(int id);

    // --- latched state (what Input reports) -----------------------------
    bool buttonDown(int b) const { return valid(b) && down_[size_t(b)]; }
    bool button(int b) const { return valid(b) && held_[size_t(b)]; }
    bool buttonUp(int b) const { return valid(b) && up_[size_t(b)]; }
    Vec2 mousePosition() const { return mousePos_; }
    Vec2 scrollDelta() const { return scroll_; }
    const std::vector<Touch>& touches() const { return touchView_; }
    bool keyDown(KeyCode k) const { return validKey(k) && keyDown_[size_t(k)]; }
    bool keyHeld(KeyCode k) const { return validKey(k) && keyHeld_[size_t(k)]; }
    bool keyUp(KeyCode k) const { return validKey(k) && keyUp_[size_t(k)]; }
    bool anyHeld() const { return keyHeld_.any() || held_[0] || held_[1] || held_[2]; }
    bool anyDown() const { return keyDown_.any() || down_[0] || down_[1] || down_[2]; }

    bool mouseEmulatesTouch() const { return settings_.mouseEmulatesTouch; }
    bool touchEmulatesMouse() const { return settings_.touchEmulatesMouse; }
    void setMouseEmulatesTouch(bool on) { settings_.mouseEmulatesTouch = on; }
    void setTouchEmulatesMouse(bool on) { settings_.touchEmulatesMouse = on; }

    // Applies the queued events; run by the FrameBegin hook (tests may call
    // it to latch without stepping a frame).
    void latch();

    // One raw event as fed (scroll deltas travel in pos).
    enum class Kind { MouseDown, MouseUp, MouseMove, Scroll, TouchEvent, KeyDown, KeyUp, CancelAll };
    struct Event {
        Kind kind;
        int button = 0;
        Vec2 pos{0};
        int64_t id = 0;
        TouchPhase phase = TouchPhase::Began;
        KeyCode key = KeyCode::None;
    };
    // Sees every fed event once, in order, as the latch takes it from the
    // queue (a session recording); null: none.
    void setTap(std::function<void(const Event&)> tap) { tap_ = std::move(tap); }
    // Queues a raw event as fed (a session replay).
    void push(const Event& ev) { queue_.push_back(ev); }

private:
    struct Finger {
        int64_t id;           // platform id
        Touch t;
        bool primary = false; // drives mouse button 0
        double lastChange = 0;
    };

    static bool valid(int b) { return b >= 0 && b < kMouseButtons; }
    static bool validKey(KeyCode k) { return int(k) > 0 && int(k) < kKeyCodeCount; }
    void beginFrame();
    void apply(const Event& ev, std::vector<Event>& carried, std::vector<int64_t>& deferredIds);
    // False when the event would hide a phase this frame (it waits a frame).
    bool applyTouch(int64_t id, TouchPhase phase, Vec2 pos, bool fromMouse);
    void pressButton(int b, Vec2 pos);
    void releaseButton(int b, Vec2 pos);
    Finger* find(int64_t id);
    int freeFingerId() const;
    void rebuildView();

    Engine& engine_;
    Engine::HookId hook_ = 0;
    std::vector<std::pair<int, std::function<void()>>> sources_;
    int nextSource_ = 1;
    std::deque<Event> queue_;
    std::vector<Event> carried_;  // touch events held back to keep each phase on a frame
    std::function<void(const Event&)> tap_;

    std::bitset<kMouseButtons> held_, down_, up_;
    bool buttonFromTouch_ = false;  // button 0 is held by the primary touch
    Vec2 mousePos_{0}, scroll_{0};
    std::bitset<kKeyCodeCount> keyHeld_, keyDown_, keyUp_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touchView_;
    InputSettings settings_;
};

}  // namespace engine
