/*
 * Maps a value in a range to a 0..1 fraction for the fill and handle anchors, and a pointer's x
 * back to a value. The setters pass the value through clampValue before updateVisual places the
 * rectangles; setValue and the two limit setters then raise onValueChanged if it differs.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

void Slider::reflect(Reflector<Slider>& r) {
    r.base<Selectable>()
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("minValue", &Slider::min_)
        .field("maxValue", &Slider::max_)
        .field("value", &Slider::value_)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("onValueChanged", &Slider::onValueChanged)
        .method("SetValue", &Slider::setValue);
}

float Slider::clampValue(float v) const {
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = Mathf::Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
    float nv = clampValue(v);
    bool changed = nv != value_;
    value_ = nv;
    updateVisual();
    if (changed) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = clampValue(v);
    updateVisual();
}

// Limits set one at a time can move the value twice: from range 0..1 and value 0, minimum 5 and
// then maximum 10 give 1, then 5, each raising the event.
void Slider::setMinValue(float v) {
    min_ = v;
    setValue(value_);
}
void Slider::setMaxValue(float v) {
    max_ = v;
    setValue(value_);
}

// Equal limits give 0 instead of a division by zero. A reversed range works too: min 10, max 0 and
// value 2.5 give 0.75.
float Slider::normalizedValue() const { return max_ == min_ ? 0.f : Mathf::Clamp01((value_ - min_) / (max_ - min_)); }

void Slider::updateVisual() {
    float n = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin = {0, 0};
        f->anchorMax = {n, 1};
        f->placeIfChanged();
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin = {n, 0};
        h->anchorMax = {n, 1};
        h->placeIfChanged();
    }
}

void Slider::Awake() {
    // The reflected field writes value_ directly, past the setters, so it is clamped here, without
    // raising the event.
    value_ = clampValue(value_);
    updateVisual();
}

void Slider::setFromPointer(Vec2 p) {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Vec4 r = rt->screenRect();
    if (r.z <= 0) return;
    float n = Mathf::Clamp01((p.x - r.x) / r.z);
    setValue(Mathf::LerpUnclamped(min_, max_, n));
}

void Slider::OnPointerDown(Vec2 p) {
    Selectable::OnPointerDown(p);
    if (interactable) setFromPointer(p);
}

void Slider::OnDrag(Vec2 p) {
    if (interactable && pressed_) setFromPointer(p);
}

}  // namespace engine
