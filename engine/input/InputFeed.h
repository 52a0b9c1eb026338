#pragma once
// The writing side of the input layer, used by the SDL window, by tests and
// by the autoplay bot. Calls queue events on the current engine's
// InputService; they take effect at the next Phase::FrameBegin, in call
// order. Positions are screen pixels with the origin at the bottom left
// (the window flips SDL's y).
//
// The window should pass SDL's touch-synthesised mouse events
// (which == SDL_TOUCH_MOUSEID) through no call here: the touch itself
// already drives the primary pointer.
#include <cstdint>

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class InputFeed {
public:
    // Mouse button 0 (the primary pointer); also emulates a touch.
    static void pointerDown(float x, float y);
    static void pointerMove(float x, float y);
    static void pointerUp(float x, float y);
    // Any mouse button (0 left, 1 right, 2 middle) and the plain mouse motion.
    static void mouseButtonDown(int button, float x, float y);
    static void mouseButtonUp(int button, float x, float y);
    static void mouseMove(float x, float y);
    static void scroll(float dx, float dy);
    // A finger by the platform's id (any 64-bit value, e.g. SDL's finger id).
    // Stationary is accepted and changes nothing but the position.
    static void touch(int64_t id, TouchPhase phase, float x, float y);
    static void keyDown(KeyCode key);
    static void keyUp(KeyCode key);
    // Focus lost: releases held keys and buttons and cancels every touch.
    static void cancelAll();
};

}  // namespace engine
