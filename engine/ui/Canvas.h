#pragma once
// Root of a screen-space UI. Scales its contents from a portrait reference
// resolution (1080 x 1920) to the screen: scale = width ratio ^ (1 - match)
// * height ratio ^ match, so match 0.5 keeps layouts sane on any aspect.
// Canvases draw over the 3D picture in ascending sortingOrder.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    static void reflect(Reflector<Canvas>& r);

    float scaleFactor() const;
    // The canvas rectangle in canvas units (the screen divided by the scale).
    Vec2 canvasSize() const;
    // No canvas above this one.
    bool isRoot() const;
    // Puts the root canvas over the whole screen (pivot at the centre).
    void placeRoot();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    Vec2 laidOutSize_{-1};  // canvasSize() at the last layout pass
};

}  // namespace engine
