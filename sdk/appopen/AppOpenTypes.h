#pragma once
// Values the app-open ad SDK passes: errors, paid values, what it says about
// a loaded ad, and its initialisation status.
#include <map>
#include <string>

struct AppOpenAdError {
    int code = 0;
    std::string message;
};

// One paid event: 1,000,000 micros = one currency unit.
struct AppOpenAdValue {
    long long valueMicros = 0;
    std::string currencyCode;  // "USD"
    int precision = 0;         // 0 unknown, 1 estimated, 2 publisher provided, 3 precise
};

struct AppOpenResponseInfo {
    std::string mediationAdapterClassName;
    std::string adSourceInstanceName;
};

// Adapter name -> its state ("Ready", "NotReady").
struct AppOpenInitStatus {
    std::map<std::string, std::string> adapters;
};
