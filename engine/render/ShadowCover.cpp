#include "engine/render/ShadowCover.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ShadowCover::clear() { std::fill(cells_.begin(), cells_.end(), uint8_t(0)); }
void ShadowCover::fill() { std::fill(cells_.begin(), cells_.end(), uint8_t(255)); }

void ShadowCover::add(const Mat4& vp, const Vec3& centre, float radius, float marginTexels, int mapSize) {
    Vec4 c = vp * Vec4(centre, 1);
    // Map coordinates run 0..1 over clip -1..1; world lengths scale by the
    // rows of the (rotation and scale) projection.
    Vec2 t = Vec2(c.x, c.y) / c.w * 0.5f + 0.5f;
    Vec2 scale(glm::length(Vec3(vp[0][0], vp[1][0], vp[2][0])), glm::length(Vec3(vp[0][1], vp[1][1], vp[2][1])));
    Vec2 half = radius * scale * 0.5f + marginTexels / float(std::max(1, mapSize));
    Vec2 lo = (t - half) * float(kSize), hi = (t + half) * float(kSize);
    if (!(hi.x >= 0 && hi.y >= 0 && lo.x < float(kSize) && lo.y < float(kSize))) return;  // off the map (or not a number)
    int x0 = std::max(0, int(std::floor(lo.x))), x1 = std::min(kSize - 1, int(std::floor(hi.x)));
    int y0 = std::max(0, int(std::floor(lo.y))), y1 = std::min(kSize - 1, int(std::floor(hi.y)));
    for (int y = y0; y <= y1; ++y) std::fill_n(cells_.begin() + long(y) * kSize + x0, x1 - x0 + 1, uint8_t(255));
}

void ShadowCover::add(const Mat4& vp, const Mesh& mesh, const Mat4& model, int mapSize) {
    Bounds b = mesh.bounds();
    float s = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    // Linear filtering reads the texels around a point: one and a half of margin.
    add(vp, Vec3(model * Vec4(b.center(), 1)), glm::length(b.size()) * 0.5f * s, 1.5f, mapSize);
}

}  // namespace engine
