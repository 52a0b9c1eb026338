/*
 * Start records the edge-anchored children with their original heights, and LateUpdate moves them
 * when a banner inset changes. Children anchored elsewhere, or added after Start, stay untouched.
 */
#include "ads/BannerSafeArea.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "sdk/mediation/MediationSdk.h"

void BannerSafeArea::reflect(Reflector<BannerSafeArea>&) {}

void BannerSafeArea::Start() {
    for (Transform* t : transform().children()) {
        auto* r = t->gameObject().GetComponent<RectTransform>();
        if (!r) continue;
        if (r->anchorMax.y <= 0.f) kept_.push_back({Ref<RectTransform>(r), r->anchoredPosition.y, true});
        else if (r->anchorMin.y >= 1.f) kept_.push_back({Ref<RectTransform>(r), r->anchoredPosition.y, false});
    }
}

void BannerSafeArea::LateUpdate() {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas) canvas = GetComponentInParent<Canvas>();
    float scale = canvas ? canvas->scaleFactor() : 1.f;
    if (scale <= 0) scale = 1;
    const MediationSdk& sdk = MediationSdk::current();
    float bottom = sdk.bannerInsetPixels(BannerPosition::Bottom) / scale;
    float top = sdk.bannerInsetPixels(BannerPosition::Top) / scale;
    if (bottom == bottom_ && top == top_) return;
    bottom_ = bottom;
    top_ = top;
    for (Kept& k : kept_) {
        RectTransform* r = k.rect.get();
        if (!r) continue;
        // Computed from the recorded height, so shifts never add up and a zero inset restores the
        // layout. A 150-pixel bottom banner at scale 2 gives 75 units, lifting a child from 20 to
        // 95.
        r->setAnchoredPosition({r->anchoredPosition.x, k.bottom ? k.baseY + bottom : k.baseY - top});
    }
}
