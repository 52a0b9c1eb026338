#pragma once
// Keeps the UI under its object clear of a shown banner: the children
// anchored to the bottom edge (top edge) move up (down) by the height the
// banner covers there, and back when it goes. Put it on a HUD canvas.
#include <vector>

#include "engine/Prelude.h"
#include "engine/ui/RectTransform.h"

class BannerSafeArea : public Component {
public:
    static void reflect(Reflector<BannerSafeArea>& r);

    void Start() override;
    void LateUpdate() override;

    // Canvas units the bottom children are lifted by now.
    float bottomInset() const { return bottom_; }

private:
    struct Kept {
        Ref<RectTransform> rect;
        float baseY = 0;
        bool bottom = true;
    };
    std::vector<Kept> kept_;
    float bottom_ = 0, top_ = 0;
};
