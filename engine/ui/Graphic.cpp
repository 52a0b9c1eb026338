/*
 * Turns a graphic into quads for a 2D draw list. emit() takes the quads of the subclass's
 * populate(), multiplies in the tint, passes them through the enabled Shadow components of the
 * same object and adds the visible ones under one texture. Awake() creates a missing
 * RectTransform.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"

namespace engine {

void Graphic::reflect(Reflector<Graphic>& r) { r.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget); }

RectTransform& Graphic::rectTransform() {
    RectTransform* r = GetComponent<RectTransform>();
    if (!r) r = gameObject().AddComponent<RectTransform>();
    return *r;
}

float Graphic::canvasScale() const { return transform().lossyScale().x; }

void Graphic::Awake() { rectTransform(); }

// r is x, y, width, height, but uv holds two corners: x, y at bottom left and z, w at top right.
Graphic::Quad Graphic::rectQuad(const Vec4& r, const Vec4& uv, const Color& c) {
    Quad q;
    q.p[0] = {r.x, r.y};
    q.p[1] = {r.x + r.z, r.y};
    q.p[2] = {r.x + r.z, r.y + r.w};
    q.p[3] = {r.x, r.y + r.w};
    q.uv[0] = {uv.x, uv.y};
    q.uv[1] = {uv.z, uv.y};
    q.uv[2] = {uv.z, uv.w};
    q.uv[3] = {uv.x, uv.w};
    q.c = c;
    return q;
}

void Graphic::emit(DrawList2D& list) {
    std::vector<Quad> quads;
    populate(quads);
    if (quads.empty()) return;
    // Tinting comes before the effects, so a shadow that follows the graphic's alpha fades with
    // it.
    for (auto& q : quads) q.c = {q.c.r * tint.r, q.c.g * tint.g, q.c.b * tint.b, q.c.a * tint.a};
    float s = canvasScale();
    // Effects chain: a second one also copies the quads the first one added.
    gameObject().ForEachComponent<Shadow>([&](Shadow* fx) {
        if (fx->enabled()) fx->modify(quads, s);
    });
    list.setTexture(mainTexture());
    for (auto& q : quads)
        if (q.c.a > 0.002f) list.addQuad(q.p, q.uv, q.c);
}

}  // namespace engine
