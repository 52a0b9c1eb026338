#pragma once
// The GL side of the renderer (3.3 core, or ES 3.0 for the browser): programs, uploaded meshes and textures,
// the shadow map and per-frame buffers. Internal to engine/render.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine::detail {

// One mesh instance: 9 vec4 = 144 bytes.
struct InstanceData {
    Vec4 m[4];      // model matrix columns
    Vec4 color;     // _Color
    Vec4 spot;      // spot colour (alpha: strength)
    Vec4 params;    // colour amount, spot amount, noise tiling x, y
    Vec4 emission;  // rgb, glossiness
    Vec4 flags;     // receive shadows, unlit, -, -
};

struct DrawGroup {
    Mesh* mesh = nullptr;
    Texture* texture = nullptr;
    uint32_t firstInstance = 0, instanceCount = 0;
    bool doubleSided = false;
    bool blend = false;
    bool spots = false;  // some instance has noise spots
};

struct LitFrame {
    Mat4 viewProj{1}, lightViewProj{1};
    Vec3 cameraPos{0};
    Vec3 toLight{0, 1, 0};
    Vec3 lightColor{1};
    Vec3 ambientSky{0.6f}, ambientGround{0.4f};
    int fogMode = 0;  // 0 off, 1 linear, 2 exp, 3 exp2
    Vec3 fogColor{1};
    Vec3 fogParams{0};  // start, end, density
    bool shadows = false;
    float shadowStrength = 0.5f;
    float shadowTexel = 1.f / 1024.f;
};

struct SkyFrame {
    Mat4 invViewProj{1};
    Vec3 cameraPos{0};
    Vec4 zenith, horizon, ground;
    float contrast = 1, exposure = 1, sharpness = 1.6f;
};

struct ParticleInstanceGpu {
    Vec4 posSize, color, rotFlip;
};

class GpuDevice {
public:
    GpuDevice();
    ~GpuDevice();
    bool init(std::string& error);

    int drawCalls = 0, triangles = 0;

    void beginTarget(unsigned fbo, int w, int h);
    void clear(bool color, const Color& c, bool depth);
    // Instances for this frame (colour pass and shadow pass arrays).
    void uploadInstances(const std::vector<InstanceData>& colour, const std::vector<Mat4>& shadow);
    void shadowPass(const std::vector<DrawGroup>& groups, const Mat4& lightViewProj, int size);
    void litPass(const std::vector<DrawGroup>& groups, const LitFrame& f);
    void sky(const SkyFrame& f);
    void particles(const std::vector<ParticleInstanceGpu>& p, size_t first, size_t count, const Mat4& view,
                   const Mat4& proj, bool additive);
    void overlay(const DrawList2D& list, int w, int h);
    std::vector<uint8_t> readPixels(int w, int h);
    // Frees meshes and textures not drawn for a while.
    void collectGarbage(long frame);
    // Each lit draw with a program of only the features it uses (the
    // default), or one with every feature chosen per pixel (for comparisons).
    void setSpecialisedPrograms(bool on) { specialised_ = on; }

private:
    struct MeshGpu {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        uint64_t version = 0;
        long lastUse = 0;
    };
    struct TexGpu {
        unsigned id = 0;
        uint64_t version = 0;
        long lastUse = 0;
    };
    MeshGpu& mesh(Mesh* m);
    unsigned texture(Texture* t);
    void bindInstanceAttribs(unsigned buffer, size_t offset, bool full);
    void uploadInstanceTexture(const InstanceData* data, size_t count);  // ES: no buffer textures

    // Lit program variants, built on first use: feature bits and the fog mode.
    static constexpr int kLitSpots = 1, kLitTextured = 2, kLitShadows = 4, kLitFogShift = 3, kLitVariants = 32;
    int litVariant(const DrawGroup& g, const LitFrame& f) const;
    unsigned litProgram(int variant);
    void setLitFrame(unsigned prog, const LitFrame& f);
    std::array<unsigned, kLitVariants> litProgs_{};
    bool specialised_ = true;
    unsigned depthProg_ = 0, skyProg_ = 0, particleProg_ = 0, uiProg_ = 0;
    unsigned emptyVao_ = 0, instanceVbo_ = 0, shadowVbo_ = 0, particleVao_ = 0, particleVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    unsigned shadowFbo_ = 0, shadowTex_ = 0, whiteTex_ = 0, instanceTex_ = 0;
    int shadowSize_ = 0;
    int instanceRows_ = 0;  // ES instance texture rows allocated
    int targetW_ = 0, targetH_ = 0;
    long frame_ = 0;
    std::unordered_map<const Mesh*, MeshGpu> meshes_;
    std::unordered_map<const Texture*, TexGpu> textures_;
};

}  // namespace engine::detail
