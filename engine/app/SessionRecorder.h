#pragma once
// `--record FILE`: writes the session as it runs (format in
// SessionRecording.h). Lines are flushed as they are written, so a run that
// dies leaves everything up to its last frame. Each frame the recorder reads
// the network's sources once and pins them, so what the game saw in that
// frame is exactly what the file says.
#include <cstdint>
#include <string>

#include "engine/app/SessionRecording.h"
#include "engine/core/Engine.h"

namespace engine {

class App;
class CommandLine;

class SessionRecorder {
public:
    // The --record file (absolute), empty when none: crash reports name it.
    static const std::string& file();
    // Adds --record to the command line (engine/app's registration).
    static void registerOption(CommandLine& commandLine);
    static void setFile(const std::string& path);  // what --record sets (tests: "" again)

    SessionRecorder() = default;
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Writes the header (before the first scene loads) and starts taking
    // frames; false with an error when the file cannot be written.
    bool begin(App& app, Engine& e, uint64_t seed, bool offline, std::string& error);
    // The last line: the run's last frame and its physics state hash.
    void end(long frame, uint64_t hash);
    // A line could not be written (a full disk): the recording is cut short.
    bool failed() const { return failed_; }

private:
    void write(const nlohmann::json& line);
    void frameBegin();

    App* app_ = nullptr;
    Engine* engine_ = nullptr;
    Engine::HookId hook_ = 0;
    int fd_ = -1;
    SessionRecording::ScreenSize screen_;
    Network::Sources network_;
    bool render_ = false;
    bool failed_ = false;
};

}  // namespace engine
