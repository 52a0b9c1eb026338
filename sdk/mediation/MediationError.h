#pragma once
#include <string>

// A load or show failure reported by the mediation SDK.
struct MediationError {
    int code = 0;             // SDK error code, e.g. 509 for no fill
    std::string description;  // human-readable, goes into log lines
};
