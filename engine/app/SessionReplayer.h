#pragma once
// `--replay FILE`: plays a recorded session headless. The run takes the
// recording's seed, settings, starting preferences, screen, device facts and
// network; each frame gets its recorded real-time step (window recordings),
// screen and network changes, and the recorded input events are queued just
// before the frame whose latch took them. Nothing else feeds input: the
// autoplay bot of a recorded bot run is not started, its pointer events are
// in the file. The run ends at the recorded last frame.
#include <string>

#include "engine/app/SessionRecording.h"

namespace engine {

class App;
class CommandLine;
class Engine;
struct AppOptions;
struct EngineConfig;

class SessionReplayer {
public:
    // The --replay file, empty when none.
    static const std::string& file();
    // Adds --replay to the command line (engine/app's registration).
    static void registerOption(CommandLine& commandLine);

    // Reads the file and takes over the run's options (headless, seed,
    // length); false with the error printed (exit 2).
    bool load(const CommandLine& commandLine, AppOptions& o);
    // The engine's set-up: settings, frame time, a player at the screen.
    void configure(EngineConfig& cfg) const;
    // Before the engine exists: the data folder's files, the screen, the
    // device facts and the network as recorded.
    bool prepareMachine(const std::string& dataDir) const;
    // Feeds frame 1 now and each later frame as the previous one ends.
    void start(App& app, Engine& e);
    // The recorded last frame's hash (16 hex digits).
    const std::string& recordedHash() const { return rec_.endHash; }
    long frames() const { return rec_.endFrame; }

private:
    void feed(Engine& e, long frame);
    void check(long frame);  // logs the first frame whose hash differs from the recording's

    SessionRecording rec_;
    bool diverged_ = false;
};

}  // namespace engine
