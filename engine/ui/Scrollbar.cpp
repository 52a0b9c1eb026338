/*
 * Keeps a scroll position in 0..1 and turns it into layout: the handle's anchors along the bar
 * and, when a content rectangle is set, that content's offset in its viewport. Pointer presses and
 * drags are converted to a position and go through setValue, which clamps, places the rectangles
 * and then raises onValueChanged if the value moved. SetValueWithoutNotify does the same without
 * the event.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Scrollbar::reflect(Reflector<Scrollbar>& r) {
    r.base<Selectable>()
        .field("handleRect", &Scrollbar::handleRect)
        .field("content", &Scrollbar::content)
        .field("viewport", &Scrollbar::viewport)
        .field("direction", &Scrollbar::direction)
        .field("size", &Scrollbar::size)
        .field("value", &Scrollbar::value_)
        .field("onValueChanged", &Scrollbar::onValueChanged)
        .method("SetValue", &Scrollbar::setValue);
}

void Scrollbar::setValue(float v) {
    float nv = Mathf::Clamp01(v);
    bool changed = nv != value_;
    value_ = nv;
    updateVisual();
    if (changed) onValueChanged.Invoke(value_);
}

void Scrollbar::SetValueWithoutNotify(float v) {
    value_ = Mathf::Clamp01(v);
    updateVisual();
}

void Scrollbar::updateVisual() {
    bool h = direction == ScrollDirection::Horizontal;
    float s = Mathf::Clamp01(size);
    if (RectTransform* hr = handleRect.get()) {
        // The handle slides only over the part it doesn't cover: with size 0.2 and value 0.5, lo
        // is 0.4 and the anchors span 0.4 to 0.6.
        float lo = (1 - s) * value_;
        hr->anchorMin = h ? Vec2(lo, 0) : Vec2(0, lo);
        hr->anchorMax = h ? Vec2(lo + s, 1) : Vec2(1, lo + s);
        hr->placeIfChanged();
    }
    if (RectTransform* c = content.get()) {
        RectTransform* vp = viewport.get();
        if (!vp && c->transform().parent()) vp = c->transform().parent()->gameObject().GetComponent<RectTransform>();
        Vec2 cs = c->size(), vs = vp ? vp->size() : cs;
        // Content anchored at the viewport's start (left, or top when vertical).
        if (h) {
            // Content no wider than the viewport stays at its start; 1000 wide in 300 at value 0.5
            // moves left by 350.
            float travel = std::max(0.f, cs.x - vs.x);
            c->anchorMin.x = c->anchorMax.x = 0;
            c->pivot.x = 0;
            c->anchoredPosition.x = -travel * value_;
        } else {
            float travel = std::max(0.f, cs.y - vs.y);
            c->anchorMin.y = c->anchorMax.y = 1;
            c->pivot.y = 1;
            c->anchoredPosition.y = travel * value_;
        }
        c->placeIfChanged();
    }
}

void Scrollbar::Awake() { updateVisual(); }

void Scrollbar::setFromPointer(Vec2 p) {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Vec4 r = rt->screenRect();
    bool h = direction == ScrollDirection::Horizontal;
    float len = h ? r.z : r.w, s = Mathf::Clamp01(size);
    float free = len * (1 - s);
    if (free <= 0) return;
    // Centres the handle on the pointer: on a 200 pixel bar with size 0.2, free is 160, and a
    // pointer 100 pixels in gives (100 - 20) / 160 = 0.5.
    float at = (h ? p.x - r.x : p.y - r.y) - len * s * 0.5f;
    setValue(at / free);
}

void Scrollbar::OnPointerDown(Vec2 p) {
    Selectable::OnPointerDown(p);
    if (interactable) setFromPointer(p);
}

void Scrollbar::OnDrag(Vec2 p) {
    if (interactable && pressed_) setFromPointer(p);
}

}  // namespace engine
