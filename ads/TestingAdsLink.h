#pragma once
// A button's way into and out of the ad test panel: loads `sceneName`
// (the panel scene, or the game scene to go back to) when pressed.
#include <string>

#include "engine/Prelude.h"

class TestingAdsLink : public Component {
public:
    static void reflect(Reflector<TestingAdsLink>& r);

    std::string sceneName = "TestingAds";

    void Open();
};
