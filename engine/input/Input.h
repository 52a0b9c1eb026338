#pragma once
// What game code reads of the player's hands, fixed for the whole frame: the
// state is latched once per frame at Phase::FrameBegin (InputService), so
// every component sees the same presses whatever its update order.
//
// The primary pointer is mouse button 0: the mouse itself, or the first
// touch on a touch screen (touches drive button 0 and mousePosition). The
// mouse's first button is also reported as a touch, so swipe code written
// for touches works on a desktop.
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class Input {
public:
    // Buttons: 0 left (primary pointer), 1 right, 2 middle.
    static bool GetMouseButtonDown(int button);  // went down this frame
    static bool GetMouseButton(int button);      // held at the end of this frame's events
    static bool GetMouseButtonUp(int button);    // went up this frame
    // Pointer position in screen pixels, origin at the bottom left, z = 0.
    static Vec3 mousePosition();
    // Wheel movement this frame (y > 0: away from the user).
    static Vec2 mouseScrollDelta();

    // Touches of this frame, oldest first; GetTouch(0) is the first finger.
    static int touchCount();
    // Out of range: logs an error and returns a touch with fingerId -1.
    static Touch GetTouch(int index);

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();      // a key or mouse button is held
    static bool anyKeyDown();  // a key or mouse button went down this frame
};

}  // namespace engine
