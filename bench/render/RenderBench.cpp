// Offscreen 540x960 frames of 20 ragdoll-like characters (13 capsules and
// spheres each, own material copies with spots), a floor and props, with
// shadows, sky, fog and a UI on top. Our frame (Engine::Step with the
// Render phase) is timed against a raw loop in the same run that issues the
// same GL work through the same programs with everything precomputed:
// one instance upload, the shadow pass, the colour pass, the sky and a
// prebuilt UI vertex list. Frames end with glFinish.
//
// Before it: our 20-character frame with 4x multisampling and without, and
// as shipped: adaptive quality on, as on a screen, left to settle for 3 s
// before its frames are timed (the level it picked is printed).
// Then each of the renderer's cost choices on and off in the 20-character
// frame (alternating blocks of ten frames).
// Last line: render/raw <ratio> fps <our fps> draw-calls <per frame>
// shipped-fps <fps as shipped>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>

#include "engine/app/Window.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RawFrameLoop.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/Modules.h"

using namespace engine;
using SteadyTime = std::chrono::steady_clock;

namespace {

constexpr int kW = 540, kH = 960;

// Sways a limb about its rest pose, as a ragdoll settling would.
class Sway : public Component {
public:
    float phase = 0;
    Quat rest{1, 0, 0, 0};
    static void reflect(Reflector<Sway>&) {}
    void Start() override { rest = transform().localRotation(); }
    void Update() override {
        float t = float(Time::time()) * 2.f + phase;
        transform().setLocalRotation(rest * Mathf::Euler({std::sin(t) * 15.f, 0, std::cos(t * 0.7f) * 10.f}));
    }
};

MeshRenderer* part(Engine& e, Transform* parent, const char* mesh, Vec3 pos, Vec3 scale, const std::shared_ptr<Material>& m,
                   float phase) {
    SceneObject* o = e.CreateObject(mesh, parent);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = Assets::get<Mesh>(mesh);
    r->setSharedMaterial(m);
    o->AddComponent<Sway>()->phase = phase;
    return r;
}

void character(Engine& e, Vec3 at, int i) {
    SceneObject* root = e.CreateObject("Character");
    root->transform().setPosition(at);
    root->transform().setEulerAngles({0, float(i * 37 % 360), 0});
    auto body = std::make_shared<Material>("Character");
    Color cols[] = {{0.95f, 0.3f, 0.3f}, {0.25f, 0.55f, 0.95f}, {0.3f, 0.8f, 0.4f}, {0.95f, 0.8f, 0.2f}, {0.7f, 0.4f, 0.9f}};
    body->setColor(cols[i % 5]);
    body->SetVector("_NoiseTilling", Vec4(7 + float(i % 3), 8, 0, 0));
    body->SetColor("_ASEOutlineColor", Color(1, 1, 1, 0.6f));
    auto skin = std::make_shared<Material>("Lit");
    skin->setColor(Color(1, 0.82f, 0.68f));
    Transform* t = &root->transform();
    float ph = float(i);
    part(e, t, "Capsule", {0, 1.15f, 0}, {0.42f, 0.32f, 0.3f}, body, ph);           // torso
    part(e, t, "Capsule", {0, 0.8f, 0}, {0.36f, 0.14f, 0.26f}, body, ph + 0.3f);    // pelvis
    part(e, t, "Sphere", {0, 1.72f, 0}, {0.36f, 0.36f, 0.36f}, skin, ph + 0.5f);    // head
    part(e, t, "Sphere", {-0.07f, 1.76f, 0.16f}, {0.07f, 0.07f, 0.03f}, skin, ph);  // eyes
    part(e, t, "Sphere", {0.07f, 1.76f, 0.16f}, {0.07f, 0.07f, 0.03f}, skin, ph);
    for (float side : {-1.f, 1.f}) {
        part(e, t, "Capsule", {side * 0.3f, 1.2f, 0}, {0.12f, 0.17f, 0.12f}, body, ph + side);   // upper arm
        part(e, t, "Capsule", {side * 0.32f, 0.88f, 0}, {0.1f, 0.16f, 0.1f}, skin, ph + side);   // lower arm
        part(e, t, "Capsule", {side * 0.11f, 0.55f, 0}, {0.15f, 0.2f, 0.15f}, body, ph - side);  // thigh
        part(e, t, "Capsule", {side * 0.11f, 0.18f, 0}, {0.13f, 0.19f, 0.13f}, body, ph - side); // shin
    }
}

RectTransform* uiRect(Engine& e, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    SceneObject* o = e.CreateObject("UI", parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
}

void buildScene(Engine& e, int characters) {
    SceneObject* cam = e.CreateObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 3.2f, -7});
    cam->transform().setEulerAngles({16, 0, 0});
    cam->AddComponent<Camera>();
    SceneObject* light = e.CreateObject("Light");
    light->transform().setEulerAngles({50, -30, 0});
    light->AddComponent<Light>();
    auto floor = std::make_shared<Material>("Lit");
    floor->setColor(Color(0.9f, 0.75f, 0.5f));
    SceneObject* f = e.CreateObject("Floor");
    f->transform().setLocalScale({6, 1, 6});
    auto* fr = f->AddComponent<MeshRenderer>();
    fr->mesh = Assets::get<Mesh>("Plane");
    fr->setSharedMaterial(floor);
    fr->castShadows = false;
    auto crate = std::make_shared<Material>("Lit");
    crate->setColor(Color(0.75f, 0.5f, 0.3f));
    for (int i = 0; i < 6; ++i) {
        SceneObject* c = e.CreateObject("Crate");
        c->transform().setPosition({float(i % 3) * 3 - 3, 0.5f, 9 + float(i / 3) * 2});
        auto* r = c->AddComponent<MeshRenderer>();
        r->mesh = Assets::get<Mesh>("Box");
        r->setSharedMaterial(crate);
    }
    for (int i = 0; i < characters; ++i) character(e, {float(i % 5) * 1.4f - 2.8f, 0, 2 + float(i / 5) * 2.2f}, i);
    RenderSettings::setFog(true);
    RenderSettings::setFogDistances(12, 60);

    SceneObject* cv = e.CreateObject("Canvas");
    cv->AddComponent<Canvas>();
    auto* level = uiRect(e, &cv->transform(), {0.5f, 1}, {0, -150}, {900, 160});
    auto* lt = level->gameObject().AddComponent<Text>();
    lt->text = "Level: 27";
    lt->fontSize = 100;
    lt->bold = true;
    level->gameObject().AddComponent<Outline>();
    for (int i = 0; i < 3; ++i) {
        auto* b = uiRect(e, &cv->transform(), {0.5f, 0}, {float(i - 1) * 330, 200}, {300, 150});
        auto* img = b->gameObject().AddComponent<Image>();
        img->sprite = Assets::get<Sprite>("Pill");
        img->type = ImageType::Sliced;
        img->color = Color(0.2f, 0.75f, 0.35f);
        b->gameObject().AddComponent<Button>();
        auto* l = uiRect(e, &b->transform(), {0.5f, 0.5f}, {0, 0}, {280, 130});
        auto* t = l->gameObject().AddComponent<Text>();
        t->text = i == 0 ? "Skip" : i == 1 ? "Play" : "Shop";
        t->bold = true;
        t->fontSize = 60;
        l->gameObject().AddComponent<Shadow>();
    }
    auto* bar = uiRect(e, &cv->transform(), {0.5f, 1}, {0, -330}, {700, 50});
    bar->gameObject().AddComponent<Image>()->color = Color(0, 0, 0, 0.35f);
    auto* fill = uiRect(e, &bar->transform(), {0, 0}, {0, 0}, {0, 0});
    fill->stretch();
    fill->gameObject().AddComponent<Image>()->color = Color(1, 0.8f, 0.2f);
    auto* s = bar->gameObject().AddComponent<Slider>();
    s->fillRect = fill;
    s->setMaxValue(10);
    s->setValue(6);
}

double timeFrames(int n, const std::function<void()>& frame) {
    auto t0 = SteadyTime::now();
    for (int i = 0; i < n; ++i) {
        frame();
        glFinish();
    }
    return std::chrono::duration<double, std::milli>(SteadyTime::now() - t0).count() / n;
}

struct Result {
    double ours = 0, raw = 0;
    int drawCalls = 0, raws = 0;
    QualityLevel quality;
    // Our frame with one renderer choice on and off, side by side.
    struct Choice {
        const char* what;
        double on = 0, off = 0;
    };
    std::vector<Choice> choices;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// samples: our frames' multisampling (the raw loop never multisamples, so
// the ratio runs keep it off and one more run prices it).
// adaptive: as shipped (quality chosen by the renderer, 4x at most), our frames only.
// compareChoices: also each renderer choice on and off (the last section).
Result run(int characters, int frames, int samples = 0, bool adaptive = false, bool compareChoices = false) {
    EngineConfig cfg;
    Engine e(cfg);
    Screen::set(kW, kH);
    AppOptions o;
    o.headless = true;
    std::string err;
    auto window = Window::open(e, o, err);
    if (!window) {
        std::fprintf(stderr, "bench render: %s\n", err.c_str());
        std::exit(1);
    }
    e.setRenderEnabled(true);
    e.service<Renderer>().setMultisample(adaptive ? 4 : samples);
    buildScene(e, characters);
    for (int i = 0; i < 30; ++i) e.Step();  // warm every program and upload every mesh
    Renderer& r = e.service<Renderer>();
    Result res;
    auto ourFrame = [&] { e.Step(); };
    timeFrames(10, ourFrame);
    res.drawCalls = r.stats().drawCalls;
    if (adaptive) {
        r.setAdaptiveQuality(true);
        for (auto t0 = SteadyTime::now(); SteadyTime::now() - t0 < std::chrono::seconds(3);) timeFrames(1, ourFrame);
        std::vector<double> blocks;
        for (int done = 0; done < frames; done += 10) blocks.push_back(timeFrames(10, ourFrame));
        res.ours = median(blocks);
        res.quality = r.quality();
        if (const char* shot = std::getenv("KB_BENCH_SHOT_SHIPPED")) {
            auto px = r.readPixels();
            Texture::writePng(shot, kW, kH, px.data());
        }
        return res;
    }

    // The raw loop: the same meshes, programs and passes, with the per-frame
    // data built once. The UI vertices are captured from one of our frames.
    RawFrameLoop raw(e);
    if (!raw.init(kW, kH, err)) {
        std::fprintf(stderr, "bench render: %s\n", err.c_str());
        std::exit(1);
    }
    auto rawFrame = [&] { raw.frame(); };
    for (int i = 0; i < 30; ++i) rawFrame();
    res.raws = raw.drawCalls();
    if (const char* shot = std::getenv("KB_BENCH_SHOT")) {
        e.Step();
        auto px = r.readPixels();
        Texture::writePng(shot, kW, kH, px.data());
    }
    if (std::getenv("KB_BENCH_PASSES")) {
        auto t = [&](const char* what, const std::function<void()>& f) {
            glFinish();
            auto a = SteadyTime::now();
            for (int i = 0; i < 20; ++i) { f(); glFinish(); }
            std::printf("  %s %.2f ms\n", what, std::chrono::duration<double, std::milli>(SteadyTime::now() - a).count() / 20);
        };
        for (auto p : RawFrameLoop::passes()) t(std::string(p).c_str(), [&] { raw.pass(p); });
    }
    // Alternating blocks of ten frames, so a busy machine slows both sides
    // alike; each side's figure is the median of its blocks.
    std::vector<double> ours, raws;
    for (int done = 0; done < frames; done += 10) {
        ours.push_back(timeFrames(10, ourFrame));
        raws.push_back(timeFrames(10, rawFrame));
    }
    res.ours = median(ours);
    res.raw = median(raws);
    if (compareChoices) {
        struct Knob {
            const char* what;
            std::function<void(bool)> set;
        };
        const Knob knobs[] = {
            {"programs of only the features a draw uses", [&](bool on) { r.setSpecialisedPrograms(on); }},
        };
        for (const Knob& k : knobs) {
            std::vector<double> on, off;
            for (int done = 0; done < frames; done += 10) {
                k.set(false);
                off.push_back(timeFrames(10, ourFrame));
                k.set(true);
                on.push_back(timeFrames(10, ourFrame));
            }
            res.choices.push_back({k.what, median(on), median(off)});
        }
    }
    return res;
}

}  // namespace

int main(int argc, char** argv) {
    testing_support::registerModules();  // what the program links, as the game's main does
    int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    unsigned cores = std::thread::hardware_concurrency();
    Result ten = run(10, frames / 3);
    Result twenty = run(20, frames, 0, false, true);
    Result msaa = run(20, frames, 4);
    Result shipped = run(20, frames, 0, true);
    // Other work on the machine slows both sides alike; the ratio holds, the frame rate does not.
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    std::printf("cores %u, load average %.1f, %dx%d, %d frames\n", cores, load, kW, kH, frames);
    std::printf("10 characters: ours %.2f ms, raw %.2f ms, draw calls %d (raw %d)\n", ten.ours, ten.raw, ten.drawCalls, ten.raws);
    std::printf("20 characters: ours %.2f ms, raw %.2f ms, draw calls %d (raw %d)\n", twenty.ours, twenty.raw, twenty.drawCalls,
                twenty.raws);
    std::printf("multisampling (20 characters): 4x %.1f fps (%.2f ms), off %.1f fps (%.2f ms)\n", 1000.0 / msaa.ours, msaa.ours,
                1000.0 / twenty.ours, twenty.ours);
    std::printf("as shipped (20 characters): %.1f fps (%.2f ms) at %dx multisampling, shadow map %d, resolution %.2f\n",
                1000.0 / shipped.ours, shipped.ours, shipped.quality.samples, shipped.quality.shadowMapSize,
                shipped.quality.resolutionScale);
    for (const Result::Choice& c : twenty.choices)
        std::printf("%s: on %.2f ms, off %.2f ms (%+.1f %%)\n", c.what, c.on, c.off, (c.on / c.off - 1) * 100);
    std::printf("render/raw %.3f fps %.1f draw-calls %d shipped-fps %.1f\n", twenty.ours / twenty.raw, 1000.0 / twenty.ours,
                twenty.drawCalls, 1000.0 / shipped.ours);
    return 0;
}
