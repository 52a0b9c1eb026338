#pragma once
// What the app-open ad SDK says about the loaded ad behind a paid event.
#include <string>

struct PaidAdResponseInfo {
    std::string mediationAdapterClassName;  // empty when absent
    std::string adSourceInstanceName;       // of the loaded adapter; empty when absent
};
