#pragma once
// Where in the shadow map any shadow can fall, in a coarse grid over the
// map. Under the light's orthographic projection a caster darkens only
// points inside its own outline, so a cell outside every caster's outline
// (its bounding sphere, widened by the map's filtering) is lit: fragments
// there skip the filtered map lookup, the dearest part of a lit pixel on a
// software rasteriser. Internal to engine/render.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

class ShadowCover {
public:
    static constexpr int kSize = 32;  // cells across

    ShadowCover() : cells_(size_t(kSize) * kSize, 0) {}
    void clear();
    // Every cell marked: the map is read everywhere (for comparisons).
    void fill();
    // Marks the cells a caster's shadow may reach: its bounding sphere (world
    // centre and radius) under the light's view-projection, widened by
    // marginTexels of a mapSize map.
    void add(const Mat4& lightViewProj, const Vec3& centre, float radius, float marginTexels, int mapSize);
    // A mesh drawn with a model matrix into a mapSize map with filtered lookups.
    void add(const Mat4& lightViewProj, const Mesh& mesh, const Mat4& model, int mapSize);
    // Row after row from the map's (0, 0) corner; nonzero: a shadow may fall there.
    const std::vector<uint8_t>& cells() const { return cells_; }

private:
    std::vector<uint8_t> cells_;
};

}  // namespace engine
