#pragma once
// Screen-space triangles in pixels (origin bottom left) with a texture per
// run, drawn over the 3D picture: the UI and the debug overlay fill it
// during the Render phase, the renderer draws and clears it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

struct Vertex2D {
    Vec2 position;
    Vec2 uv;
    uint32_t color;  // RGBA8, r in the low byte
};

struct DrawCommand2D {
    std::shared_ptr<Texture> texture;  // null: plain colour
    uint32_t firstIndex = 0, indexCount = 0;
    bool clip = false;
    Vec4 clipRect{0};  // x, y, w, h in pixels
};

class DrawList2D {
public:
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand2D> commands;

    static uint32_t pack(const Color& c);

    void setTexture(const std::shared_ptr<Texture>& t);
    void setClip(bool on, const Vec4& rect = Vec4(0));
    // Axis-aligned quad from p0 (bottom left) to p1 with uvs uv0..uv1 (uv0 at p0).
    void addQuad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c);
    // Any four corners (counter-clockwise from bottom left).
    void addQuad(const Vec2 p[4], const Vec2 uv[4], const Color& c);
    void clear();
    bool empty() const { return indices.empty(); }

private:
    DrawCommand2D& open();
};

}  // namespace engine
