/*
 * Draws the active scene in the engine's Render phase. Components enrol as handles, and render()
 * visits the enabled cameras by depth, taking each through drawCamera: collect, group, fit
 * shadows, upload, then the GL passes. A Frame carries the results from step to step, so their
 * order matters. The quality level chosen at the start decides whether the scene goes straight to
 * the target or through offscreen_, which is then resolved or scaled into it. Drawing needs
 * attachContext() and a target size; scene settings, sky colours and overlay lists work without
 * them.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/render/detail/Gl.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RecordCodec.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTarget.h"

namespace engine {

using detail::DrawGroup;
using detail::InstanceData;

namespace {

// Adding an object twice keeps one entry, and the order of adding is kept, which mainCamera() and
// mainLight() use to choose between equals.
template <class T>
void addRef(std::vector<Ref<T>>& v, T* p) {
    Ref<T> r(p);
    for (auto& e : v)
        if (e == r) return;
    v.push_back(r);
}
// Handles compare without resolving, so destroying a level of hundreds of
// renderers stays linear; every reader skips dead entries.
template <class T>
void removeRef(std::vector<Ref<T>>& v, T* p) {
    // An object that is not in the list is ignored, and erasing keeps the others in order.
    auto it = std::find(v.begin(), v.end(), Ref<T>(p));
    if (it != v.end()) v.erase(it);
}

// Serves both as the whole sky when a scene sets none and as the source of single properties a
// skybox material lacks.
const Material& defaultSky() {
    static Material m("Skybox");
    return m;
}

Vec4 skyProp(const Material& m, const char* name) {
    if (m.HasProperty(name)) return m.GetVector(name);
    return defaultSky().GetVector(name);
}
float skyFloat(const Material& m, const char* name) {
    if (m.HasProperty(name)) return m.GetFloat(name);
    return defaultSky().GetFloat(name);
}

// Frustum planes (a, b, c, d with inside >= 0) from a view-projection matrix.
struct Frustum {
    Vec4 p[6];
    explicit Frustum(const Mat4& m) {
        // glm stores columns, so after transposing, t[i] is row i of the matrix, which is what the
        // plane sums need.
        Mat4 t = glm::transpose(m);
        p[0] = t[3] + t[0];
        p[1] = t[3] - t[0];
        p[2] = t[3] + t[1];
        p[3] = t[3] - t[1];
        p[4] = t[3] + t[2];
        p[5] = t[3] - t[2];
        // With unit normals the plane equation gives a distance in world units that can be
        // compared with a radius.
        for (auto& q : p) q /= glm::length(Vec3(q));
    }
    bool sphere(const Vec3& c, float r) const {
        // Drops a sphere only when it lies wholly behind one plane: with its centre 3 behind,
        // radius 2 is dropped and radius 4 is kept. Near a corner of the frustum a sphere just
        // outside may still pass, which costs a draw but never loses a visible object.
        for (auto& q : p)
            if (glm::dot(Vec3(q), c) + q.w < -r) return false;
        return true;
    }
};

struct MaterialValues {
    Vec4 color, spot, params, emission;
    Texture* texture = nullptr;
    bool unlit = false, transparent = false, doubleSided = false;
};

// Reads the named properties once into the layout the instances use, giving each absent property a
// default; collectRenderers() caches the result because lookups by name for every renderer would
// add up.
MaterialValues valuesOf(const Material& m) {
    MaterialValues v;
    v.color = m.GetVector("_Color");
    if (!m.HasProperty("_Color")) v.color = Vec4(1);
    v.texture = m.GetTexture("_MainTex").get();
    float colourAmount = m.HasProperty("_Greyscale") ? m.GetFloat("_Greyscale") : 1.f;
    Vec4 tiling = m.GetVector("_NoiseTilling");
    v.spot = m.GetVector("_ASEOutlineColor");
    float spotAmount = m.HasProperty("_SpotAmount") ? m.GetFloat("_SpotAmount") : 0.f;
    v.params = Vec4(colourAmount, spotAmount, tiling.x, tiling.y);
    Vec4 e = m.HasProperty("_EmissionColor") ? m.GetVector("_EmissionColor") : Vec4(0);
    // The fourth component has no use for a colour, so glossiness travels there.
    v.emission = Vec4(Vec3(e), m.HasProperty("_Glossiness") ? m.GetFloat("_Glossiness") : 0.f);
    v.unlit = m.shader().program == ShaderProgram::Unlit;
    v.transparent = m.transparent();
    v.doubleSided = m.doubleSided;
    return v;
}

// One visible renderer for one camera. distance is a sorting key and not always the true distance,
// since big objects have a constant added.
struct Item {
    Mesh* mesh;
    Texture* texture;
    bool doubleSided;
    float distance;
    InstanceData data;
    bool spots() const { return data.params.y > 0; }
};
}  // namespace

// version tells when values must be read again; lastUse is the frame number by which render()
// drops stale entries.
struct Renderer::CachedMaterial {
    uint64_t version = 0;
    long lastUse = 0;
    MaterialValues values;
};

// render() makes one and hands it to each camera in turn. The pointers are borrowed, and
// beginCamera() must refill everything before the other steps read it.
struct Renderer::Frame {
    // The camera being drawn.
    const RenderSettingsData* st = nullptr;
    float aspect = 1, pixelsPerRadian = 0;
    Mat4 view{1}, proj{1}, viewProj{1};
    Vec3 camPos{0};
    Frustum frustum{Mat4(1)};
    Light* light = nullptr;
    bool wantShadows = false;
    detail::LitFrame lit;
    // Its lists, kept between cameras and frames for their capacity.
    std::vector<Item> opaque, transparent;
    std::vector<std::pair<Mesh*, Mat4>> casters;
    std::vector<InstanceData> instances;
    std::vector<Mat4> shadowInstances;
    std::vector<DrawGroup> opaqueGroups, transparentGroups, shadowGroups;
    std::vector<detail::ParticleInstanceGpu> particles;
};

Renderer::Renderer(Engine& e) : engine_(e), materialCache_(std::make_unique<std::unordered_map<const Material*, CachedMaterial>>()) {
    // A hook with a lower order runs earlier, so code that wants the overlay lists before render()
    // clears them registers below 0.
    hook_ = engine_.addHook(Phase::Render, [this] { render(); }, 0);
}

Renderer::~Renderer() {
    // The hook holds this, so it must go before the object does.
    engine_.removeHook(hook_);
    // The GL objects go with the context; a presenter detaches first.
    (void)gpu_.release();
}

bool Renderer::attachContext(std::string& error) {
    // Built aside and moved in only after init succeeds, so a failed attach leaves the current
    // device as it was.
    auto g = std::make_unique<detail::GpuDevice>();
    if (!g->init(error)) return false;
    gpu_ = std::move(g);
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // A software rasteriser pays for multisampling on the CPU, so render() gives the scaler a
    // ceiling of 0 samples when this is set.
    software_ = name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "SwiftShader"));
    return true;
}

void Renderer::detachContext() {
    // RenderTarget's destructor deletes GL objects, so the context must still be current here.
    offscreen_.reset();
    gpu_.reset();
}

void Renderer::setAdaptiveQuality(bool on, double targetFps) {
    adaptive_ = on;
    scaler_.setTargetFps(targetFps);
    // Marks that there is no earlier frame to measure from, so the time before the switch is not
    // taken for a long frame.
    lastFrameStart_ = -1;
}

QualityLevel Renderer::quality() const {
    if (!adaptive_) return {samples_, 1024, 1.f};
    QualityLevel q = scaler_.current();
    // drawTarget() can set samples_ to 0 after the scaler got its ceiling; taking the smaller
    // value keeps the answer right until the next render() passes the new ceiling on.
    q.samples = std::min(q.samples, samples_);
    return q;
}

// Returns the framebuffer the scene is drawn into and keeps offscreen_ matched to it: null means
// the scene goes straight to the target, and render() relies on that afterwards.
unsigned Renderer::drawTarget(const QualityLevel& q) {
    // A 1280 x 720 target at scale 0.85 gives 1088 x 612; the floor of 1 keeps a tiny target from
    // rounding to an empty one.
    const int w = std::max(1, int(std::lround(float(targetW_) * q.resolutionScale)));
    const int h = std::max(1, int(std::lround(float(targetH_) * q.resolutionScale)));
    if (q.samples <= 0 && w == targetW_ && h == targetH_) {
        offscreen_.reset();
        return targetFbo_;
    }
    // Compares the requested count, not the granted one, or a driver that clamps 8 to 4 would
    // cause a rebuild every frame.
    if (!offscreen_ || offscreen_->width() != w || offscreen_->height() != h || offscreen_->requestedSamples() != q.samples) {
        offscreen_ = std::make_unique<RenderTarget>();
        std::string err;
        if (!offscreen_->create(w, h, err, q.samples) || (q.samples > 0 && offscreen_->samples() == 0)) {
            Log::warningf("multisampling off: {}", err.empty() ? "the driver offers none" : err);
            // quality() never exceeds samples_, so later frames stop asking for what just failed.
            samples_ = 0;
            offscreen_.reset();
            return targetFbo_;
        }
    }
    return offscreen_->framebuffer();
}

void Renderer::setTarget(unsigned framebuffer, int width, int height) {
    targetFbo_ = framebuffer;
    targetW_ = width;
    targetH_ = height;
}

void Renderer::addCamera(Camera* c) { addRef(cameras_, c); }
void Renderer::removeCamera(Camera* c) { removeRef(cameras_, c); }
void Renderer::addLight(Light* l) { addRef(lights_, l); }
void Renderer::removeLight(Light* l) { removeRef(lights_, l); }
// Skips the duplicate scan of addRef, which would make loading many renderers quadratic. The
// caller must therefore add each one once; a second entry would be drawn twice.
void Renderer::addRenderer(MeshRenderer* r) { renderers_.push_back(Ref<MeshRenderer>(r)); }
void Renderer::removeRenderer(MeshRenderer* r) { removeRef(renderers_, r); }
void Renderer::addParticles(ParticleSystem* p) { addRef(particles_, p); }
void Renderer::removeParticles(ParticleSystem* p) { removeRef(particles_, p); }

// The first enabled camera with the MainCamera tag wins, else the first enabled one added; null
// when there is none.
Camera* Renderer::mainCamera() {
    Camera* first = nullptr;
    for (auto& r : cameras_) {
        Camera* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

Light* Renderer::mainLight() {
    for (auto& r : lights_)
        if (Light* l = r.get(); l && l->isActiveAndEnabled()) return l;
    return nullptr;
}

RenderSettingsData& Renderer::sceneSettings() {
    Scene& s = engine_.activeScene();
    // The name is compared too, because a new scene can sit at the address of an old one. Until
    // either changes, the same object is returned, so settings changed by code last as long as the
    // scene.
    if (&s != settingsScene_ || s.name() != settingsSceneName_) {
        settingsScene_ = &s;
        settingsSceneName_ = s.name();
        // Starts from the defaults, so a key absent from the new scene does not keep the last
        // scene's value.
        settings_ = RenderSettingsData{};
        auto it = s.settings().find("render");
        if (it != s.settings().end()) RecordCodec::readLogged(settings_, *it, "scene " + s.name() + ": settings.render");
    }
    return settings_;
}

// Works out on the CPU the sky's colour in one direction, which must not be zero since it is
// normalised. Only the height of the direction counts.
Color Renderer::skyColor(const Vec3& direction) {
    const RenderSettingsData& st = sceneSettings();
    const Material& m = st.skybox ? *st.skybox : defaultSky();
    float y = glm::normalize(direction).y;
    Vec3 horizon(skyProp(m, "_HorizonColor")), zenith(skyProp(m, "_ZenithColor")), ground(skyProp(m, "_GroundColor"));
    Vec3 c;
    // The factor is 0 at the horizon and climbs towards 1: with sharpness 1, y = 0.5 gives 1 -
    // exp(-1.5), about 0.78 of the way to the zenith colour.
    if (y >= 0) c = glm::mix(horizon, zenith, 1 - std::exp(-y * skyFloat(m, "_HorizonSharpness") * 3));
    else {
        // Below the horizon the ground colour is reached at y = -0.6, along a smooth step: y =
        // -0.3 gives t = 0.5 and an even mix.
        float t = Mathf::Clamp01(-y / 0.6f);
        c = glm::mix(horizon, ground, t * t * (3 - 2 * t));
    }
    // Contrast stretches around middle grey before exposure scales the result: 0.8 with contrast
    // 1.5 and exposure 1 becomes 0.95.
    c = ((c - 0.5f) * skyFloat(m, "_ContrastValue") + 0.5f) * skyFloat(m, "_Exposure");
    c = glm::clamp(c, Vec3(0), Vec3(1));
    return {c.x, c.y, c.z, 1};
}

Color Renderer::effectiveFogColor() {
    const RenderSettingsData& st = sceneSettings();
    // Exactly the horizon band: fully fogged far ground then meets the sky without a seam.
    return st.fogColor.fromSky ? skyColor(Vec3(0, 0, 1)) : st.fogColor.color;
}

DrawList2D& Renderer::overlay(int layer) {
    for (auto& [l, d] : overlays_)
        if (l == layer) return *d;
    // Each list is held by pointer, so a reference handed out earlier stays good when the vector
    // grows or is sorted.
    overlays_.emplace_back(layer, std::make_unique<DrawList2D>());
    std::stable_sort(overlays_.begin(), overlays_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // Sorting may have moved the new entry away from the back, so it is looked up again.
    for (auto& [l, d] : overlays_)
        if (l == layer) return *d;
    return *overlays_.back().second;
}

std::vector<uint8_t> Renderer::readPixels() {
    if (!gpu_ || targetW_ <= 0 || targetH_ <= 0) return {};
    return gpu_->readPixels(targetW_, targetH_);
}

void Renderer::render() {
    auto t0 = std::chrono::steady_clock::now();
    if (adaptive_) {
        double now = std::chrono::duration<double>(t0.time_since_epoch()).count();
        // Measured from start to start, so the time covers the whole loop and not just the
        // drawing.
        if (lastFrameStart_ >= 0) scaler_.addFrame(now - lastFrameStart_);
        lastFrameStart_ = now;
        // Cheap when nothing changed, as the scaler returns at once for an equal ceiling; a
        // different one restarts it at its best level.
        scaler_.setCeiling(software_ ? 0 : samples_);
    }
    stats_ = {};
    std::erase_if(renderers_, [](const Ref<MeshRenderer>& r) { return !r; });
    if (gpu_ && targetW_ > 0 && targetH_ > 0) {
        const QualityLevel q = quality();
        shadowMapSize_ = q.shadowMapSize;
        gpu_->setSpecialisedPrograms(specialisedPrograms_);
        const unsigned fbo = drawTarget(q);
        // Tells a smaller target, which is stretched, from a multisampled one of full size, which
        // is resolved.
        const bool scaled = offscreen_ && offscreen_->width() != targetW_;
        gpu_->beginTarget(fbo, scaled ? offscreen_->width() : targetW_, scaled ? offscreen_->height() : targetH_);
        std::vector<Camera*> cams;
        for (auto& r : cameras_)
            if (Camera* c = r.get(); c && c->isActiveAndEnabled()) cams.push_back(c);
        std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
        // With no camera to clear the target, the previous picture would otherwise show through.
        if (cams.empty()) gpu_->clear(true, Color(0, 0, 0, 1), true);
        Frame f;
        for (Camera* c : cams) drawCamera(*c, f);
        // The UI stays sharp: over a scaled-up frame it is drawn at full size.
        if (scaled) offscreen_->blitTo(targetFbo_, targetW_, targetH_);
        // A full-size multisampled frame still has its offscreen target bound here, so the UI is
        // drawn into it and must come before the resolve below.
        for (auto& [layer, list] : overlays_) gpu_->overlay(*list, targetW_, targetH_);
        if (fbo != targetFbo_ && !scaled) offscreen_->resolveTo(targetFbo_);
        gpu_->collectGarbage(engine_.frameCount());
        long now = engine_.frameCount();
        // The sweep runs every 120 frames. At frame 240 a material last used at frame 100 is
        // dropped, and one used at frame 130 stays.
        if (now % 120 == 0) std::erase_if(*materialCache_, [now](auto& kv) { return now - kv.second.lastUse > 120; });
        stats_.drawCalls = gpu_->drawCalls;
        stats_.triangles = gpu_->triangles;
    }
    // Done even without a context, or lists filled every frame would grow without end.
    for (auto& [layer, list] : overlays_) list->clear();
    stats_.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// fitShadows() fills the shadow instances and so must precede the single upload. Transparent
// surfaces and particles follow the sky because they blend with what is already behind them.
void Renderer::drawCamera(Camera& cam, Frame& f) {
    beginCamera(cam, f);
    collectRenderers(f);
    groupInstances(f);
    if (f.wantShadows && !f.casters.empty()) fitShadows(cam, f);
    gpu_->uploadInstances(f.instances, f.shadowInstances);
    // Set only by fitShadows(), so a camera without casters or a shadowing light skips the pass.
    if (f.lit.shadows) gpu_->shadowPass(f.shadowGroups, f.lit.lightViewProj, shadowMapSize_);
    clearFor(cam);
    setLighting(f);
    gpu_->litPass(f.opaqueGroups, f.lit);
    if (cam.clearFlags == CameraClearFlags::Skybox) drawSky(f);
    gpu_->litPass(f.transparentGroups, f.lit);
    drawParticles(f);
}

// The camera's matrices and this camera's empty lists.
void Renderer::beginCamera(Camera& cam, Frame& f) {
    f.opaque.clear();
    f.transparent.clear();
    f.casters.clear();
    f.instances.clear();
    f.shadowInstances.clear();
    f.opaqueGroups.clear();
    f.transparentGroups.clear();
    f.shadowGroups.clear();
    f.particles.clear();
    // The later steps set shadows and fog only when they apply, so without this reset a camera
    // would inherit them from the one before.
    f.lit = {};

    f.st = &sceneSettings();
    f.aspect = float(targetW_) / float(targetH_);
    f.view = cam.viewMatrix();
    f.proj = cam.projectionMatrix(f.aspect);
    f.viewProj = f.proj * f.view;
    f.camPos = cam.transform().position();
    f.frustum = Frustum(f.viewProj);
    // Uses the full target height, so a lower resolution scale does not change which meshes are
    // chosen.
    f.pixelsPerRadian = cam.orthographic ? 0.f : float(targetH_) / (cam.verticalFieldOfView(f.aspect) * Mathf::Deg2Rad);
    f.light = mainLight();
    f.wantShadows = f.light && f.light->shadows && f.light->shadowStrength > 0;
}

// Every visible renderer as an item (opaque or transparent), every shadow
// caster near enough as a caster.
void Renderer::collectRenderers(Frame& f) {
    const RenderSettingsData& st = *f.st;
    const Vec3& camPos = f.camPos;
    for (auto& ref : renderers_) {
        MeshRenderer* r = ref.get();
        if (!r || !r->isActiveAndEnabled()) continue;
        Mesh* mesh = r->drawMesh();
        if (!mesh || mesh->indices.empty()) continue;
        const Mat4& model = r->transform().localToWorldMatrix();
        Bounds lb = mesh->bounds();
        Vec3 centre = Vec3(model * Vec4(lb.center(), 1));
        float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        // Half the box's diagonal times the largest axis scale: a 2 x 2 x 2 box has radius 1.73,
        // and stretched threefold along one axis it gets 5.2, enough to enclose it at any
        // rotation.
        float radius = glm::length(lb.size()) * 0.5f * scale;
        float dist = glm::length(centre - camPos);
        // Comes before the frustum test because an object out of view can still throw a shadow
        // into it. The near side counts: distance 45 with radius 6 is 39 away and passes a limit
        // of 40.
        if (f.wantShadows && r->castShadows && dist - radius < st.shadowDistance)
            f.casters.push_back({mesh->coarsest(), model});
        if (!f.frustum.sphere(centre, radius)) continue;
        const Material& mat = r->drawMaterial();
        CachedMaterial& cm = (*materialCache_)[&mat];
        // Properties are read by name only when the material's version has moved on; otherwise
        // renderers sharing a material share the cached values.
        if (cm.version != mat.version()) {
            cm.values = valuesOf(mat);
            cm.version = mat.version();
        }
        cm.lastUse = engine_.frameCount();
        const MaterialValues& mv = cm.values;
        // Detail by size on screen: full above ~60 pixels across, coarser below
        // (the silhouette is all a 20-pixel limb shows).
        Mesh* drawn = mesh;
        // A camera at the very centre gets a huge size, which avoids the division by zero and
        // keeps full detail.
        float px = dist > 0 ? radius / dist * f.pixelsPerRadian : 1e9f;
        if (mesh->lod && px < 30.f) drawn = mesh->lod.get();
        // Tests the mesh already chosen, so 10 pixels goes two steps down where there are two
        // coarser meshes and one where there is one.
        if (drawn->lod && px < 12.f) drawn = drawn->lod.get();
        // Big objects (floors, walls) go last among the opaque ones, so the
        // depth test spares their pixels hidden behind characters.
        Item it{drawn, mv.texture, mv.doubleSided, radius > 8.f ? dist + 1e4f : dist, {}};
        for (int i = 0; i < 4; ++i) it.data.m[i] = model[i];
        it.data.color = mv.color;
        it.data.spot = mv.spot;
        it.data.params = mv.params;
        it.data.emission = mv.emission;
        it.data.flags = Vec4(r->receiveShadows ? 1.f : 0.f, mv.unlit ? 1.f : 0.f, 0, 0);
        (mv.transparent ? f.transparent : f.opaque).push_back(it);
    }
    // Added up over all cameras, so an object seen by two counts twice.
    stats_.instances += int(f.opaque.size() + f.transparent.size());
}

// Opaque items into instanced groups, nearest group first; transparent ones
// one by one, farthest first.
void Renderer::groupInstances(Frame& f) {
    // Opaque: one instanced draw per (mesh, texture, sidedness, spots); groups front to back.
    std::stable_sort(f.opaque.begin(), f.opaque.end(), [](const Item& a, const Item& b) {
        // Ordering by address has no meaning of its own; it just brings items that can share a
        // draw next to each other.
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.doubleSided != b.doubleSided) return a.doubleSided < b.doubleSided;
        return a.spots() < b.spots();
    });
    std::vector<float> groupDist;
    for (size_t i = 0; i < f.opaque.size(); ++i) {
        const Item& it = f.opaque[i];
        const Item* prev = i > 0 ? &f.opaque[i - 1] : nullptr;
        // With instancing off this is never true, and every item becomes a group of one through
        // the same path.
        bool same = instancing_ && !f.opaqueGroups.empty() && prev && prev->mesh == it.mesh && prev->texture == it.texture &&
                    prev->doubleSided == it.doubleSided && prev->spots() == it.spots();
        if (!same) {
            f.opaqueGroups.push_back({it.mesh, it.texture, uint32_t(f.instances.size()), 0, it.doubleSided, false, it.spots()});
            groupDist.push_back(it.distance);
        }
        f.opaqueGroups.back().instanceCount++;
        // A group is placed by its nearest member.
        groupDist.back() = std::min(groupDist.back(), it.distance);
        f.instances.push_back(it.data);
    }
    {
        std::vector<size_t> order(f.opaqueGroups.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // groupDist runs parallel to the groups, so indices are sorted and the groups copied out
        // after. The instances stay put, since each group carries its own start.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return groupDist[a] < groupDist[b]; });
        std::vector<DrawGroup> sorted;
        sorted.reserve(order.size());
        for (size_t i : order) sorted.push_back(f.opaqueGroups[i]);
        f.opaqueGroups.swap(sorted);
    }
    // Transparent: one by one, back to front.
    std::stable_sort(f.transparent.begin(), f.transparent.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
    for (const Item& it : f.transparent) {
        // Even neighbours with the same mesh stay separate, because merging them could break the
        // back-to-front order. Their instances follow the opaque ones in the same array.
        f.transparentGroups.push_back({it.mesh, it.texture, uint32_t(f.instances.size()), 1, it.doubleSided, true, it.spots()});
        f.instances.push_back(it.data);
    }
}

// Shadow casters, grouped by mesh, in a tight light frustum around them.
void Renderer::fitShadows(Camera& cam, Frame& f) {
    const RenderSettingsData& st = *f.st;
    Light* light = f.light;
    const Mat4& view = f.view;
    const float aspect = f.aspect;
    detail::LitFrame& lit = f.lit;
    Vec3 toLight = -glm::normalize(light->direction());
    // lookAt breaks down when the up vector is parallel to the view, so a nearly vertical light
    // uses another axis.
    Vec3 up = std::fabs(toLight.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // Only the light's orientation matters here; the orthographic box below supplies the position.
    Mat4 lightView = glm::lookAt(Vec3(0), -toLight, up);
    // Fit around the solid casters (a floor plane would spread the map
    // over the whole level), clipped to what the camera sees up to the
    // shadow distance; flat meshes still draw into the map.
    Vec3 lo(1e30f), hi(-1e30f);
    // The first pass leaves out flat meshes. The second runs only if that left the box empty,
    // meaning every caster was flat, and then takes them all.
    for (int pass = 0; pass < 2 && lo.x > hi.x; ++pass) {
        for (auto& [mesh, model] : f.casters) {
            Bounds lb = mesh->bounds();
            Vec3 sz = lb.size();
            if (pass == 0 && std::min({sz.x, sz.y, sz.z}) < 1e-4f) continue;
            Vec3 c = Vec3(lightView * model * Vec4(lb.center(), 1));
            float s = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
            float r = glm::length(sz) * 0.5f * s;
            lo = glm::min(lo, c - Vec3(r));
            hi = glm::max(hi, c + Vec3(r));
        }
    }
    {
        float farD = std::min(cam.farClipPlane, st.shadowDistance);
        Mat4 slice = glm::inverse(cam.projectionMatrix(aspect) * view);
        // A perspective camera is rebuilt with its far plane pulled in to the shadow distance, so
        // map texels are not spent on ground too far away to be shadowed.
        if (!cam.orthographic) slice = glm::inverse(glm::perspective(cam.verticalFieldOfView(aspect) * Mathf::Deg2Rad, aspect, cam.nearClipPlane, farD) * view);
        Vec3 vlo(1e30f), vhi(-1e30f);
        for (int i = 0; i < 8; ++i) {
            // The three bits of i pick a corner of the clip cube: i = 5 is (1, -1, 1). Dividing by
            // w brings it back to world space.
            Vec4 p = slice * Vec4(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 1.f);
            Vec3 l = Vec3(lightView * Vec4(Vec3(p) / p.w, 1));
            vlo = glm::min(vlo, l);
            vhi = glm::max(vhi, l);
        }
        // Only x and y are cut to the view. Depth keeps the casters' full range, because one
        // standing between the light and the view still shadows what is seen.
        lo.x = std::max(lo.x, vlo.x), lo.y = std::max(lo.y, vlo.y);
        hi.x = std::min(hi.x, vhi.x), hi.y = std::min(hi.y, vhi.y);
        // Casters and view do not overlap, which would turn the box inside out, so the view's own
        // extent is used, with the casters' side nearest the light.
        if (lo.x >= hi.x || lo.y >= hi.y) lo = vlo, hi = Vec3(vhi.x, vhi.y, hi.z);
    }
    // The light looks down -z, so the largest z is nearest: z from -20 to 5 gives near -6 and far
    // 21, including one unit of slack at each end.
    Mat4 lightProj = glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z - 1.f, -lo.z + 1.f);
    Mat4 lightVP = lightProj * lightView;
    std::stable_sort(f.casters.begin(), f.casters.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < f.casters.size(); ++i) {
        // Casters are sorted by mesh, so a change of mesh opens a new group; with instancing off
        // every caster gets its own.
        if (!instancing_ || i == 0 || f.casters[i - 1].first != f.casters[i].first)
            f.shadowGroups.push_back({f.casters[i].first, nullptr, uint32_t(f.shadowInstances.size()), 0, false, false});
        f.shadowGroups.back().instanceCount++;
        f.shadowInstances.push_back(f.casters[i].second);
    }
    stats_.shadowCasters = int(f.casters.size());
    // RawFrameLoop reads this back to replay the same shadow pass.
    stats_.lightViewProj = lightVP;
    lit.lightViewProj = lightVP;
    lit.shadows = true;
    lit.shadowStrength = light->shadowStrength;
}

void Renderer::clearFor(const Camera& cam) {
    switch (cam.clearFlags) {
        // The sky is drawn after the opaque pass, so the background colour goes in first here as
        // well.
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            gpu_->clear(true, cam.backgroundColor, true);
            break;
        case CameraClearFlags::Depth:
            // Keeps the colour of earlier cameras and drops their depth, so this camera draws on
            // top of them.
            gpu_->clear(false, {}, true);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

// Light, ambient and fog for the lit passes.
void Renderer::setLighting(Frame& f) {
    const RenderSettingsData& st = *f.st;
    Light* light = f.light;
    detail::LitFrame& lit = f.lit;
    lit.viewProj = f.viewProj;
    lit.cameraPos = f.camPos;
    if (light) {
        lit.toLight = -glm::normalize(light->direction());
        lit.lightColor = Vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
    } else {
        // Without a light the colour is black, leaving just the ambient terms; the direction only
        // has to be a valid unit vector.
        lit.toLight = glm::normalize(Vec3(0.3f, 1, -0.4f));
        lit.lightColor = Vec3(0);
    }
    lit.ambientSky = Vec3(st.ambientSky.r, st.ambientSky.g, st.ambientSky.b);
    lit.ambientGround = Vec3(st.ambientGround.r, st.ambientGround.g, st.ambientGround.b);
    if (st.fog) {
        lit.fogMode = st.fogMode == FogMode::Linear ? 1 : st.fogMode == FogMode::Exponential ? 2 : 3;
        // Taken only when fog is on, as following the sky means evaluating its gradient.
        Color fc = effectiveFogColor();
        lit.fogColor = Vec3(fc.r, fc.g, fc.b);
        lit.fogParams = Vec3(st.fogStart, st.fogEnd, st.fogDensity);
    }
}

void Renderer::drawSky(Frame& f) {
    const RenderSettingsData& st = *f.st;
    const Material& m = st.skybox ? *st.skybox : defaultSky();
    detail::SkyFrame sky;
    // Lets the sky pass turn a position on the screen back into a direction in the world.
    sky.invViewProj = glm::inverse(f.viewProj);
    sky.cameraPos = f.camPos;
    sky.zenith = skyProp(m, "_ZenithColor");
    sky.horizon = skyProp(m, "_HorizonColor");
    sky.ground = skyProp(m, "_GroundColor");
    sky.contrast = skyFloat(m, "_ContrastValue");
    sky.exposure = skyFloat(m, "_Exposure");
    sky.sharpness = skyFloat(m, "_HorizonSharpness");
    gpu_->sky(sky);
}

void Renderer::drawParticles(Frame& f) {
    // Particles: blended ones first, then additive ones.
    size_t blendedEnd = 0;
    std::vector<ParticleSystem::Instance> tmp;
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& ref : particles_) {
            ParticleSystem* p = ref.get();
            // Pass 0 takes the systems that are not additive and pass 1 those that are, so one
            // array ends up in two unbroken runs.
            if (!p || !p->isActiveAndEnabled() || p->additive != (pass == 1)) continue;
            tmp.clear();
            p->collect(tmp);
            for (auto& i : tmp) f.particles.push_back({i.posSize, i.color, i.rotFlip});
        }
        if (pass == 0) blendedEnd = f.particles.size();
    }
    // The arguments are a start and a count: 30 blended and 12 additive particles are drawn as (0,
    // 30) and then (30, 12).
    gpu_->particles(f.particles, 0, blendedEnd, f.view, f.proj, false);
    gpu_->particles(f.particles, blendedEnd, f.particles.size() - blendedEnd, f.view, f.proj, true);
}

}  // namespace engine
