#pragma once
// What a run could not keep, told as it ends: writes to the data folder
// that never reached it (a full disk, a read-only folder, a file a newer
// version wrote), a --record file cut short. Headless runs exit non-zero
// on either; a window says so in its title while it happens.
#include <string>

namespace engine {

class Engine;
class SessionRecorder;

class SaveReport {
public:
    // After the quit's last flush: one stderr line per failure; true when
    // everything was kept.
    static bool atExit(Engine& e, const SessionRecorder* recorder);
    // Empty while progress is being saved, else the notice to show.
    static std::string notice(Engine& e);
};

}  // namespace engine
