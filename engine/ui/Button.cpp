/*
 * Turns a release over a pressed button, or a direct call, into a click.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::reflect(Reflector<Button>& r) { r.base<Selectable>().field("onClick", &Button::onClick).method("Press", &Button::Press); }

void Button::OnPointerUp(Vec2 p, bool inside) {
    // Saved before the base handler runs, so the decision rests on the state before the release.
    bool wasPressed = pressed_;
    Selectable::OnPointerUp(p, inside);
    if (wasPressed && inside) Press();
}

void Button::Press() {
    if (!interactable || !isActiveAndEnabled()) return;
    onAnyClick().raise(*this);
    onClick.Invoke();
}

Event<Button&>& Button::onAnyClick() {
    // Allocated once and never deleted, so it outlives static destruction.
    static auto* e = new Event<Button&>();
    return *e;
}

}  // namespace engine
