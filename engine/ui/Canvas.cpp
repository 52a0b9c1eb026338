/*
 * Fits a root canvas to the screen and registers canvases with the UI system. scaleFactor() feeds
 * both canvasSize(), the root's size in layout, and placeRoot(), which writes the scale to the
 * transform, so size times scale gives the screen again.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Canvas::reflect(Reflector<Canvas>& r) {
    r.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::scaleFactor() const {
    float w = float(Screen::width()), h = float(Screen::height());
    // The logarithms need positive ratios. A scale of 1 here also keeps canvasSize() from dividing
    // by zero.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    // Mixing logarithms multiplies the ratios: a 2160 x 1920 screen against 1080 x 1920 has ratios
    // 2 and 1, so match 0.5 gives 2^0.5, about 1.41.
    return std::exp2(Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(matchWidthOrHeight)));
}

Vec2 Canvas::canvasSize() const {
    float s = scaleFactor();
    return {float(Screen::width()) / s, float(Screen::height()) / s};
}

bool Canvas::isRoot() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::placeRoot() {
    if (!isRoot()) return;
    Transform& t = transform();
    float s = scaleFactor();
    RectTransform* rt = GetComponent<RectTransform>();
    Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
    // The position is that of the pivot: 0.5 on a 1080 x 1920 screen is (540, 960).
    Vec3 pos(pivot.x * float(Screen::width()), pivot.y * float(Screen::height()), 0);
    if (t.position() != pos) t.setPosition(pos);
    if (t.localScale() != Vec3(s, s, s)) t.setLocalScale(Vec3(s, s, s));
}

void Canvas::Awake() {
    // Must exist first: placeRoot() reads its pivot and OnEnable() lays out the tree through it.
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    placeRoot();
}

void Canvas::OnEnable() {
    engine().service<UiSystem>().addCanvas(this);
    if (RectTransform* rt = GetComponent<RectTransform>()) rt->applyTree();
}

void Canvas::OnDisable() {
    if (UiSystem* u = engine().findService<UiSystem>()) u->removeCanvas(this);
}

}  // namespace engine
