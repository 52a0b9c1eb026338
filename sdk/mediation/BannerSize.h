#pragma once
#include "engine/core/SceneObject.h"  // KB_ENUM (Reflection.h alone does not build yet)

enum class BannerPosition { Top, Bottom };

// Size description of a banner load. The standard banner is 320 x 50 dp;
// an adaptive banner takes the container size the caller attaches.
struct BannerSize {
    int width = 320;   // dp
    int height = 50;   // dp
    bool respectDisplayCutouts = false;
    bool adaptive = false;
    int containerWidth = 0;   // dp, adaptive only
    int containerHeight = 0;  // dp, adaptive only

    static BannerSize standard() { return {}; }
};

KB_ENUM(BannerPosition, {BannerPosition::Top, "Top"}, {BannerPosition::Bottom, "Bottom"});
