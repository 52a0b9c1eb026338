/*
 * Collects quads into shared vertex and index arrays, split into commands that each cover one run
 * of indices with the same texture and clip. Setting a texture or clip affects the quads added
 * after it, and a new command starts only when the state really changes and the current one
 * already holds indices.
 */
#include "engine/render/DrawList2D.h"

namespace engine {

uint32_t DrawList2D::pack(const Color& c) {
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the value is clamped to [0, 1], where +0.5 rounds right
    auto b = [](float v) { return uint32_t(Mathf::Clamp01(v) * 255.f + 0.5f); };
    // Opaque red becomes 0xff0000ff, which lies in memory as r, g, b, a on a little-endian
    // machine.
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

DrawCommand2D& DrawList2D::open() {
    if (commands.empty()) {
        commands.push_back({});
        commands.back().firstIndex = uint32_t(indices.size());
    }
    return commands.back();
}

void DrawList2D::setTexture(const std::shared_ptr<Texture>& t) {
    DrawCommand2D& cur = open();
    if (cur.texture == t) return;
    // A command without indices is changed in place, so repeated state changes leave no empty runs
    // behind.
    if (cur.indexCount == 0) {
        cur.texture = t;
        return;
    }
    // Copied by value, which carries the clip over and stays valid when push_back reallocates the
    // vector cur points into.
    DrawCommand2D next = cur;
    next.texture = t;
    next.firstIndex = uint32_t(indices.size());
    next.indexCount = 0;
    commands.push_back(next);
}

void DrawList2D::setClip(bool on, const Vec4& rect) {
    DrawCommand2D& cur = open();
    // The rectangle does not matter while clipping is off on both sides.
    if (cur.clip == on && (!on || cur.clipRect == rect)) return;
    if (cur.indexCount == 0) {
        cur.clip = on;
        cur.clipRect = rect;
        return;
    }
    DrawCommand2D next = cur;
    next.clip = on;
    next.clipRect = rect;
    next.firstIndex = uint32_t(indices.size());
    next.indexCount = 0;
    commands.push_back(next);
}

void DrawList2D::addQuad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c) {
    Vec2 p[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
    Vec2 uv[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
    addQuad(p, uv, c);
}

void DrawList2D::addQuad(const Vec2 p[4], const Vec2 uv[4], const Color& c) {
    DrawCommand2D& cur = open();
    // Indices are absolute in the shared array: a second quad gets 4, 5, 6 and 4, 6, 7.
    uint32_t base = uint32_t(vertices.size()), col = pack(c);
    for (int i = 0; i < 4; ++i) vertices.push_back({p[i], uv[i], col});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    cur.indexCount += 6;
}

void DrawList2D::clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
}

}  // namespace engine
