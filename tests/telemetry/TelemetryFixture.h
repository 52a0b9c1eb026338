#pragma once
// An engine on the manual clock with scripted analytics, crash reporter,
// remote configuration and attribution, a desktop-like
// device without a battery, and every log line kept.
#include "sdk/consent/ConsentFormHost.h"
#include "sdk/consent/ScriptedConsentForm.h"
#include <string>
#include <vector>

#include "ads/AdConstants.h"
#include "engine/Prelude.h"
#include "engine/platform/DeviceInfo.h"
#include "sdk/analytics/AnalyticsHost.h"
#include "sdk/analytics/ScriptedAnalytics.h"
#include "sdk/analytics/ScriptedCrashReporter.h"
#include "sdk/attribution/AttributionHost.h"
#include "sdk/attribution/ScriptedAttribution.h"
#include "sdk/remoteconfig/RemoteConfigHost.h"
#include "sdk/remoteconfig/ScriptedRemoteConfig.h"
#include "telemetry/MivraAnalysisManager.h"
#include "tests/support/EngineFixture.h"

namespace telemetry_test {

// Subscribes under its own address, which the handler also captures, so the object must stay where
// it was built; a copy would receive no messages.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        engine::Log::onMessage().add(this, [this](const std::string& m, engine::LogKind) { lines.push_back(m); });
    }
    // Without this, a later message would be pushed into a destroyed vector.
    ~LogCapture() { engine::Log::onMessage().removeAll(this); }
    // Counts matching lines, not occurrences: a line containing the text twice adds one.
    int count(const std::string& part) const {
        int n = 0;
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
    bool has(const std::string& part) const { return count(part) > 0; }
};

class TelemetryFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The static reference outlives an engine, so it is cleared to keep a test from seeing the
        // previous one's manager.
        MivraAnalysisManager::Instance = {};
        setDevice("Linux 6.1 Debian 12", 16384, 1024, -1);
        analytics = &engine->service<AnalyticsHost>().installAnalytics<ScriptedAnalytics>();
        crash = &engine->service<AnalyticsHost>().installCrashReporter<ScriptedCrashReporter>();
        remote = &engine->service<RemoteConfigHost>().install<ScriptedRemoteConfig>();
        attribution = &engine->service<AttributionHost>().install<ScriptedAttribution>();
        // Outside any consent region: everything granted, as before the player's answer was passed on.
        consentForm = &engine->service<ConsentFormHost>().install<ScriptedConsentForm>();
        consentForm->status = ConsentInformationStatus::NotRequired;
    }
    void TearDown() override {
        // Work that runs here may queue more, so draining repeats until a pass handles nothing,
        // while the engine still exists.
        while (engine::MainThread::drain() > 0) {
        }
        // The device description is static, so it is reset to keep it from reaching the next test.
        engine::DeviceInfo::configure(nullptr);
        EngineFixture::TearDown();
    }
    // A new engine, as at a launch: every ad flag back to its launch value.
    void freshEngine() {
        // GoogleTest still calls TearDown at the end of the test, which then closes the engine
        // started here.
        TearDown();
        SetUp();
    }
    static void setDevice(const std::string& os, int memoryMB, int graphicsMB, double battery,
                          const std::string& model = "Test Phone") {
        engine::DeviceInfo::configure({{"operatingSystem", os},
                                       {"deviceModel", model},
                                       {"systemMemoryMB", memoryMB},
                                       {"graphicsMemoryMB", graphicsMB},
                                       {"batteryLevel", battery}});
    }
    static MivraAnalysisManager::FirebaseRemoteData entry(const std::string& name, MivraAnalysisManager::DataType type) {
        MivraAnalysisManager::FirebaseRemoteData d;
        d.name = name;
        d.type = type;
        return d;
    }

    // These don't own the services; each SetUp points them at the newly installed ones.
    ScriptedAnalytics* analytics = nullptr;
    ScriptedCrashReporter* crash = nullptr;
    ScriptedRemoteConfig* remote = nullptr;
    ScriptedConsentForm* consentForm = nullptr;
    ScriptedAttribution* attribution = nullptr;
    // Built before SetUp runs, so it hears the engine's start as well, and freshEngine() leaves
    // the earlier lines in it.
    LogCapture log;
};

}  // namespace telemetry_test
