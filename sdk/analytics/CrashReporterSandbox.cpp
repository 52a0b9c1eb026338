/*
 * Writes or drops a non-fatal report by the collection switch as it stands at that moment; an
 * empty recording name leaves "replay" out, and the file class adds the time stamp.
 */
#include "sdk/analytics/CrashReporterSandbox.h"

#include "engine/core/Log.h"

CrashReporterSandbox::CrashReporterSandbox(const std::string& dataDir, std::string recording)
    : file_(dataDir, "crashes.jsonl"), recording_(std::move(recording)) {}

void CrashReporterSandbox::recordNonFatal(const std::string& message) {
    if (!enabled_) {
        engine::Log::info("crash collection is off; non-fatal error not recorded: " + message);
        return;
    }
    nlohmann::ordered_json line;
    line["type"] = "non_fatal";
    line["message"] = message;
    // A recorded session replays the run that led here.
    if (!recording_.empty()) line["replay"] = recording_;
    file_.append(line);
}
