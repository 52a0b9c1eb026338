#pragma once
// A UI rectangle inside its parent's rectangle: anchors (fractions of the
// parent), pivot (fraction of itself), anchored position and size delta in
// canvas units. It places its object's Transform, so under a screen-space
// canvas an object's world position is its pivot in screen pixels (origin
// bottom left). Moving the Transform directly moves the rectangle too.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;
class Transform;
class UiSystem;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    static void reflect(Reflector<RectTransform>& r);

    // Size in canvas units (anchors spread plus sizeDelta).
    Vec2 size() const;
    // Own rectangle in local units relative to the pivot: x, y, width, height.
    Vec4 rect() const;
    // On screen in pixels: x, y (bottom left), width, height.
    Vec4 screenRect() const;
    bool Contains(const Vec2& screenPoint) const;

    void setAnchoredPosition(const Vec2& p);
    void setSizeDelta(const Vec2& s);
    void setAnchors(const Vec2& min, const Vec2& max);
    void setPivot(const Vec2& p);
    // Stretch to fill the parent (anchors 0..1, no size delta).
    void stretch();

    // The canvas this rectangle belongs to (null outside any).
    Canvas* canvas() const;
    // Places this object's Transform (and its children's) from the fields.
    void apply();
    void applyTree();
    // Something its placement depends on changed since it was last placed:
    // a field, its parent, or its Transform moved by hand. The parent's own
    // size is the parent's to notice.
    bool needsPlacing() const;
    // applyTree() when needsPlacing(): for widgets that write the fields each frame.
    void placeIfChanged() {
        if (needsPlacing()) applyTree();
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Vec2 parentSize() const;
    Vec2 parentPivot() const;
    // apply() and applyTree() with the parent's size and pivot already known:
    // a layout pass over a tree reads each rectangle's size once.
    Vec2 applyIn(Vec2 parentSize, Vec2 parentPivot);
    Vec2 sizeIn(Vec2 parentSize) const;
    void applyTreeIn(Vec2 parentSize, Vec2 parentPivot);
    Vec3 lastWritten_{1e30f};
    // What the last placement was made from.
    struct Placed {
        Vec2 anchorMin{0}, anchorMax{0}, pivot{0}, anchoredPosition{0}, sizeDelta{0};
        const Transform* parent = nullptr;
        bool operator==(const Placed&) const = default;
    };
    Placed placedFrom() const;
    Placed placed_;
    bool everPlaced_ = false;
    friend class UiSystem;
    UiSystem* ui_ = nullptr;  // watches this rectangle for changes while it is enabled
    size_t uiIndex_ = 0;
};

}  // namespace engine
