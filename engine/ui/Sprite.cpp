/*
 * Draws the built-in UI shapes from signed distance functions and loads other sprites from PNG
 * files. Each built-in is a row in a table holding its size, border and distance function;
 * rasterise samples that function at each pixel and turns the distance into alpha. The loader
 * registered for "sprite" assets tries the table first, then the content directory, where an
 * optional JSON file supplies the 9-slice border. Failure gives null.
 */
#include "engine/ui/Sprite.h"

#include <cmath>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
using Sdf = std::function<float(Vec2)>;  // signed distance in pixels, negative inside

// half includes the rounding r, so rounder corners don't grow the box. With half 63 and r 36, the
// edge point (63, 0) gives q = (36, -27) and 36 - 36 = 0; the centre gives -27 - 36 = -63.
float box(Vec2 p, Vec2 half, float r) {
    Vec2 q = glm::abs(p) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
float circle(Vec2 p, float r) { return glm::length(p) - r; }
// w is half the stroke's thickness, and the ends are round since h stops at the end points. a and
// b must differ, or the division is by zero.
float segment(Vec2 p, Vec2 a, Vec2 b, float w) {
    Vec2 pa = p - a, ba = b - a;
    float h = Mathf::Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
    return glm::length(pa - ba * h) - w;
}
float triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Exact distance to a triangle (counter-clockwise or not).
    Vec2 e0 = b - a, e1 = c - b, e2 = a - c, v0 = p - a, v1 = p - b, v2 = p - c;
    Vec2 pq0 = v0 - e0 * Mathf::Clamp01(glm::dot(v0, e0) / glm::dot(e0, e0));
    Vec2 pq1 = v1 - e1 * Mathf::Clamp01(glm::dot(v1, e1) / glm::dot(e1, e1));
    Vec2 pq2 = v2 - e2 * Mathf::Clamp01(glm::dot(v2, e2) / glm::dot(e2, e2));
    // Sign of the winding, so that the edge tests below are positive inside whichever way the
    // corners run.
    float s = e0.x * e2.y - e0.y * e2.x > 0 ? 1.f : -1.f;
    // The minimum is taken per component: x ends as the smallest squared distance, y as the
    // smallest edge test, positive only when p is inside all three edges.
    Vec2 d = glm::min(glm::min(Vec2(glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                               Vec2(glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                      Vec2(glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -std::sqrt(d.x) * (d.y > 0 ? 1.f : -1.f);
}
float star(Vec2 p, float r, float inner) {
    // Five points, one straight up: distance to the polygon of 10 corners.
    float best = 1e9f;
    bool inside = false;
    Vec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        float a = Mathf::PI / 2 + float(i) * Mathf::PI / 5;
        float rr = i % 2 == 0 ? r : r * inner;
        pts[i] = Vec2(std::cos(a), std::sin(a)) * rr;
    }
    for (int i = 0, j = 9; i < 10; j = i++) {
        best = std::min(best, segment(p, pts[j], pts[i], 0));
        // Even-odd test: each edge crossed by a ray to the right flips inside. Comparing with > at
        // both ends counts a shared corner once and skips horizontal edges, which would divide by
        // zero.
        if (((pts[i].y > p.y) != (pts[j].y > p.y)) &&
            (p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x))
            inside = !inside;
    }
    return inside ? -best : best;
}

std::shared_ptr<Texture> rasterise(int size, const Sdf& f) {
    auto t = std::make_shared<Texture>(size, size, TextureFormat::RGBA8);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vec2 p(float(x) + 0.5f - float(size) / 2, float(y) + 0.5f - float(size) / 2);  // row 0 at the bottom
            // Alpha falls over one pixel across the edge: distance -0.5 gives 1, 0 gives 0.5 and
            // 0.5 gives 0.
            float a = Mathf::Clamp01(0.5f - f(p));
            uint8_t* px = t->at(x, y);
            // Colour stays white even where alpha is 0, so filtering doesn't darken the edges.
            px[0] = px[1] = px[2] = 255;
            px[3] = uint8_t(a * 255.f + 0.5f);  // NOLINT(bugprone-incorrect-roundings): a is in [0, 1]
        }
    return t;
}

struct Shape {
    const char* name;
    int size;
    float border;
    Sdf sdf;
};

// Built once, at first use. In these functions min joins shapes, max with a negated distance cuts
// one out, and fabs(d) - w turns an outline into a band 2w thick.
const std::vector<Shape>& shapes() {
    static const std::vector<Shape> s = {
        {"RoundedPanel", 128, 44, [](Vec2 p) { return box(p, {63, 63}, 36); }},
        {"Pill", 128, 62, [](Vec2 p) { return box(p, {63, 63}, 62); }},
        {"Circle", 128, 0, [](Vec2 p) { return circle(p, 62); }},
        {"Ring", 128, 0, [](Vec2 p) { return std::fabs(circle(p, 54)) - 8; }},
        {"Star", 128, 0, [](Vec2 p) { return star(p - Vec2(0, -4), 62, 0.45f); }},
        {"StarHollow", 128, 0, [](Vec2 p) { return std::fabs(star(p - Vec2(0, -4), 56, 0.45f)) - 6; }},
        {"Lock", 128, 0,
         [](Vec2 p) {
             float body = box(p - Vec2(0, -22), {42, 34}, 10);
             float shackle = std::fabs(circle(p - Vec2(0, 22), 26)) - 9;
             shackle = std::max(shackle, -(p.y - 12));  // upper half only
             // The legs run from y = -4 to 24, overlapping both the body, which ends at 12, and
             // the arch, which begins there, so no gap shows.
             float legs = std::min(box(p - Vec2(-26, 10), {9, 14}, 0), box(p - Vec2(26, 10), {9, 14}, 0));
             float hole = std::min(circle(p - Vec2(0, -16), 9), box(p - Vec2(0, -30), {4, 12}, 2));
             return std::max(std::min(std::min(body, shackle), legs), -hole);
         }},
        {"Check", 128, 0, [](Vec2 p) { return std::min(segment(p, {-40, 2}, {-12, -28}, 11), segment(p, {-12, -28}, {42, 30}, 11)); }},
        {"Close", 128, 0, [](Vec2 p) { return std::min(segment(p, {-34, -34}, {34, 34}, 11), segment(p, {-34, 34}, {34, -34}, 11)); }},
        {"Play", 128, 0, [](Vec2 p) { return triangle(p, {-30, -42}, {46, 0}, {-30, 42}) - 6; }},
        {"Arrow", 128, 0,
         [](Vec2 p) { return std::min(segment(p, {-40, 0}, {30, 0}, 10), std::min(segment(p, {34, 0}, {6, 28}, 10), segment(p, {34, 0}, {6, -28}, 10))); }},
        {"Back", 128, 0,
         [](Vec2 p) { return std::min(segment(p, {40, 0}, {-30, 0}, 10), std::min(segment(p, {-34, 0}, {-6, 28}, 10), segment(p, {-34, 0}, {-6, -28}, 10))); }},
        {"Restart", 128, 0,
         [](Vec2 p) {
             // A ring open at the upper right, its end carrying an arrow head pointing clockwise.
             float ring = std::fabs(circle(p, 38)) - 10;
             float a = std::atan2(p.y, p.x);  // the gap spans 15..75 degrees
             // A distance of at least 12 gives alpha 0, which opens the gap.
             if (a > 0.26f && a < 1.31f) ring = std::max(ring, 12.f);
             Vec2 tip(38 * std::cos(0.26f), 38 * std::sin(0.26f));
             float head = triangle(p, tip + Vec2(-26, 8), tip + Vec2(26, 8), tip + Vec2(0, -22)) - 2;
             return std::min(ring, head);
         }},
        {"Heart", 128, 0,
         [](Vec2 p) {
             float a = circle(p - Vec2(-22, 14), 28), b = circle(p - Vec2(22, 14), 28);
             float t = triangle(p, {-47, 4}, {47, 4}, {0, -48});
             return std::min(std::min(a, b), t);
         }},
    };
    return s;
}
}  // namespace

Vec2 Sprite::pixelSize() const {
    if (!texture) return {0, 0};
    return {float(texture->width) * (uvRect.z - uvRect.x), float(texture->height) * (uvRect.w - uvRect.y)};
}

// Draws a new texture on each matching call and returns null for an unknown name, which the loader
// relies on to go on to files.
std::shared_ptr<Sprite> Sprite::procedural(const std::string& name) {
    for (const Shape& s : shapes()) {
        if (name != s.name) continue;
        auto sp = std::make_shared<Sprite>();
        sp->name = name;
        sp->texture = rasterise(s.size, s.sdf);
        sp->texture->name = name;
        sp->border = Vec4(s.border);
        return sp;
    }
    return nullptr;
}

std::vector<std::string> Sprite::proceduralNames() {
    std::vector<std::string> out;
    for (auto& s : shapes()) out.push_back(s.name);
    return out;
}

void Sprite::registerLoader() {
    Assets::registerLoader<Sprite>("sprite", [](const std::string& asset, std::string& error) -> std::shared_ptr<Sprite> {
        if (auto s = Sprite::procedural(asset)) return s;
        Engine* e = Engine::currentOrNull();
        std::string base = (e ? e->contentDir() : std::string(".")) + "/sprites/" + asset;
        // Opened first so that a missing file is reported as an unknown name, apart from a PNG
        // that exists but fails to load.
        std::ifstream probe(base + ".png");
        if (!probe) {
            error = "unknown sprite \"" + asset + "\" (not built in, no " + base + ".png)";
            return nullptr;
        }
        auto tex = Texture::loadFile(base + ".png", error);
        if (!tex) return nullptr;
        auto s = std::make_shared<Sprite>();
        s->name = asset;
        s->texture = tex;
        std::ifstream meta(base + ".json");
        if (meta) {
            // Malformed JSON and a border entry that isn't a number both throw; either fails the
            // whole sprite instead of loading it without its border.
            try {
                auto j = nlohmann::json::parse(meta);
                if (j.contains("border")) {
                    const auto& b = j["border"];
                    if (!b.is_array() || b.size() != 4) {
                        error = base + ".json: border: expected [left, bottom, right, top]";
                        return nullptr;
                    }
                    for (int i = 0; i < 4; ++i) s->border[i] = b[size_t(i)].get<float>();
                }
            } catch (const std::exception& ex) {
                error = base + ".json: " + ex.what();
                return nullptr;
            }
        }
        return s;
    });
}

}  // namespace engine
