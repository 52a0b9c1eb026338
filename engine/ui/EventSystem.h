#pragma once
// What game code asks of the UI about the pointer, for this frame.
namespace engine {

class SceneObject;

class EventSystem {
public:
    // The primary pointer is over a UI element that takes presses.
    static bool IsPointerOverUI();
    static bool IsPointerOverGameObject() { return IsPointerOverUI(); }
    // The current (or last) press began over such an element.
    static bool PressStartedOverUI();
    // The object of the element under the pointer, or null.
    static SceneObject* ObjectUnderPointer();
};

}  // namespace engine
