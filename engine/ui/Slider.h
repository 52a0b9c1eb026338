#pragma once
// A value between a minimum and a maximum shown as a fill bar (and an
// optional handle); the value is always kept inside the range. Dragging
// sets it when the slider is interactable.
#include "engine/core/PersistentEvent.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

class Slider : public Selectable {
public:
    Ref<RectTransform> fillRect;    // stretched from the left to the value
    Ref<RectTransform> handleRect;  // placed at the value
    bool wholeNumbers = false;
    PersistentEvent<float> onValueChanged;

    static void reflect(Reflector<Slider>& r);

    float value() const { return value_; }
    void setValue(float v);
    // Sets the value without raising onValueChanged.
    void SetValueWithoutNotify(float v);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    float normalizedValue() const;

    void OnPointerDown(Vec2 p) override;
    void OnDrag(Vec2 p) override;
    void Awake() override;
    void updateVisual();

private:
    float clampValue(float v) const;
    void setFromPointer(Vec2 p);
    float min_ = 0, max_ = 1, value_ = 0;
};

}  // namespace engine
