#pragma once
// Desktop crash reporter: each non-fatal error becomes one line of
// <data-dir>/crashes.jsonl, {"t": ms, "type": "non_fatal", "message": TEXT},
// with "replay": the session recording being made, when one is.
// With collection switched off, reports are dropped (logged).
#include <string>

#include "sdk/analytics/CrashReporter.h"
#include "sdk/analytics/JsonLinesFile.h"

class CrashReporterSandbox : public CrashReporter {
public:
    // `recording`: the file of the session recording being made, or empty;
    // whoever makes the recorder hands it down.
    explicit CrashReporterSandbox(const std::string& dataDir, std::string recording = {});

    void setCollectionEnabled(bool on) override { enabled_ = on; }
    bool collectionEnabled() const override { return enabled_; }
    void recordNonFatal(const std::string& message) override;

    const JsonLinesFile& file() const { return file_; }

private:
    JsonLinesFile file_;
    std::string recording_;
    bool enabled_ = true;  // collection is on unless switched off
};
