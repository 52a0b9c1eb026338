#pragma once
#include <optional>
#include <string>

// One paid impression as the mediation SDK reports it.
struct ImpressionData {
    std::string adUnit;              // "interstitial", "rewarded_video", "banner"
    std::string adNetwork;           // network that served the impression
    std::string instanceName;        // network instance
    std::optional<double> revenue;   // US dollars for this impression; absent when the network hides it
};
