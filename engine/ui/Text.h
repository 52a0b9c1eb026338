#pragma once
// A text label in DejaVu Sans: size in canvas units, colour, alignment in
// its rectangle, bold, upper-case display, word wrap and best fit.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Font;

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 48;
    bool bold = false;
    bool upperCase = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    float lineSpacing = 1;
    bool wrap = true;
    bool bestFit = false;  // shrink (down to minSize) until the text fits
    int minSize = 10;

    static void reflect(Reflector<Text>& r);

    void setText(const std::string& t) { text = t; }
    // The string as shown (upper-cased when asked).
    std::string displayedText() const;
    // Width and height the text needs at its size, in canvas units.
    Vec2 preferredSize();
    // Pixel size used on screen now (after best fit).
    int shownPixelSize();

    void populate(std::vector<Quad>& out) override;
    std::shared_ptr<Texture> mainTexture() const override;

private:
    struct Line {
        std::u32string s;
        float width;
    };
    std::vector<Line> layout(Font& f, float maxWidth) const;
    Font* fontFor(int pixelSize) const;
    Font* lastFont_ = nullptr;
    // Glyph quads of the last layout, reused while nothing they depend on changed.
    struct Cache {
        struct Key {
            std::string text;
            Vec4 rect{0};
            float scale = 0;
            int fontSize = 0, minSize = 0, alignment = 0;
            float lineSpacing = 0;
            bool wrap = false, bold = false, upperCase = false, bestFit = false;
            Color color;
            bool operator==(const Key&) const = default;
        } key;
        Font* font = nullptr;
        bool valid = false;
        std::vector<Quad> quads;
    } cache_;
    Cache::Key cacheKey(const Vec4& rect) const;
};

}  // namespace engine

KB_ENUM(engine::TextAnchor, {engine::TextAnchor::UpperLeft, "UpperLeft"}, {engine::TextAnchor::UpperCenter, "UpperCenter"},
        {engine::TextAnchor::UpperRight, "UpperRight"}, {engine::TextAnchor::MiddleLeft, "MiddleLeft"},
        {engine::TextAnchor::MiddleCenter, "MiddleCenter"}, {engine::TextAnchor::MiddleRight, "MiddleRight"},
        {engine::TextAnchor::LowerLeft, "LowerLeft"}, {engine::TextAnchor::LowerCenter, "LowerCenter"},
        {engine::TextAnchor::LowerRight, "LowerRight"});
