#pragma once
// Base of UI controls the pointer works (Button, Slider, Scrollbar): the
// interactable switch and the colour tint of its target graphic per state.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Graphic;

class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // none: the Graphic on this object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.96f;  // controls shrink a little while held

    static void reflect(Reflector<Selectable>& r);

    bool IsInteractable() const { return interactable; }
    void setInteractable(bool on) { interactable = on; }
    bool isPressed() const { return pressed_; }

    // Pointer events from the UI system, positions in screen pixels.
    virtual void OnPointerDown(Vec2 p);
    virtual void OnDrag(Vec2 p);
    // inside: the pointer is still over this control.
    virtual void OnPointerUp(Vec2 p, bool inside);

    // Applies the state tint (run by the UI system each frame).
    void updateVisual();
    void OnDisable() override;

protected:
    bool pressed_ = false;
    Vec3 restScale_{0};
};

}  // namespace engine
