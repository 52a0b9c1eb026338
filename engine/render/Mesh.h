#pragma once
// Triangle meshes on the CPU side: generated primitives and OBJ files. The
// renderer uploads them on first draw; nothing here needs a GL context.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Vertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0};
};

// Offsets added to positions and normals, scaled by a weight in 0..100.
struct BlendShape {
    std::string name;
    std::vector<Vec3> deltaPositions;
    std::vector<Vec3> deltaNormals;
};

struct Bounds {
    Vec3 min{0}, max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

class Mesh {
public:
    // Lets content name meshes (Assets::load); called by the module's registration.
    static void registerLoader();
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    std::vector<BlendShape> blendShapes;

    // A coarser version for small or shadow-only draws (generated primitives
    // have one, round ones a chain of two); coarsest() is the end of the chain.
    std::shared_ptr<Mesh> lod;
    Mesh* coarsest() {
        Mesh* m = this;
        while (m->lod) m = m->lod.get();
        return m;
    }

    size_t triangleCount() const { return indices.size() / 3; }
    // Cached until markChanged().
    Bounds bounds() const;
    void recalculateNormals();
    // Bumped on every change that needs a new upload.
    uint64_t version() const { return version_; }
    void markChanged();

    // "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad" (content is
    // authored for these sizes: unit box, 1 m diameter sphere, 2 m capsule
    // of 0.5 m radius, 2 m cylinder, 10 m plane, 1 m quad facing -z) and
    // "Torso" (the capsule with a body-type blend shape); null for other
    // names.
    static std::shared_ptr<Mesh> primitive(const std::string& name);
    static std::shared_ptr<Mesh> box();
    static std::shared_ptr<Mesh> sphere(int slices = 16, int stacks = 8);
    static std::shared_ptr<Mesh> capsule(int slices = 14, int capStacks = 4);
    static std::shared_ptr<Mesh> cylinder(int slices = 20);
    // A capsule with blend shape 0 "Proportion" (body type), for skinned renderers.
    static std::shared_ptr<Mesh> torso();
    static std::shared_ptr<Mesh> plane(int cells = 10);
    static std::shared_ptr<Mesh> quad();
    // Wavefront OBJ text (v, vn, vt, f with polygons fanned); error on failure.
    static std::shared_ptr<Mesh> parseObj(const std::string& text, std::string& error);

private:
    uint64_t version_ = newVersion();
    mutable uint64_t boundsVersion_ = 0;
    mutable Bounds bounds_;
    static uint64_t newVersion();
};

}  // namespace engine
