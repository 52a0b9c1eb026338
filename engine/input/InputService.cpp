/*
 * Turns a queue of raw events into input state that stays fixed between latches. Feeding calls
 * only append to the queue. Each latch clears the one-frame state, polls the sources, then applies
 * held-back events followed by new ones in order, and finally copies the fingers into the touch
 * view. Mouse button 0 and the first finger can each drive the other, and buttonFromTouch_ records
 * when a finger holds the button so that the mouse is ignored meanwhile. A touch event that would
 * overwrite a phase not yet seen is carried to the next latch.
 */
#include "engine/input/InputService.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/RecordCodec.h"

namespace engine {

InputService::InputService(Engine& e) : engine_(e) {
    RecordCodec::readLogged(settings_, e.settings("input"), "settings \"input\"");
    hook_ = e.addHook(Phase::FrameBegin, [this] { latch(); });
}

// The hook captures this, so it has to go before the object does; engine_ must still be alive
// here.
InputService::~InputService() { engine_.removeHook(hook_); }

// --- feeding ---------------------------------------------------------------

void InputService::mouseButton(int b, bool down, Vec2 pos) {
    // Checked before queueing because apply indexes the button bitsets with this number, and
    // operator[] does no range check.
    if (!valid(b)) {
        Log::warningf("InputFeed: mouse button {} is not tracked (0..{})", b, kMouseButtons - 1);
        return;
    }
    Event ev{down ? Kind::MouseDown : Kind::MouseUp};
    ev.button = b;
    ev.pos = pos;
    queue_.push_back(ev);
}
void InputService::mouseMove(Vec2 pos) {
    Event ev{Kind::MouseMove};
    ev.pos = pos;
    queue_.push_back(ev);
}
void InputService::scroll(Vec2 delta) {
    Event ev{Kind::Scroll};
    ev.pos = delta;
    queue_.push_back(ev);
}
void InputService::touch(int64_t id, TouchPhase phase, Vec2 pos) {
    Event ev{Kind::TouchEvent};
    ev.id = id;
    ev.phase = phase;
    ev.pos = pos;
    queue_.push_back(ev);
}
void InputService::key(KeyCode k, bool down) {
    // KeyCode::None is 0 and is refused too: valid codes run from 1 to kKeyCodeCount - 1.
    if (!validKey(k)) {
        Log::warningf("InputFeed: key code {} is not a key", int(k));
        return;
    }
    Event ev{down ? Kind::KeyDown : Kind::KeyUp};
    ev.key = k;
    queue_.push_back(ev);
}
// Queued like any other event, so a press fed earlier still registers before it is cancelled, and
// one fed later survives.
void InputService::cancelAll() { queue_.push_back(Event{Kind::CancelAll}); }

int InputService::addSource(std::function<void()> poll) {
    int id = nextSource_++;
    sources_.emplace_back(id, std::move(poll));
    return id;
}
void InputService::removeSource(int id) {
    std::erase_if(sources_, [id](const auto& s) { return s.first == id; });
}

// --- the latch -------------------------------------------------------------

void InputService::beginFrame() {
    // Only the per-frame edges are cleared; held_ and keyHeld_ carry over until a release arrives.
    down_.reset();
    up_.reset();
    keyDown_.reset();
    keyUp_.reset();
    scroll_ = Vec2(0);
    // A finished finger stays listed for the whole frame in which it ended, so game code can see
    // the final phase. Dropping it here also frees its fingerId.
    std::erase_if(fingers_, [](const Finger& f) {
        return f.t.phase == TouchPhase::Ended || f.t.phase == TouchPhase::Canceled;
    });
    for (auto& f : fingers_) {
        f.t.phase = TouchPhase::Stationary;
        f.t.deltaPosition = Vec2(0);
        f.t.deltaTime = 0;
    }
}

void InputService::latch() {
    beginFrame();
    // Sources may add or remove sources while polled: walk a copy of the ids.
    std::vector<int> ids;
    // A source added during polling is not in the copy and gets its first poll at the next latch;
    // one removed by an earlier source is no longer found and is skipped.
    for (auto& s : sources_) ids.push_back(s.first);
    for (int id : ids) {
        auto it = std::find_if(sources_.begin(), sources_.end(), [id](const auto& s) { return s.first == id; });
        if (it != sources_.end()) {
            auto fn = it->second;  // the source may remove itself
            fn();
        }
    }
    // Runs after the sources, so their events are seen too. Carried events are left out because
    // the tap saw them when they were first taken from the queue.
    if (tap_)
        for (const Event& ev : queue_) tap_(ev);
    // Carried events go first, which keeps each finger's events in the order they were fed.
    std::vector<Event> pending = std::move(carried_);
    carried_.clear();
    pending.insert(pending.end(), queue_.begin(), queue_.end());
    queue_.clear();
    std::vector<Event> carried;
    std::vector<int64_t> deferredIds;
    for (const Event& ev : pending) apply(ev, carried, deferredIds);
    carried_ = std::move(carried);
    rebuildView();
}

// Emulated touches re-enter through this method, so they are held back by the same rule as real
// ones. With a click down and up in one latch, the button reports both edges at once, while the
// touch shows Began now and Ended next frame.
void InputService::apply(const Event& ev, std::vector<Event>& carried, std::vector<int64_t>& deferredIds) {
    auto touch = [&](int64_t id, TouchPhase phase, decltype(ev.pos) pos) {
        Event t{Kind::TouchEvent};
        t.id = id;
        t.phase = phase;
        t.pos = pos;
        apply(t, carried, deferredIds);
    };
    // The mouse's first button doubles as a finger on desktops.
    auto emulate = [&](TouchPhase phase) { touch(kMouseTouchId, phase, ev.pos); };
    switch (ev.kind) {
    case Kind::TouchEvent: {
        // Once one event of a finger waits, every later one of that finger waits too.
        if (std::find(deferredIds.begin(), deferredIds.end(), ev.id) != deferredIds.end()) {
            carried.push_back(ev);
            return;
        }
        if (!applyTouch(ev.id, ev.phase, ev.pos, ev.id == kMouseTouchId)) {
            deferredIds.push_back(ev.id);
            carried.push_back(ev);
        }
        return;
    }
    case Kind::MouseDown: {
        if (ev.button == 0 && buttonFromTouch_) return;  // a finger owns the pointer
        // Read before the press changes it: a repeated down for a held button must not start a
        // second touch.
        bool was = held_[size_t(ev.button)];
        pressButton(ev.button, ev.pos);
        if (ev.button == 0 && !was && settings_.mouseEmulatesTouch) emulate(TouchPhase::Began);
        return;
    }
    case Kind::MouseUp: {
        if (ev.button == 0 && buttonFromTouch_) return;
        bool was = held_[size_t(ev.button)];
        releaseButton(ev.button, ev.pos);
        if (ev.button == 0 && was && settings_.mouseEmulatesTouch) emulate(TouchPhase::Ended);
        return;
    }
    case Kind::MouseMove: {
        if (buttonFromTouch_) return;
        mousePos_ = ev.pos;
        if (held_[0] && settings_.mouseEmulatesTouch) emulate(TouchPhase::Moved);
        return;
    }
    case Kind::Scroll:
        scroll_ += ev.pos;
        return;
    case Kind::KeyDown:
        // Only a change from up to down sets the edge, so key repeats do not count as new presses.
        if (!keyHeld_[size_t(ev.key)]) {
            keyHeld_[size_t(ev.key)] = true;
            keyDown_[size_t(ev.key)] = true;
        }
        return;
    case Kind::KeyUp:
        if (keyHeld_[size_t(ev.key)]) {
            keyHeld_[size_t(ev.key)] = false;
            keyUp_[size_t(ev.key)] = true;
        }
        return;
    case Kind::CancelAll: {
        for (int b = 0; b < kMouseButtons; ++b) releaseButton(b, mousePos_);
        buttonFromTouch_ = false;
        for (int k = 0; k < kKeyCodeCount; ++k) {
            if (keyHeld_[size_t(k)]) {
                keyHeld_[size_t(k)] = false;
                keyUp_[size_t(k)] = true;
            }
        }
        // This includes the finger emulated by the mouse. A finger that began in this same latch
        // has its cancel carried over, so its Began is still reported.
        std::vector<std::pair<int64_t, Vec2>> live;
        for (auto& f : fingers_) live.emplace_back(f.id, f.t.position);
        for (auto& [id, pos] : live) touch(id, TouchPhase::Canceled, pos);
        return;
    }
    }
}

bool InputService::applyTouch(int64_t id, TouchPhase phase, Vec2 pos, bool fromMouse) {
    Finger* f = find(id);
    double now = engine_.realTime();
    // The finger finished in this latch but remains in the list until the next beginFrame.
    bool ended = f && (f->t.phase == TouchPhase::Ended || f->t.phase == TouchPhase::Canceled);
    if (phase == TouchPhase::Began) {
        if (ended) return false;  // the same finger lands again: next frame
        if (!f) {
            Finger nf{id, Touch{}, false, now};
            nf.t.fingerId = freeFingerId();
            nf.t.position = pos;
            nf.t.phase = TouchPhase::Began;
            nf.t.fromMouse = fromMouse;
            // A finger takes the pointer only when it lands, and only if button 0 is free and no
            // other finger has it; a second finger does not inherit it when the first lifts.
            // Calling pressButton directly, without a MouseDown event, keeps the press from
            // emulating yet another touch.
            if (!fromMouse && settings_.touchEmulatesMouse && !held_[0]) {
                bool otherPrimary = std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& g) { return g.primary; });
                if (!otherPrimary) {
                    nf.primary = true;
                    pressButton(0, pos);
                    buttonFromTouch_ = true;
                }
            }
            fingers_.push_back(nf);
            return true;
        }
        phase = TouchPhase::Moved;  // already down: a repeated Began is a move
    }
    if (!f || ended) return true;  // a stray event for no live finger: dropped
    // Time since the finger's last change. Once the phase has left Stationary, later events in the
    // same latch leave this value alone.
    if (f->t.phase == TouchPhase::Stationary && phase != TouchPhase::Stationary) {
        f->t.deltaTime = float(now - f->lastChange);
        f->lastChange = now;
    }
    switch (phase) {
    case TouchPhase::Moved:
    case TouchPhase::Stationary: {
        // Moves within one latch add up: x going 10, 14, 20 gives a delta of 4 + 6 = 10.
        Vec2 d = pos - f->t.position;
        f->t.deltaPosition += d;
        f->t.position = pos;
        // A move never replaces Began, and a move of zero distance leaves the finger Stationary.
        if (phase == TouchPhase::Moved && f->t.phase != TouchPhase::Began && (d.x != 0 || d.y != 0))
            f->t.phase = TouchPhase::Moved;
        if (f->primary) mousePos_ = pos;
        return true;
    }
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
        if (f->t.phase == TouchPhase::Began) return false;  // Began keeps a frame of its own
        f->t.deltaPosition += pos - f->t.position;
        f->t.position = pos;
        f->t.phase = phase;
        // Lifting the primary finger hands button 0 back to the mouse.
        if (f->primary) {
            f->primary = false;
            buttonFromTouch_ = false;
            releaseButton(0, pos);
        }
        return true;
    case TouchPhase::Began:
        break;
    }
    return true;
}

// The position is updated even if the button is already held, but the down edge is set only once.
// releaseButton, by contrast, leaves the position alone when the button is not held.
void InputService::pressButton(int b, Vec2 pos) {
    mousePos_ = pos;
    if (held_[size_t(b)]) return;
    held_[size_t(b)] = true;
    down_[size_t(b)] = true;
}

void InputService::releaseButton(int b, Vec2 pos) {
    if (!held_[size_t(b)]) return;
    mousePos_ = pos;
    held_[size_t(b)] = false;
    up_[size_t(b)] = true;
}

// The pointer is good only until fingers_ grows or shrinks; applyTouch adds a finger only when
// this returned null.
InputService::Finger* InputService::find(int64_t id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

// Gives the lowest number not in use: with 0 and 2 taken, the result is 1.
int InputService::freeFingerId() const {
    for (int i = 0;; ++i) {
        bool used = std::any_of(fingers_.begin(), fingers_.end(), [i](const Finger& f) { return f.t.fingerId == i; });
        if (!used) return i;
    }
}

// New fingers are appended and erasing keeps the order, so the view runs oldest first.
void InputService::rebuildView() {
    touchView_.clear();
    for (auto& f : fingers_) touchView_.push_back(f.t);
}

}  // namespace engine
