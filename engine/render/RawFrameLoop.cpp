/*
 * Replays a frozen scene straight through GpuDevice. init() does the costly part once: it groups
 * the scene's renderers by mesh, flattens their matrices and material values into instance arrays,
 * fixes camera and lighting values, and runs one engine frame to catch the overlay and the
 * framebuffer. frame() and pass() then only read that State, so objects that move later stay where
 * they were captured. init() has to succeed before either is called, and the "upload" pass has to
 * come before the passes that draw.
 */
#include "engine/render/RawFrameLoop.h"

#include "engine/render/detail/Gl.h"

#include <algorithm>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace engine {

// Each group holds a start and a count into inst or shadowInst, so those arrays must keep their
// order once the groups are built.
struct RawFrameLoop::State {
    detail::GpuDevice gpu;
    std::vector<detail::InstanceData> inst;
    std::vector<Mat4> shadowInst;
    std::vector<detail::DrawGroup> groups, shadowGroups;
    detail::LitFrame lit;
    detail::SkyFrame sky;
    Mat4 lightVP{1};
    DrawList2D ui;
    unsigned fbo = 0;
    int w = 0, h = 0;
};

namespace {

// The mesh our renderer picks: a coarse twin for tiny objects.
Mesh* drawnMesh(MeshRenderer* m, const Camera& cam, float pixelsPerRadian) {
    Mesh* mesh = m->drawMesh();
    const Mat4& w = m->transform().localToWorldMatrix();
    Bounds b = mesh->bounds();
    // The longest axis of the matrix scales the sphere, so an unevenly stretched mesh is never
    // judged smaller than it is.
    float s = std::max({glm::length(Vec3(w[0])), glm::length(Vec3(w[1])), glm::length(Vec3(w[2]))});
    float radius = glm::length(b.size()) * 0.5f * s;
    float dist = glm::length(Vec3(w * Vec4(b.center(), 1)) - cam.transform().position());
    // Projected radius in pixels. With a 720-pixel height and a 60 degree view there are about 688
    // pixels per radian, so radius 1 at distance 50 gives about 14: below 30, one step coarser,
    // but not below 12.
    float px = radius / dist * pixelsPerRadian;
    if (mesh->lod && px < 30.f) mesh = mesh->lod.get();
    if (mesh->lod && px < 12.f) mesh = mesh->lod.get();
    return mesh;
}

// Fills the same slots as the renderer's own items, but with full colour amount, no emitted
// colour, a fixed 0.25 in emission.w and shadows received by every object.
detail::InstanceData instanceOf(MeshRenderer* m) {
    detail::InstanceData d{};
    Mat4 w = m->transform().localToWorldMatrix();
    for (int k = 0; k < 4; ++k) d.m[k] = w[k];
    Material& mat = m->drawMaterial();
    d.color = mat.color().vec4();
    d.spot = mat.GetVector("_ASEOutlineColor");
    d.params = Vec4(1, mat.HasProperty("_SpotAmount") ? mat.GetFloat("_SpotAmount") : 0.f, mat.GetVector("_NoiseTilling").x,
                    mat.GetVector("_NoiseTilling").y);
    d.emission = Vec4(0, 0, 0, 0.25f);
    d.flags = Vec4(1, 0, 0, 0);
    return d;
}

}  // namespace

RawFrameLoop::RawFrameLoop(Engine& e) : engine_(e), s_(std::make_unique<State>()) {}
RawFrameLoop::~RawFrameLoop() = default;

bool RawFrameLoop::init(int width, int height, std::string& error) {
    State& s = *s_;
    if (!s.gpu.init(error)) return false;
    Renderer& r = engine_.service<Renderer>();
    s.w = width;
    s.h = height;
    Camera* cam = Camera::main();
    float pixelsPerRadian = float(s.h) / (cam->fieldOfView * Mathf::Deg2Rad);
    // Spotted and plain instances of a mesh apart, as the renderer draws them.
    std::map<std::pair<Mesh*, bool>, std::vector<MeshRenderer*>> byMesh;
    std::map<Mesh*, std::vector<MeshRenderer*>> byShadowMesh;
    for (MeshRenderer* m : FindObjectsOfType<MeshRenderer>()) {
        // params.y is the spot amount, so the key splits on the same test as Item::spots() in the
        // renderer.
        byMesh[{drawnMesh(m, *cam, pixelsPerRadian), instanceOf(m).params.y > 0}].push_back(m);
        if (m->castShadows) byShadowMesh[m->drawMesh()->coarsest()].push_back(m);
    }
    for (auto& [mesh, list] : byShadowMesh) {
        // The start is read before the list is appended: lists of 3 and 2 give groups (0, 3) and
        // (3, 2).
        s.shadowGroups.push_back({mesh, nullptr, uint32_t(s.shadowInst.size()), uint32_t(list.size()), false, false});
        for (MeshRenderer* m : list) s.shadowInst.push_back(m->transform().localToWorldMatrix());
    }
    for (auto& [key, list] : byMesh) {
        s.groups.push_back({key.first, nullptr, uint32_t(s.inst.size()), uint32_t(list.size()), false, false, key.second});
        for (MeshRenderer* m : list) s.inst.push_back(instanceOf(m));
    }
    Mat4 view = cam->viewMatrix(), proj = cam->projectionMatrix(float(s.w) / float(s.h));
    // Read from the renderer's last frame, before the Step() below, so a frame with shadows must
    // already have been drawn for this matrix to fit the scene.
    s.lightVP = r.stats().lightViewProj;
    s.lit.viewProj = proj * view;
    s.lit.lightViewProj = s.lightVP;
    s.lit.cameraPos = cam->transform().position();
    s.lit.toLight = -glm::normalize(FindObjectOfType<Light>()->direction());
    s.lit.lightColor = Vec3(0.8f);
    s.lit.fogMode = 1;
    s.lit.fogColor = Vec3(0.8f, 0.9f, 1);
    s.lit.fogParams = Vec3(12, 60, 0);
    s.lit.shadows = true;
    s.sky.invViewProj = glm::inverse(s.lit.viewProj);
    s.sky.cameraPos = s.lit.cameraPos;
    s.sky.zenith = Vec4(0.18f, 0.45f, 0.95f, 1);
    s.sky.horizon = Vec4(0.8f, 0.9f, 1, 1);
    s.sky.ground = Vec4(0.5f, 0.6f, 0.7f, 1);
    {
        // One of our frames' overlay, copied before the renderer clears it.
        int hook = engine_.addHook(Phase::Render, [&] { s.ui = r.overlay(0); }, -1);
        // The hook captures locals by reference, so it is removed before this block ends.
        engine_.Step();
        engine_.removeHook(hook);
    }
    // Asked after the engine frame, so the replay draws into whatever framebuffer that frame left
    // bound.
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    s.fbo = unsigned(target);
    return true;
}

void RawFrameLoop::frame() {
    State& s = *s_;
    s.gpu.beginTarget(s.fbo, s.w, s.h);
    s.gpu.uploadInstances(s.inst, s.shadowInst);
    // 1024 is also the map size the renderer uses while adaptive quality is off.
    s.gpu.shadowPass(s.shadowGroups, s.lightVP, 1024);
    s.gpu.clear(true, Color(0, 0, 0, 1), true);
    s.gpu.litPass(s.groups, s.lit);
    s.gpu.sky(s.sky);
    s.gpu.overlay(s.ui, s.w, s.h);
}

int RawFrameLoop::drawCalls() const { return s_->gpu.drawCalls; }

const std::vector<std::string_view>& RawFrameLoop::passes() {
    static const std::vector<std::string_view> names{"upload", "shadow", "clear", "lit", "sky", "ui"};
    return names;
}

void RawFrameLoop::pass(std::string_view name) {
    State& s = *s_;
    if (name == "upload") {
        s.gpu.beginTarget(s.fbo, s.w, s.h);
        s.gpu.uploadInstances(s.inst, s.shadowInst);
    } else if (name == "shadow") {
        s.gpu.shadowPass(s.shadowGroups, s.lightVP, 1024);
    } else if (name == "clear") {
        s.gpu.clear(true, Color(0, 0, 0, 1), true);
    } else if (name == "lit") {
        // Depth left by an earlier run could reject this run's pixels and make a repeated timing
        // look cheaper.
        s.gpu.clear(true, Color(0, 0, 0, 1), true);
        s.gpu.litPass(s.groups, s.lit);
    } else if (name == "sky") {
        s.gpu.sky(s.sky);
    } else if (name == "ui") {
        s.gpu.overlay(s.ui, s.w, s.h);
    }
}

}  // namespace engine
