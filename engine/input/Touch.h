#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

// Life of one finger: Began on the frame it lands, Moved or Stationary
// while it stays, Ended (lifted) or Canceled (taken away by the system, e.g.
// the window lost focus) on its last frame. Every touch shows Began and its
// end on frames of their own, even when both arrive between two frames.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger as seen during the current frame. Positions are in screen
// pixels with the origin at the bottom left.
struct Touch {
    int fingerId = -1;         // small, reused after the finger ends; -1: no touch
    Vec2 position{0};
    Vec2 deltaPosition{0};     // movement since the previous frame
    float deltaTime = 0;       // real seconds since this touch last changed
    TouchPhase phase = TouchPhase::Canceled;
    bool fromMouse = false;    // emulated by the mouse's first button
};

}  // namespace engine

KB_ENUM(engine::TouchPhase, {engine::TouchPhase::Began, "Began"}, {engine::TouchPhase::Moved, "Moved"},
        {engine::TouchPhase::Stationary, "Stationary"}, {engine::TouchPhase::Ended, "Ended"},
        {engine::TouchPhase::Canceled, "Canceled"});
