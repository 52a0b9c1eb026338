#pragma once
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

// A list of low-end device models as read from JSON ({"Devices": [...]}).
struct LowEndDevices {
    std::vector<std::string> Devices = {"Vivo 2007", "OPPO CPH1853"};

    static void reflect(engine::Reflector<LowEndDevices>& r) { r.field("Devices", &LowEndDevices::Devices); }
};
