#pragma once
// Settings section "input" (a content/settings/input.json file, or --settings).
#include "engine/core/Reflection.h"

namespace engine {

struct InputSettings {
    bool mouseEmulatesTouch = true;  // mouse button 0 also reports a touch
    bool touchEmulatesMouse = true;  // the first touch drives mouse button 0

    static void reflect(Reflector<InputSettings>& r) {
        r.field("mouseEmulatesTouch", &InputSettings::mouseEmulatesTouch)
            .field("touchEmulatesMouse", &InputSettings::touchEmulatesMouse);
    }
};

}  // namespace engine
