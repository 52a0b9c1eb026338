/*
 * Tracks whether a control is held and shows it as a tint and a scale. The pointer methods just
 * set or clear pressed_; updateVisual() turns the state into looks, so it has to run again after a
 * change.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::reflect(Reflector<Selectable>& r) {
    r.field("interactable", &Selectable::interactable)
        .field("targetGraphic", &Selectable::targetGraphic)
        .field("normalColor", &Selectable::normalColor)
        .field("pressedColor", &Selectable::pressedColor)
        .field("disabledColor", &Selectable::disabledColor)
        .field("pressedScale", &Selectable::pressedScale);
}

void Selectable::OnPointerDown(Vec2) {
    if (!interactable) return;
    pressed_ = true;
}
void Selectable::OnDrag(Vec2) {}
void Selectable::OnPointerUp(Vec2, bool) { pressed_ = false; }

void Selectable::updateVisual() {
    Graphic* g = targetGraphic.get();
    if (!g) g = GetComponent<Graphic>();
    Color c = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
    if (g) g->tint = c;
    // The pressed pop scales this object about its pivot and restores it on release.
    Transform& t = transform();
    if (pressed_ && pressedScale != 1) {
        // Saves the scale once per press; taking it again on each call would shrink the control by
        // pressedScale every time. Zero means nothing is saved.
        if (restScale_ == Vec3(0)) restScale_ = t.localScale();
        t.setLocalScale(restScale_ * pressedScale);
    } else if (restScale_ != Vec3(0)) {
        t.setLocalScale(restScale_);
        restScale_ = Vec3(0);
    }
}

void Selectable::OnDisable() {
    // Cleared before the update, so a control disabled while held gets its scale back at once.
    pressed_ = false;
    updateVisual();
}

}  // namespace engine
