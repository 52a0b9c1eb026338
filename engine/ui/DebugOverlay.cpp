/*
 * Collects frame timing and renderer statistics and draws them as a text panel on the renderer's
 * 2D overlay. One hook at the start of the frame handles the F3 key and smooths the frame time,
 * even while the panel is hidden; a second in the Render phase queues the quads. Extra lines live
 * in a process-wide list and their callbacks run each time the lines are built.
 */
#include "engine/ui/DebugOverlay.h"

#include <fmt/format.h>

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"

namespace engine {

namespace {
std::vector<std::pair<std::string, std::function<std::string()>>>& extraLines() {
    static std::vector<std::pair<std::string, std::function<std::string()>>> l;
    return l;
}
constexpr int kLayer = 1000;  // above every canvas
}  // namespace

DebugOverlay::DebugOverlay(Engine& e) : engine_(e) {
    frameHook_ = e.addHook(Phase::FrameBegin, [this] { frame(); }, 60);
    // The quads have to be queued before the renderer draws its overlays, because it clears them
    // afterwards.
    renderHook_ = e.addHook(Phase::Render, [this] { draw(); }, -5);
}

DebugOverlay::~DebugOverlay() {
    // Both hooks capture this object, so they must not outlive it.
    engine_.removeHook(frameHook_);
    engine_.removeHook(renderHook_);
}

void DebugOverlay::addLine(const std::string& label, std::function<std::string()> value) {
    for (auto& [l, f] : extraLines())
        if (l == label) {
            // A label that is already listed keeps its place and only gets the new callback, so
            // adding it twice does not show it twice.
            f = std::move(value);
            return;
        }
    extraLines().emplace_back(label, std::move(value));
}

void DebugOverlay::frame() {
    if (Input::GetKeyDown(KeyCode::F3)) visible_ = !visible_;
    double ms = double(engine_.unscaledDeltaTime()) * 1000.0;
    // Each frame closes a tenth of the gap: from 16.7, a 26.7 ms frame moves the average to 17.7.
    // Frames with no elapsed time are left out.
    if (ms > 0) smoothMs_ += (ms - smoothMs_) * 0.1;
}

std::vector<std::string> DebugOverlay::lines() const {
    std::vector<std::string> out;
    out.push_back(fmt::format("fps {:.0f}  frame {:.1f} ms", smoothMs_ > 0 ? 1000.0 / smoothMs_ : 0.0, smoothMs_));
    if (Renderer* r = const_cast<Engine&>(engine_).findService<Renderer>()) {
        const RenderStats& s = r->stats();
        out.push_back(fmt::format("draw calls {}  triangles {}", s.drawCalls, s.triangles));
        out.push_back(fmt::format("meshes {}  shadow casters {}  render {:.1f} ms", s.instances, s.shadowCasters, s.cpuMs));
    }
    for (auto& [label, f] : extraLines()) out.push_back(label + " " + (f ? f() : std::string()));
    return out;
}

void DebugOverlay::draw() {
    if (!visible_) return;
    Renderer& r = engine_.service<Renderer>();
    int h = r.targetHeight();
    if (h <= 0) return;
    // Text is a sixtieth of the target height but at least 12 pixels: 18 at 1080, 12 at 600.
    int px = std::max(12, h / 60);
    Font* f = Font::get(true, px);
    if (!f) return;
    auto text = lines();
    DrawList2D& list = r.overlay(kLayer);
    // Whole-pixel line steps and baselines keep the rows evenly spaced and the glyphs sharp.
    float lh = std::round(f->lineHeight());
    float width = 0;
    for (auto& l : text) width = std::max(width, f->measure(Font::decodeUtf8(l)));
    float pad = float(px) * 0.5f;
    // The y axis points up, so the first line sits near the target height and later baselines are
    // lower.
    float top = float(h) - pad;
    list.setTexture(nullptr);
    // The background goes in before the text so that the glyphs are drawn over it.
    list.addQuad(Vec2(pad * 0.5f, top - lh * float(text.size()) - pad), Vec2(pad * 1.5f + width + pad, top + pad * 0.5f),
                 Vec2(0), Vec2(1), Color(0, 0, 0, 0.6f));
    list.setTexture(f->atlas());
    float baseline = std::round(top - f->ascent());
    for (auto& l : text) {
        float x = pad;
        for (char32_t c : Font::decodeUtf8(l)) {
            const Glyph& g = f->glyph(c);
            // Glyphs without an area, such as the space, add no quad and only move the pen.
            if (g.p1.x > g.p0.x) list.addQuad(Vec2(x, baseline) + g.p0, Vec2(x, baseline) + g.p1, g.uv0, g.uv1, Color(0.9f, 1, 0.6f, 1));
            x += g.advance;
        }
        baseline -= lh;
    }
}

}  // namespace engine
