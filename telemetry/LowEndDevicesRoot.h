#pragma once
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

// The built-in list of low-end device models (same JSON shape as LowEndDevices).
struct LowEndDevicesRoot {
    std::vector<std::string> Devices;

    static void reflect(engine::Reflector<LowEndDevicesRoot>& r) { r.field("Devices", &LowEndDevicesRoot::Devices); }
};
