#pragma once
#include <string>

// What the mediation SDK says about the ad behind an event.
struct AdInfo {
    std::string adUnit;        // "interstitial", "rewarded_video", "banner"
    std::string adNetwork;     // the network that filled it, e.g. "sandbox"
    std::string instanceName;  // the network instance, e.g. "Bidding"
};
