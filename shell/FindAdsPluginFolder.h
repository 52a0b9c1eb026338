#pragma once
// Marker: no fields, no behaviour; keeps its object's place in the scene.
#include "engine/Prelude.h"

class FindAdsPluginFolder : public Component {
public:
    static void reflect(Reflector<FindAdsPluginFolder>&) {}
};
