#pragma once
// DejaVu Sans (regular and bold) baked by stb_truetype into coverage
// atlases, one per pixel size, so text stays crisp at the canvas scale.
// Covers ASCII and Latin-1; other characters show as '?'.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

struct Glyph {
    Vec2 p0, p1;    // quad relative to the pen on the baseline, pixels, y up
    Vec2 uv0, uv1;  // uv0 at p0
    float advance = 0;
};

class Font {
public:
    // The font of a style at a pixel size (cached); null when the font file
    // cannot be read (logged once).
    static Font* get(bool bold, int pixelSize);
    static bool available();

    int pixelSize() const { return size_; }
    float ascent() const { return ascent_; }    // pixels above the baseline
    float descent() const { return descent_; }  // pixels below (positive)
    float lineHeight() const { return ascent_ + descent_ + lineGap_; }
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    const Glyph& glyph(uint32_t codepoint) const;
    float kerning(uint32_t a, uint32_t b) const;
    float measure(std::u32string_view s) const;

    static std::u32string decodeUtf8(std::string_view s);

    struct Data;  // font file bytes and stb state

private:
    Font() = default;
    bool build(const Data& d, int pixelSize);
    int size_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0, scale_ = 0;
    const Data* data_ = nullptr;
    std::shared_ptr<Texture> atlas_;
    std::vector<Glyph> glyphs_;  // ASCII 32..126 then Latin-1 160..255
    Glyph missing_;
};

}  // namespace engine
