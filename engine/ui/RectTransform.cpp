/*
 * Resolves anchors, pivot and offset against the parent's rectangle and writes the result to the
 * Transform's local position. applyTreeIn() hands size and pivot down, so children need not look
 * them up again. placed_ keeps the inputs of the last placement and lastWritten_ the position it
 * wrote; a Transform that differs from the latter was moved elsewhere, and that move is taken back
 * into anchoredPosition. Setters that change the anchors or pivot must therefore absorb such a
 * move before changing fields.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void RectTransform::reflect(Reflector<RectTransform>& r) {
    r.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

namespace {
RectTransform* parentRect(const RectTransform& r) {
    Transform* p = r.transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}
}  // namespace

Vec2 RectTransform::parentSize() const {
    if (RectTransform* p = parentRect(*this)) return p->size();
    return {float(Screen::width()), float(Screen::height())};
}

// Goes with parentSize(): without a parent rectangle, the screen measured from its corner stands
// in.
Vec2 RectTransform::parentPivot() const {
    if (RectTransform* p = parentRect(*this)) return p->pivot;
    return {0, 0};
}

Vec2 RectTransform::size() const {
    // A root canvas takes its size from the screen; its own anchors and sizeDelta are not used.
    if (const Canvas* c = gameObject().GetComponent<Canvas>(); c && c->isRoot()) return c->canvasSize();
    return sizeIn(parentSize());
}

// Anchors 0 and 1 in a 1000 wide parent with sizeDelta -40 give 960. Equal anchors leave sizeDelta
// as the size.
Vec2 RectTransform::sizeIn(Vec2 ps) const { return (anchorMax - anchorMin) * ps + sizeDelta; }

Vec4 RectTransform::rect() const {
    Vec2 s = size();
    // Relative to the pivot: 200 x 100 with pivot 0.5 starts at (-100, -50).
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec4 RectTransform::screenRect() const {
    Vec4 r = rect();
    Vec3 p = transform().position();
    Vec3 sc = transform().lossyScale();
    // Only position and scale enter, so the result stays axis-aligned.
    return {p.x + r.x * sc.x, p.y + r.y * sc.y, r.z * sc.x, r.w * sc.y};
}

bool RectTransform::Contains(const Vec2& s) const {
    Vec4 r = screenRect();
    return s.x >= r.x && s.x <= r.x + r.z && s.y >= r.y && s.y <= r.y + r.w;
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    // Does not stop at the first canvas found, so the topmost one is returned.
    for (Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

void RectTransform::apply() { applyIn(parentSize(), parentPivot()); }

RectTransform::Placed RectTransform::placedFrom() const {
    return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, transform().parent()};
}

bool RectTransform::needsPlacing() const {
    if (!everPlaced_ || placed_ != placedFrom()) return true;
    // A lastWritten_.x of 1e29 or more switches off the test for an outside move.
    return lastWritten_.x < 1e29f && transform().localPosition() != lastWritten_;
}

// Returns this rectangle's size, for its children.
Vec2 RectTransform::applyIn(Vec2 ps, Vec2 pp) {
    if (UiSystem* ui = engine().findService<UiSystem>()) ui->countPlacement();
    if (Canvas* c = gameObject().GetComponent<Canvas>(); c && c->isRoot()) {
        c->placeRoot();
        placed_ = placedFrom();
        everPlaced_ = true;
        return c->canvasSize();
    }
    Transform& t = transform();
    // The anchor point measured from the parent's pivot. In a 1000 wide parent with pivot 0.5,
    // both anchors at 1 give -500 + 1000 = 500, and an anchoredPosition of -20 then places the
    // pivot at 480.
    Vec2 anchorRef = -pp * ps + (anchorMin + (anchorMax - anchorMin) * pivot) * ps;
    // Someone moved the Transform since we placed it: take that as the new position.
    if (lastWritten_.x < 1e29f && t.localPosition() != lastWritten_) {
        Vec3 lp = t.localPosition();
        // The sum below solved for the offset: a Transform moved to 450 with reference 500 gives
        // -50.
        anchoredPosition = Vec2(lp.x, lp.y) - anchorRef;
    }
    Vec2 p = anchorRef + anchoredPosition;
    Vec3 lp(p.x, p.y, t.localPosition().z);
    if (lp != t.localPosition()) t.setLocalPosition(lp);
    lastWritten_ = lp;
    // Taken after anchoredPosition may have changed, or needsPlacing() would report that change as
    // a new one.
    placed_ = placedFrom();
    everPlaced_ = true;
    return sizeIn(ps);
}

void RectTransform::applyTree() { applyTreeIn(parentSize(), parentPivot()); }

// A child without a RectTransform ends the descent on its branch.
void RectTransform::applyTreeIn(Vec2 ps, Vec2 pp) {
    Vec2 mine = applyIn(ps, pp);
    // Hidden subtrees are placed when they are shown again (OnEnable).
    for (Transform* c : transform().children())
        if (c->gameObject().activeSelf())
            if (RectTransform* r = c->gameObject().GetComponent<RectTransform>()) r->applyTreeIn(mine, pivot);
}

void RectTransform::setAnchoredPosition(const Vec2& p) {
    apply();  // keep a Transform move made before this call
    anchoredPosition = p;
    // The next apply() must find the Transform equal to lastWritten_, or it would read the old
    // place as a move and overwrite p.
    lastWritten_ = transform().localPosition();
    apply();
}
void RectTransform::setSizeDelta(const Vec2& s) {
    // No apply() is needed first: the anchor reference does not depend on sizeDelta, so a pending
    // move is still absorbed correctly.
    sizeDelta = s;
    applyTree();
}
void RectTransform::setAnchors(const Vec2& mn, const Vec2& mx) {
    // Absorbs a pending move against the old anchors; measured from the new ones it would give a
    // different offset.
    apply();
    anchorMin = mn;
    anchorMax = mx;
    lastWritten_ = transform().localPosition();
    applyTree();
}
void RectTransform::setPivot(const Vec2& p) {
    // The pivot also shifts the anchor reference when the anchors are apart, so a pending move is
    // absorbed first.
    apply();
    pivot = p;
    lastWritten_ = transform().localPosition();
    applyTree();
}
void RectTransform::stretch() {
    apply();
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
    lastWritten_ = transform().localPosition();
    applyTree();
}

void RectTransform::Awake() { apply(); }
// Only rectangles in use are watched for changes; one shown again is placed anew.
void RectTransform::OnEnable() {
    engine().service<UiSystem>().track(this);
    // Catches up on layout passes that skipped this subtree while it was hidden.
    applyTree();
}
void RectTransform::OnDisable() {
    if (ui_) ui_->untrack(this);
}

}  // namespace engine
