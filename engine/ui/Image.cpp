/*
 * Turns a rectangle and an optional sprite into quads. populate() starts from the screen
 * rectangle, may shrink it to the sprite's aspect, then to the filled part, and emits one quad, or
 * up to nine for a bordered sprite drawn Sliced. Rectangles hold a corner and a size while uvs
 * hold two corners, so the two are trimmed by different sums. A separate content check reports
 * bordered sprites that are drawn stretched.
 */
#include "engine/ui/Image.h"

#include <fmt/format.h>

#include "engine/content/ContentChecks.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {
void Image::registerContentCheck() {
    ContentChecks::add("stretched sprite", [](const SceneObject& root, std::vector<std::string>& out) {
        for (Image* im : root.GetComponentsInChildren<Image>(true))
            if (std::string w = im->stretchWarning(); !w.empty()) out.push_back(im->gameObject().path() + ": Image: " + w);
    });
}

void Image::reflect(Reflector<Image>& r) {
    r.base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("imageType", &Image::type)  // "type" names the component in content
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount)
        .field("preserveAspect", &Image::preserveAspect)
        .field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

std::shared_ptr<Texture> Image::mainTexture() const { return sprite ? sprite->texture : nullptr; }

std::string Image::stretchWarning() const {
    const Sprite* sp = sprite.get();
    if (!sp || !sp->sliced() || type != ImageType::Simple || preserveAspect) return {};
    Vec2 ps = sp->pixelSize();
    const auto* rt = gameObject().GetComponent<RectTransform>();
    Vec2 s = rt ? rt->size() : Vec2(0);
    if (ps.x <= 0 || ps.y <= 0 || s.x <= 0 || s.y <= 0) return {};
    // Compares the two aspects: a 300 x 100 rectangle with a 128 x 64 sprite gives 3 / 2 = 1.5,
    // over the tolerance of 1.25. Ratios below 1 are inverted so that too narrow counts like too
    // wide.
    float stretch = (s.x / s.y) / (ps.x / ps.y);
    if (stretch < 1) stretch = 1 / stretch;
    if (stretch <= kStretchTolerance) return {};
    return fmt::format("sprite \"{}\" has a 9-slice border but is drawn Simple at {:.0f}x{:.0f} ({:.1f}x its aspect): "
                       "set \"imageType\": \"Sliced\"",
                       sp->name, s.x, s.y, stretch);
}

void Image::populate(std::vector<Quad>& out) {
    Vec4 r = rectTransform().screenRect();
    if (r.z <= 0 || r.w <= 0) return;
    const Sprite* sp = sprite.get();
    Vec4 uv = sp ? sp->uvRect : Vec4(0, 0, 1, 1);
    if (sp && preserveAspect && type != ImageType::Sliced) {
        Vec2 ps = sp->pixelSize();
        if (ps.x > 0 && ps.y > 0) {
            float a = ps.x / ps.y;
            // A rectangle wider than the sprite keeps its height and is centred across: 200 x 100
            // with a square sprite becomes 100 x 100, moved 50 to the right. Otherwise the width
            // is kept.
            if (r.z / r.w > a) {
                float w = r.w * a;
                r.x += (r.z - w) * 0.5f;
                r.z = w;
            } else {
                float h = r.z / a;
                r.y += (r.w - h) * 0.5f;
                r.w = h;
            }
        }
    }
    // Comes after the aspect fit, so the fraction is of the fitted picture. Rectangle and uvs are
    // cut alike, which uncovers the image instead of squeezing it: 0.25 of a 200 pixel width shows
    // the first 50 pixels at full scale.
    if (type == ImageType::Filled) {
        float f = Mathf::Clamp01(fillAmount);
        if (f <= 0) return;
        if (fillMethod == FillMethod::Horizontal) {
            r.z *= f;
            uv.z = uv.x + (uv.z - uv.x) * f;
        } else {
            r.w *= f;
            uv.w = uv.y + (uv.w - uv.y) * f;
        }
    }
    // Sliced without a sprite or without borders also ends here as a single quad.
    if (type != ImageType::Sliced || !sp || !sp->sliced()) {
        out.push_back(rectQuad(r, uv, color));
        return;
    }
    // Nine slices: borders in texture pixels become canvas units, shrunk to fit.
    Vec2 tex = sp->texture ? Vec2(float(sp->texture->width), float(sp->texture->height)) : Vec2(1);
    // The floor of 0.01 keeps a zero or negative multiplier from dividing by zero or flipping the
    // borders.
    float s = canvasScale() / std::max(pixelsPerUnitMultiplier, 0.01f);
    float bl = sp->border.x * s, bb = sp->border.y * s, br = sp->border.z * s, bt = sp->border.w * s;
    // Borders of 60 and 60 in an 80 pixel width get kx = 80 / 120, so each becomes 40 and the
    // middle column vanishes.
    float kx = bl + br > r.z ? r.z / (bl + br) : 1.f, ky = bb + bt > r.w ? r.w / (bb + bt) : 1.f;
    bl *= kx, br *= kx, bb *= ky, bt *= ky;
    float xs[4] = {r.x, r.x + bl, r.x + r.z - br, r.x + r.z};
    float ys[4] = {r.y, r.y + bb, r.y + r.w - bt, r.y + r.w};
    // Uses the unscaled border, so a corner samples the same texels however large it is drawn.
    float us[4] = {uv.x, uv.x + sp->border.x / tex.x, uv.z - sp->border.z / tex.x, uv.z};
    float vs[4] = {uv.y, uv.y + sp->border.y / tex.y, uv.w - sp->border.w / tex.y, uv.w};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Zero borders and a vanished middle leave empty cells, which are skipped.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            out.push_back(rectQuad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j], us[i + 1], vs[j + 1]}, color));
        }
}

}  // namespace engine
