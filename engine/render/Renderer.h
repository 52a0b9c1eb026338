#pragma once
// The per-engine renderer (Engine::service<Renderer>()): knows the enabled
// cameras, lights, mesh renderers and particle systems, and draws a frame in
// the Render phase when a GL context is attached. Without one (headless
// tests) it keeps all CPU-side state and draws nothing.
//
// A frame: shadow map (1024, one directional light, tight orthographic
// frustum around the casters near the camera), opaque meshes grouped by mesh
// and drawn instanced (per-instance matrix and material values, so limbs
// with private material copies still share one draw), the sky, transparent
// meshes back to front, particles, then the 2D overlay (UI).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/QualityScaler.h"
#include "engine/render/RenderSettings.h"

namespace engine {

class Engine;
class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class RenderTarget;
class Scene;
namespace detail {
class GpuDevice;
}

struct RenderStats {
    int drawCalls = 0;   // every draw, shadow pass and overlay included
    int triangles = 0;
    int instances = 0;   // mesh instances in the colour pass
    int shadowCasters = 0;
    double cpuMs = 0;    // time spent in render(), without waiting for the GPU
    Mat4 lightViewProj{1};  // the shadow map's projection of the last camera
};

class Renderer {
public:
    explicit Renderer(Engine& e);
    ~Renderer();
    Renderer(const Renderer&) = delete;

    // --- context ---------------------------------------------------------
    // Call with a current GL 3.3+ context; false with error if unusable.
    bool attachContext(std::string& error);
    // Frees GL objects; call while the context is still current.
    void detachContext();
    bool hasContext() const { return gpu_ != nullptr; }
    // Where frames go: a framebuffer object (0: the window) and its size in pixels.
    void setTarget(unsigned framebuffer, int width, int height);
    int targetWidth() const { return targetW_; }
    int targetHeight() const { return targetH_; }

    // Draws a frame now (the Render hook calls this).
    void render();
    // RGBA8 rows of the target, top row first (after render()).
    std::vector<uint8_t> readPixels();
    const RenderStats& stats() const { return stats_; }
    // Multisample anti-aliasing: frames are drawn into a multisampled
    // target of this many samples and resolved into the target. 4 by
    // default; 0 turns it off (the low-end device tier: it about doubles a
    // frame's fill cost on a software rasteriser).
    // With adaptive quality on, the most it may use.
    void setMultisample(int samples) { samples_ = samples < 0 ? 0 : samples; }
    int multisample() const { return samples_; }
    // Adaptive quality (on for a window on screen): the renderer times its
    // frames and steps multisampling, the shadow map and then the drawing
    // resolution down to hold the target frame rate, and back up when there
    // is room. A software rasteriser gets no multisampling at all there.
    // Off, every frame is drawn at full quality (pictures, tests, benchmarks).
    void setAdaptiveQuality(bool on, double targetFps = 60);
    bool adaptiveQuality() const { return adaptive_; }
    // What frames are drawn with now.
    QualityLevel quality() const;
    const QualityScaler& qualityScaler() const { return scaler_; }
    // Whether same-mesh instances share one draw call (for comparisons).
    void setInstancing(bool on) { instancing_ = on; }
    // Whether each draw gets a program of only the features it uses, or all
    // draws one with every feature (for comparisons).
    void setSpecialisedPrograms(bool on) { specialisedPrograms_ = on; }

    // --- scene -------------------------------------------------------------
    Camera* mainCamera();
    const std::vector<Ref<Camera>>& cameras() const { return cameras_; }
    Light* mainLight();
    // The active scene's settings (read from its document the first time
    // they are asked for after the scene changed).
    RenderSettingsData& sceneSettings();
    Color effectiveFogColor();
    // The sky colour seen along a world direction (for probes and fog).
    Color skyColor(const Vec3& direction);

    // 2D overlay of this frame, drawn after everything else and then cleared.
    // Layers draw in ascending order (UI canvases by sorting order; 1000: debug).
    DrawList2D& overlay(int layer);

    // --- registration (components call these) --------------------------------
    void addCamera(Camera* c);
    void removeCamera(Camera* c);
    void addLight(Light* l);
    void removeLight(Light* l);
    void addRenderer(MeshRenderer* r);
    void removeRenderer(MeshRenderer* r);
    void addParticles(ParticleSystem* p);
    void removeParticles(ParticleSystem* p);
    size_t rendererCount() const { return renderers_.size(); }

private:
    struct Frame;
    void drawCamera(Camera& cam, Frame& f);
    // The steps of drawCamera, in order.
    void beginCamera(Camera& cam, Frame& f);
    void collectRenderers(Frame& f);
    void groupInstances(Frame& f);
    void fitShadows(Camera& cam, Frame& f);
    void clearFor(const Camera& cam);
    void setLighting(Frame& f);
    void drawSky(Frame& f);
    void drawParticles(Frame& f);

    Engine& engine_;
    int hook_ = 0;
    std::unique_ptr<detail::GpuDevice> gpu_;
    unsigned targetFbo_ = 0;
    int samples_ = 4;
    bool adaptive_ = false;
    int shadowMapSize_ = 1024;
    bool software_ = false;  // the context draws on the CPU
    QualityScaler scaler_;
    double lastFrameStart_ = -1;  // seconds on the steady clock
    // Drawn into when multisampling or drawing below the target's size.
    std::unique_ptr<RenderTarget> offscreen_;
    unsigned drawTarget(const QualityLevel& q);
    int targetW_ = 0, targetH_ = 0;
    bool instancing_ = true;
    bool specialisedPrograms_ = true;
    RenderStats stats_;

    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<Light>> lights_;
    std::vector<Ref<MeshRenderer>> renderers_;
    std::vector<Ref<ParticleSystem>> particles_;
    std::vector<std::pair<int, std::unique_ptr<DrawList2D>>> overlays_;

    struct CachedMaterial;
    std::unique_ptr<std::unordered_map<const Material*, CachedMaterial>> materialCache_;
    RenderSettingsData settings_;
    const Scene* settingsScene_ = nullptr;
    std::string settingsSceneName_;
};

}  // namespace engine
