#pragma once
// Test double of the crash reporter: keeps the switch and every report.
#include <string>
#include <vector>

#include "sdk/analytics/CrashReporter.h"

class ScriptedCrashReporter : public CrashReporter {
public:
    void setCollectionEnabled(bool on) override {
        enabled = on;
        ++switchCalls;
    }
    bool collectionEnabled() const override { return enabled; }
    void recordNonFatal(const std::string& message) override { nonFatals.push_back(message); }

    bool enabled = false;
    int switchCalls = 0;
    std::vector<std::string> nonFatals;
};
