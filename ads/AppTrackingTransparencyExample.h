#pragma once
// Sends a condition text to the platform's custom-event analytics as the
// event "AppTracking", keyed by the application's version.
#include <string>

#include "engine/Prelude.h"

class AppTrackingTransparencyExample : public Component {
public:
    static void reflect(Reflector<AppTrackingTransparencyExample>& r);
    void appTracking(const std::string& condition);
};
