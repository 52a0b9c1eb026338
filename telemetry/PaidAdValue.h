#pragma once
// The value of one paid event of the app-open ad SDK.
#include <string>

#include "engine/core/Reflection.h"

enum class PaidAdPrecision { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };

struct PaidAdValue {
    long long valueMicros = 0;  // 1,000,000 micros = one currency unit
    std::string currencyCode;   // "USD"; empty when the SDK gives none
    PaidAdPrecision precision = PaidAdPrecision::Unknown;
};

KB_ENUM(PaidAdPrecision, {PaidAdPrecision::Unknown, "UNKNOWN"}, {PaidAdPrecision::Estimated, "ESTIMATED"},
        {PaidAdPrecision::PublisherProvided, "PUBLISHER_PROVIDED"}, {PaidAdPrecision::Precise, "PRECISE"});
