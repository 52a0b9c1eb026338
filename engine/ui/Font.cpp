/*
 * Rasterises DejaVu Sans into single-channel glyph atlases with stb_truetype, and decodes and
 * measures text for drawing. Font::get() reads the file of a weight once, then builds and caches
 * one Font per weight and pixel size. Callers decode UTF-8 into code points and look up a glyph
 * for each; those outside the two packed ranges show as a question mark. Fonts point into the
 * static file data, which must stay unchanged while they are in use.
 */
#include "engine/ui/Font.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

// The stbtt_fontinfo keeps a pointer into bytes, so bytes must not be changed or moved once the
// font is initialised.
struct Font::Data {
    std::string bytes;
    stbtt_fontinfo info{};
    bool ok = false;
};

namespace {
const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

const Font::Data* fontData(bool bold) {
    static Font::Data data[2];
    static bool tried[2] = {false, false};
    int i = bold ? 1 : 0;
    if (!tried[i]) {
        // Set before reading, so a missing or bad file is logged once and not opened again on
        // later calls.
        tried[i] = true;
        std::string path = std::string(kFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
        std::ifstream f(path, std::ios::binary);
        if (!f) {
            Log::errorf("font {}: cannot read it (install fonts-dejavu-core); text will not show", path);
        } else {
            std::stringstream ss;
            ss << f.rdbuf();
            data[i].bytes = ss.str();
            const auto* b = reinterpret_cast<const unsigned char*>(data[i].bytes.data());
            data[i].ok = stbtt_InitFont(&data[i].info, b, stbtt_GetFontOffsetForIndex(b, 0)) != 0;
            if (!data[i].ok) Log::errorf("font {}: not a TrueType font", path);
        }
    }
    return data[i].ok ? &data[i] : nullptr;
}

// The ranges are 32 to 126 and 160 to 255; the control codes between them are left out.
constexpr int kAsciiFirst = 32, kAsciiCount = 95, kLatinFirst = 160, kLatinCount = 96;
}  // namespace

bool Font::available() { return fontData(false) != nullptr; }

Font* Font::get(bool bold, int pixelSize) {
    // Clamped before the lookup, so sizes 2 and 4 share one cache entry.
    pixelSize = std::clamp(pixelSize, 4, 400);
    static std::map<std::pair<bool, int>, std::unique_ptr<Font>> cache;
    auto key = std::make_pair(bold, pixelSize);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    const Data* d = fontData(bold);
    if (!d) return nullptr;
    std::unique_ptr<Font> f(new Font());
    // A failed build is not cached, so the next call for this size tries again.
    if (!f->build(*d, pixelSize)) return nullptr;
    return (cache[key] = std::move(f)).get();
}

bool Font::build(const Data& d, int pixelSize) {
    data_ = &d;
    size_ = pixelSize;
    // Converts font units to pixels so that ascent plus descent equals pixelSize.
    scale_ = stbtt_ScaleForPixelHeight(&d.info, float(pixelSize));
    int a, de, g;
    stbtt_GetFontVMetrics(&d.info, &a, &de, &g);
    ascent_ = float(a) * scale_;
    // stb reports the descent as a negative number below the baseline; it is stored as a positive
    // distance.
    descent_ = float(-de) * scale_;
    lineGap_ = float(g) * scale_;
    std::vector<stbtt_packedchar> chars(kAsciiCount + kLatinCount);
    const auto* bytes = reinterpret_cast<const unsigned char*>(d.bytes.data());
    // Tries square atlases of 128, 256 and so on up to 4096 until every glyph fits. Each try
    // starts with a fresh, zeroed buffer.
    for (int side = 128;; side *= 2) {
        if (side > 4096) return false;
        std::vector<unsigned char> px(size_t(side) * size_t(side));
        stbtt_pack_context pc;
        // The 0 means tightly packed rows, as Texture stores them. The 2 leaves empty pixels
        // between glyphs so that linear filtering does not pick up a neighbour.
        if (!stbtt_PackBegin(&pc, px.data(), side, side, 0, 2, nullptr)) return false;
        stbtt_PackSetOversampling(&pc, 1, 1);
        stbtt_pack_range ranges[2] = {};
        ranges[0].font_size = float(pixelSize);
        ranges[0].first_unicode_codepoint_in_range = kAsciiFirst;
        ranges[0].num_chars = kAsciiCount;
        ranges[0].chardata_for_range = chars.data();
        ranges[1].font_size = float(pixelSize);
        ranges[1].first_unicode_codepoint_in_range = kLatinFirst;
        ranges[1].num_chars = kLatinCount;
        // The Latin block is written straight after the ASCII block, the layout glyph() relies on.
        ranges[1].chardata_for_range = chars.data() + kAsciiCount;
        int ok = stbtt_PackFontRanges(&pc, bytes, 0, ranges, 2);
        stbtt_PackEnd(&pc);
        if (!ok) continue;
        atlas_ = std::make_shared<Texture>(side, side, TextureFormat::R8);
        atlas_->pixels = std::move(px);
        atlas_->name = "font atlas";
        glyphs_.resize(chars.size());
        for (size_t i = 0; i < chars.size(); ++i) {
            const stbtt_packedchar& c = chars[i];
            Glyph& gl = glyphs_[i];
            // stb: y down from the baseline; ours: y up.
            gl.p0 = {c.xoff, -c.yoff2};
            // With yoff -12 and yoff2 3, the quad runs from y = -3 below the baseline to y = 12
            // above it.
            gl.p1 = {c.xoff2, -c.yoff};
            // The atlas holds glyph tops in lower rows, so the bottom corner takes the larger v.
            // In a 128 atlas, a glyph in rows 10 to 20 gets v 0.156 at its bottom and 0.078 at its
            // top.
            gl.uv0 = {float(c.x0) / float(side), float(c.y1) / float(side)};
            gl.uv1 = {float(c.x1) / float(side), float(c.y0) / float(side)};
            gl.advance = c.xadvance;
        }
        missing_ = glyphs_['?' - kAsciiFirst];
        return true;
    }
}

const Glyph& Font::glyph(uint32_t cp) const {
    if (cp >= uint32_t(kAsciiFirst) && cp < uint32_t(kAsciiFirst + kAsciiCount)) return glyphs_[cp - kAsciiFirst];
    // Code point 233 (é) gives index 95 + 233 - 160 = 168. Anything outside both ranges, line
    // breaks included, falls through to the question mark.
    if (cp >= uint32_t(kLatinFirst) && cp < uint32_t(kLatinFirst + kLatinCount)) return glyphs_[kAsciiCount + cp - kLatinFirst];
    return missing_;
}

float Font::kerning(uint32_t a, uint32_t b) const {
    // Read from the font file, as the atlas holds no kerning; the result is in font units until
    // scaled.
    return float(stbtt_GetCodepointKernAdvance(&data_->info, int(a), int(b))) * scale_;
}

float Font::measure(std::u32string_view s) const {
    float w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        w += glyph(s[i]).advance;
        // Kerning belongs to a pair, so nothing is added after the last character. An empty string
        // measures 0.
        if (i + 1 < s.size()) w += kerning(s[i], s[i + 1]);
    }
    return w;
}

std::u32string Font::decodeUtf8(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int n;
        // The high bits of the lead byte give the sequence length, and the mask keeps its payload
        // bits.
        if (c < 0x80) cp = c, n = 1;
        else if ((c >> 5) == 6) cp = c & 0x1f, n = 2;
        else if ((c >> 4) == 14) cp = c & 0x0f, n = 3;
        else if ((c >> 3) == 30) cp = c & 0x07, n = 4;
        else {
            // A byte that cannot start a sequence becomes one question mark, and decoding resumes
            // at the next byte.
            out.push_back(U'?');
            ++i;
            continue;
        }
        // A sequence cut off by the end of the string becomes a single question mark and ends the
        // decoding, so the loop below stays inside the string.
        if (i + size_t(n) > s.size()) {
            out.push_back(U'?');
            break;
        }
        // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233 (é).
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3f);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

}  // namespace engine
