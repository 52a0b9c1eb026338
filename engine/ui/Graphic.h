#pragma once
// Base of drawn UI elements (Image, Text): a colour, whether pointer presses
// stop at it, and the quads it draws in screen pixels. Shadow and Outline
// components on the same object add offset copies under the quads.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Texture.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    static void reflect(Reflector<Graphic>& r);

    struct Quad {
        Vec2 p[4];  // counter-clockwise from bottom left, screen pixels
        Vec2 uv[4];
        Color c;
    };
    // The quads to draw (before effects), in screen pixels.
    virtual void populate(std::vector<Quad>& out) = 0;
    virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }

    // Tint from a Button's state, multiplied into every vertex colour.
    Color tint = Color::white();

    RectTransform& rectTransform();
    // Canvas units to pixels.
    float canvasScale() const;
    // Appends this graphic (effects included) to a draw list.
    void emit(DrawList2D& list);
    // Pixel quad of a rectangle with uvs.
    static Quad rectQuad(const Vec4& rect, const Vec4& uv, const Color& c);

    void Awake() override;
};

}  // namespace engine
