/*
 * Asks the preference store and the recorder whether the run's data got written: notice() answers
 * with a text during the run, atExit() with stderr lines and a verdict.
 */
#include "engine/app/SaveReport.h"

#include <cstdio>

#include "engine/app/SessionRecorder.h"
#include "engine/core/Engine.h"
#include "engine/platform/PreferenceStore.h"

namespace engine {

std::string SaveReport::notice(Engine& e) {
    auto* prefs = e.findService<PreferenceStore>();
    if (!prefs || !prefs->unsaved()) return {};
    if (prefs->memoryOnly()) return "progress is not being saved (see the log)";
    // Unsaved changes alone give no notice here; a retry delay above 0 is needed too.
    return prefs->retryDelay() > 0 ? "progress cannot be saved (see the log)" : "";
}

bool SaveReport::atExit(Engine& e, const SessionRecorder* recorder) {
    bool kept = true;
    if (auto* prefs = e.findService<PreferenceStore>(); prefs && prefs->unsaved()) {
        std::fprintf(stderr, "knockabout: the progress of this run was not saved to %s (the errors above say why)\n",
                     prefs->path().c_str());
        kept = false;
    }
    // Checked even after unsaved preferences, so both lines can appear; a null recorder counts as
    // nothing lost.
    if (recorder && recorder->failed()) {
        std::fprintf(stderr, "knockabout: --record %s: the recording is cut short (a line could not be written)\n",
                     SessionRecorder::file().c_str());
        kept = false;
    }
    return kept;
}

}  // namespace engine
