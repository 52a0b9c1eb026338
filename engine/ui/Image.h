#pragma once
// A coloured rectangle, or a sprite drawn plain, 9-sliced (corners kept at
// their size, for rounded panels and buttons) or partly filled.
#include "engine/core/Assets.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
public:
    Asset<Sprite> sprite;  // content: "sprite": "RoundedPanel"; none: plain colour
    ImageType type = ImageType::Simple;  // content: "imageType"
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1;  // sliced corners: larger shows them smaller

    static void reflect(Reflector<Image>& r);
    // The --check-content warning for sprites drawn wider than they are (ContentChecks).
    static void registerContentCheck();

    void setSprite(const Asset<Sprite>& s) { sprite = s; }
    void populate(std::vector<Quad>& out) override;
    std::shared_ptr<Texture> mainTexture() const override;

    // A bordered sprite drawn Simple at an aspect other than its own smears
    // its rounded ends: the text of that warning, or empty. 1.25: a fifth
    // of stretch on a 128 px pill already shows.
    std::string stretchWarning() const;
    static constexpr float kStretchTolerance = 1.25f;
};

}  // namespace engine

KB_ENUM(engine::ImageType, {engine::ImageType::Simple, "Simple"}, {engine::ImageType::Sliced, "Sliced"},
        {engine::ImageType::Filled, "Filled"});
KB_ENUM(engine::FillMethod, {engine::FillMethod::Horizontal, "Horizontal"}, {engine::FillMethod::Vertical, "Vertical"});
