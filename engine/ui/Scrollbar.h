#pragma once
// A scroll position 0..1 with a handle of a given size; it can also move a
// content rectangle inside a viewport (a row of cards): value 0 shows the
// content's start, 1 its end.
#include "engine/core/PersistentEvent.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

enum class ScrollDirection { Horizontal, Vertical };

class Scrollbar : public Selectable {
public:
    Ref<RectTransform> handleRect;
    Ref<RectTransform> content;   // optional: moved to show the part at value
    Ref<RectTransform> viewport;  // optional: the visible window (default: content's parent)
    ScrollDirection direction = ScrollDirection::Horizontal;
    float size = 0.2f;  // handle length as a fraction of the bar
    PersistentEvent<float> onValueChanged;

    static void reflect(Reflector<Scrollbar>& r);

    float value() const { return value_; }
    void setValue(float v);
    void SetValueWithoutNotify(float v);

    void OnPointerDown(Vec2 p) override;
    void OnDrag(Vec2 p) override;
    void Awake() override;
    void updateVisual();

private:
    void setFromPointer(Vec2 p);
    float value_ = 0;
};

}  // namespace engine

KB_ENUM(engine::ScrollDirection, {engine::ScrollDirection::Horizontal, "Horizontal"},
        {engine::ScrollDirection::Vertical, "Vertical"});
