/*
 * Writes non-fatal errors as JSON lines through JsonLinesFile, which adds the time and flushes
 * each one. The replay field appears only while SessionRecorder names a file.
 */
#include "sdk/analytics/CrashReporterSandbox.h"

#include "engine/app/SessionRecorder.h"
#include "engine/core/Log.h"

CrashReporterSandbox::CrashReporterSandbox(const std::string& dataDir) : file_(dataDir, "crashes.jsonl") {}

void CrashReporterSandbox::recordNonFatal(const std::string& message) {
    // The switch is read per report, so dropped errors are not written later when collection comes
    // back on.
    if (!enabled_) {
        engine::Log::info("crash collection is off; non-fatal error not recorded: " + message);
        return;
    }
    nlohmann::ordered_json line;
    line["type"] = "non_fatal";
    line["message"] = message;
    // A recorded session replays the run that led here.
    if (const std::string& replay = engine::SessionRecorder::file(); !replay.empty()) line["replay"] = replay;
    file_.append(line);
}
