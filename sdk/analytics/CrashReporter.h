#pragma once
// The crash reporter: crash collection switch and non-fatal error reports.
// Implementations: CrashReporterSandbox (desktop, JSON lines),
// ScriptedCrashReporter (tests); AnalyticsHost picks the current one.
#include <string>

class CrashReporter {
public:
    virtual ~CrashReporter() = default;

    virtual void setCollectionEnabled(bool on) = 0;
    virtual bool collectionEnabled() const = 0;
    // A caught error worth knowing about; the game goes on.
    virtual void recordNonFatal(const std::string& message) = 0;

    static CrashReporter& current();
};
