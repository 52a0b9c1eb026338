#pragma once
// One ad-revenue report to the attribution service.
#include <map>
#include <string>

#include "engine/core/Reflection.h"

// The attribution service's identifiers of the networks that mediate ads.
enum class MediationNetwork { IronSource, GoogleAdMob, ApplovinMax, Custom };

struct AdRevenue {
    std::string monetizationNetwork;  // the network that served the ad
    MediationNetwork mediationNetwork = MediationNetwork::Custom;
    double revenue = 0;               // currency units, not micros
    std::string currency;             // ISO 4217 code, "USD"
    std::map<std::string, std::string> additional;  // "ad_unit_name", "ad_format", ...
};

KB_ENUM(MediationNetwork, {MediationNetwork::IronSource, "ironsource"}, {MediationNetwork::GoogleAdMob, "googleadmob"},
        {MediationNetwork::ApplovinMax, "applovinmax"}, {MediationNetwork::Custom, "custom"});
