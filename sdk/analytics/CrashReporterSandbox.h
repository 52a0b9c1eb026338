#pragma once
// Desktop crash reporter: each non-fatal error becomes one line of
// <data-dir>/crashes.jsonl, {"t": ms, "type": "non_fatal", "message": TEXT}.
// With collection switched off, reports are dropped (logged).
#include <string>

#include "sdk/analytics/CrashReporter.h"
#include "sdk/analytics/JsonLinesFile.h"

class CrashReporterSandbox : public CrashReporter {
public:
    explicit CrashReporterSandbox(const std::string& dataDir);

    void setCollectionEnabled(bool on) override { enabled_ = on; }
    bool collectionEnabled() const override { return enabled_; }
    void recordNonFatal(const std::string& message) override;

    const JsonLinesFile& file() const { return file_; }

private:
    JsonLinesFile file_;
    bool enabled_ = true;  // collection is on unless switched off
};
