/*
 * Draws the current content errors as a dark red band along the top of the window. A render hook
 * calls draw(), which fetches the text from lines(), breaks it into rows with wrap() and keeps
 * those rows between frames. It then adds one quad for the band and one for each glyph that has
 * width. The hook captures this object, so the destructor has to remove it.
 */
#include "engine/ui/ContentErrorOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ContentReload.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"

namespace engine {

namespace {
constexpr int kLayer = 1001;      // above every canvas and the debug panel
constexpr size_t kMaxLines = 24;  // a file broken everywhere still leaves the game in sight
}  // namespace

ContentErrorOverlay::ContentErrorOverlay(Engine& e) : engine_(e) {
    renderHook_ = e.addHook(
        Phase::Render, [this] { draw(); }, -4);
}

ContentErrorOverlay::~ContentErrorOverlay() { engine_.removeHook(renderHook_); }

std::vector<std::string> ContentErrorOverlay::lines() const {
    auto* reload = const_cast<Engine&>(engine_).findService<ContentReload>();
    if (!reload || !reload->hasErrors()) return {};
    std::vector<std::string> out{"Content errors (the game runs on as it was; save the file again to retry):"};
    // Files named from the content folder: the full path would take a line of its own.
    std::string prefix = engine_.contentDir() + "/";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    for (auto& l : reload->errorLines()) out.push_back(l.rfind(prefix, 0) == 0 ? l.substr(prefix.size()) : l);
    return out;
}

// Takes one row off the front per pass. At one unit per character and width 8, "ab cd/efgh" fits 8
// characters, the last break among them is the slash, and the rows are "ab cd/" and "efgh".
std::vector<std::string> ContentErrorOverlay::wrap(const std::string& line, float width,
                                                   const std::function<float(const std::string&)>& measure) {
    std::vector<std::string> out;
    std::string rest = line;
    // Each pass removes at least one byte because fit starts at 1, so the loop ends even for a
    // width of zero or less.
    while (!rest.empty() && measure(rest) > width) {
        // The longest head that fits, cut after a space or a slash if there is one.
        size_t fit = 1;
        while (fit < rest.size() && measure(rest.substr(0, fit + 1)) <= width) ++fit;
        size_t cut = rest.find_last_of(" /", fit - 1);
        // A break at index 0 would give a row of just that character, so it counts as no break.
        if (cut == std::string::npos || cut == 0) cut = fit;
        else ++cut;
        out.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        // When the cut falls right before a space, that space would push the next row in: "abcd
        // ef" at width 4 gives "abcd" and "ef".
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    // An empty line still yields one empty row.
    if (!rest.empty() || out.empty()) out.push_back(rest);
    return out;
}

void ContentErrorOverlay::draw() {
    auto text = lines();
    if (text.empty()) return;
    Renderer& r = engine_.service<Renderer>();
    int w = r.targetWidth(), h = r.targetHeight();
    if (w <= 0 || h <= 0) return;
    // The text follows the tighter side: 1920 x 1080 gives min(53, 21), so 21 pixels, and never
    // below 12.
    int px = std::max(12, std::min(w / 36, h / 50));
    Font* f = Font::get(false, px);
    if (!f) return;
    float pad = float(px) * 0.6f;
    auto measure = [f](const std::string& s) { return f->measure(Font::decodeUtf8(s)); };
    if (text != shownText_ || w != shownWidth_) {  // wrapped again only when the errors or the window change
        shownText_ = text;
        shownWidth_ = w;
        rows_.clear();
        const std::string indent = "    ";  // a wrapped error's further rows
        for (size_t i = 0; i < text.size() && rows_.size() < kMaxLines; ++i) {
            // Later pieces carry the indent, so its width is taken off for all of them.
            auto pieces = wrap(text[i], float(w) - 2 * pad - measure(indent), measure);
            for (size_t k = 0; k < pieces.size(); ++k) rows_.emplace_back(k ? indent + pieces[k] : pieces[k], i == 0);
        }
        // The loop checks the limit only between errors, and one long error can add several rows
        // past it.
        if (rows_.size() > kMaxLines) rows_.resize(kMaxLines);
    }
    const auto& rows = rows_;
    float lh = std::round(f->lineHeight());
    // Here y grows upward, so the top edge is at h and each row subtracts a line height.
    float top = float(h);
    DrawList2D& list = r.overlay(kLayer);
    list.setTexture(nullptr);
    list.addQuad(Vec2(0, top - lh * float(rows.size()) - 2 * pad), Vec2(float(w), top), Vec2(0), Vec2(1),
                 Color(0.35f, 0.02f, 0.02f, 0.85f));
    list.setTexture(f->atlas());
    float baseline = std::round(top - pad - f->ascent());
    for (auto& [row, heading] : rows) {
        Color c = heading ? Color(1, 0.85f, 0.3f, 1) : Color(1, 1, 1, 1);
        float x = pad;
        for (char32_t ch : Font::decodeUtf8(row)) {
            const Glyph& g = f->glyph(ch);
            // A glyph without width draws nothing but still moves the pen.
            if (g.p1.x > g.p0.x) list.addQuad(Vec2(x, baseline) + g.p0, Vec2(x, baseline) + g.p1, g.uv0, g.uv1, c);
            x += g.advance;
        }
        baseline -= lh;
    }
}

}  // namespace engine
