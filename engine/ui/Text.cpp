/*
 * Lays a string out in lines and emits a textured quad for each glyph that has an area, in screen
 * pixels. populate takes the rectangle on screen, settles the pixel size, breaks the text with
 * layout and places each line by the alignment. The finished quads are cached under a key of their
 * inputs and copied out again while the key matches. mainTexture returns the atlas of the font
 * populate used last, so it is null until populate has found one.
 */
#include "engine/ui/Text.h"

#include <cctype>
#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Text::reflect(Reflector<Text>& r) {
    r.base<Graphic>()
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("bold", &Text::bold)
        .field("upperCase", &Text::upperCase)
        .field("alignment", &Text::alignment)
        .field("lineSpacing", &Text::lineSpacing)
        .field("wrap", &Text::wrap)
        .field("bestFit", &Text::bestFit)
        .field("minSize", &Text::minSize);
}

std::string Text::displayedText() const {
    if (!upperCase) return text;
    std::string s = text;
    // Only ASCII bytes are changed, as the bytes of a multi-byte UTF-8 character must stay intact.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

Font* Text::fontFor(int pixelSize) const { return Font::get(bold, pixelSize); }

std::shared_ptr<Texture> Text::mainTexture() const { return lastFont_ ? lastFont_->atlas() : nullptr; }

std::vector<Text::Line> Text::layout(Font& f, float maxWidth) const {
    std::vector<Line> lines;
    std::u32string all = Font::decodeUtf8(displayedText());
    size_t start = 0;
    // The <= lets an empty string, or the end after a final newline, produce an empty line, so the
    // result has at least one line.
    while (start <= all.size()) {
        size_t nl = all.find(U'\n', start);
        std::u32string para = all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        if (!wrap || maxWidth <= 0 || f.measure(para) <= maxWidth) {
            lines.push_back({para, f.measure(para)});
        } else {
            // Greedy word wrap; a word longer than the line is split by characters.
            std::u32string cur;
            size_t i = 0;
            while (i < para.size()) {
                size_t sp = para.find(U' ', i);
                std::u32string word = para.substr(i, sp == std::u32string::npos ? std::u32string::npos : sp - i);
                std::u32string trial = cur.empty() ? word : cur + U' ' + word;
                if (f.measure(trial) <= maxWidth) cur = trial;
                else if (!cur.empty() && f.measure(word) <= maxWidth) {
                    lines.push_back({cur, f.measure(cur)});
                    cur = word;
                } else {
                    if (!cur.empty()) {
                        lines.push_back({cur, f.measure(cur)});
                        cur.clear();
                    }
                    for (char32_t ch : word) {
                        std::u32string t2 = cur + ch;
                        // The first character is taken even if it is too wide, so the split always
                        // advances. With room for four equal characters, "abcdefghij" gives "abcd"
                        // and "efgh"; "ij" stays in cur and the next word may join it.
                        if (!cur.empty() && f.measure(t2) > maxWidth) {
                            lines.push_back({cur, f.measure(cur)});
                            cur = std::u32string(1, ch);
                        } else cur = t2;
                    }
                }
                if (sp == std::u32string::npos) break;
                i = sp + 1;
            }
            lines.push_back({cur, f.measure(cur)});
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    return lines;
}

Vec2 Text::preferredSize() {
    float s = canvasScale();
    Font* f = fontFor(int(std::lround(float(fontSize) * s)));
    if (!f || s <= 0) return {0, 0};
    // Measured in pixels at the current scale, unwrapped (width 0) and without best fit, then
    // divided back to canvas units.
    auto lines = layout(*f, 0);
    float w = 0;
    for (auto& l : lines) w = std::max(w, l.width);
    return Vec2(w, float(lines.size()) * f->lineHeight() * lineSpacing) / s;
}

int Text::shownPixelSize() {
    float s = canvasScale();
    Vec4 r = rectTransform().screenRect();
    int px = std::max(1, int(std::lround(float(fontSize) * s)));
    if (!bestFit) return px;
    int minPx = std::max(1, int(std::lround(float(minSize) * s)));
    // Each step cuts at least one pixel: 48, 44, 40, 36. minPx is returned without a fit test, so
    // text can still overflow there.
    for (; px > minPx; px = std::max(minPx, int(float(px) * 0.92f))) {
        Font* f = fontFor(px);
        if (!f) break;
        auto lines = layout(*f, r.z);
        float h = float(lines.size()) * f->lineHeight() * lineSpacing;
        float w = 0;
        for (auto& l : lines) w = std::max(w, l.width);
        if (h <= r.w && w <= r.z) break;
    }
    return px;
}

// Holds what the quads are made from; a new field that affects them must be added here too, or
// populate keeps showing old quads.
Text::Cache::Key Text::cacheKey(const Vec4& rect) const {
    return {text, rect, canvasScale(), fontSize, minSize, int(alignment), lineSpacing, wrap, bold, upperCase, bestFit, color};
}

void Text::populate(std::vector<Quad>& out) {
    if (text.empty()) return;
    Vec4 r = rectTransform().screenRect();
    // The glyphs (and the best-fit size search) only when something they depend on changed.
    Cache::Key key = cacheKey(r);
    if (cache_.valid && cache_.key == key) {
        // The cached UVs belong to this font's atlas, which mainTexture must return.
        lastFont_ = cache_.font;
        out.insert(out.end(), cache_.quads.begin(), cache_.quads.end());
        return;
    }
    if (UiSystem* ui = engine().findService<UiSystem>()) ui->countTextLayout();
    int px = shownPixelSize();
    Font* f = fontFor(px);
    lastFont_ = f;
    if (!f) return;
    // out may already hold quads; only those from here on are cached.
    size_t first = out.size();
    auto lines = layout(*f, r.z);
    float lh = f->lineHeight() * lineSpacing;
    // The last line adds no spacing: three lines with lh 20, ascent 15 and descent 5 take 2 * 20 +
    // 20 = 60. layout gives at least one line, so size() - 1 can't wrap round.
    float blockH = float(lines.size() - 1) * lh + f->ascent() + f->descent();
    int a = int(alignment);
    // TextAnchor runs in rows of three: MiddleRight is 5, giving col 2 and row 1.
    int col = a % 3, row = a / 3;  // row 0 upper, 1 middle, 2 lower
    float top;
    if (row == 0) top = r.y + r.w;
    else if (row == 1) top = r.y + (r.w + blockH) * 0.5f;
    else top = r.y + blockH;
    float baseline = std::round(top - f->ascent());
    for (const Line& l : lines) {
        float x;
        if (col == 0) x = r.x;
        else if (col == 1) x = r.x + (r.z - l.width) * 0.5f;
        else x = r.x + r.z - l.width;
        x = std::round(x);
        for (size_t i = 0; i < l.s.size(); ++i) {
            const Glyph& g = f->glyph(l.s[i]);
            // Glyphs without area get no quad but still advance x.
            if (g.p1.x > g.p0.x && g.p1.y > g.p0.y) {
                Quad q;
                Vec2 p0 = Vec2(x, baseline) + g.p0, p1 = Vec2(x, baseline) + g.p1;
                q.p[0] = p0;
                q.p[1] = {p1.x, p0.y};
                q.p[2] = p1;
                q.p[3] = {p0.x, p1.y};
                q.uv[0] = g.uv0;
                q.uv[1] = {g.uv1.x, g.uv0.y};
                q.uv[2] = g.uv1;
                q.uv[3] = {g.uv0.x, g.uv1.y};
                q.c = color;
                out.push_back(q);
            }
            x += g.advance;
            if (i + 1 < l.s.size()) x += f->kerning(l.s[i], l.s[i + 1]);
        }
        // Rounded so that every baseline stays on a whole pixel.
        baseline -= std::round(lh);
    }
    cache_.key = std::move(key);
    cache_.font = f;
    cache_.valid = true;
    cache_.quads.assign(out.begin() + long(first), out.end());
}

}  // namespace engine
