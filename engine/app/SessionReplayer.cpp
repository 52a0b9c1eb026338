/*
 * Plays a recorded session back by putting its recorded conditions in place of the live ones. The
 * command line stores the file's path, load() parses that file into rec_ and overwrites the run's
 * options, and configure() and prepareMachine() apply the recorded settings and machine state, so
 * both need load() first. start() then feeds frame 1 and hooks the end of each frame, where the
 * physics hash is checked and the next frame's changes and input are queued. A hash mismatch is
 * logged once and does not stop the replay.
 */
#include "engine/app/SessionReplayer.h"

#include <cstdio>
#include <filesystem>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SafeFile.h"
#include "engine/input/InputService.h"
#include "engine/physics/Physics.h"

namespace fs = std::filesystem;

namespace engine {
namespace {
// A function static holds the path, so the option's parser can store it without a SessionReplayer
// object; file() reads the same string.
std::string& replayFile() {
    static std::string f;
    return f;
}

// The recording decides these; given with --replay they would be ignored.
constexpr const char* kTakenOver[] = {"--record", "--data-dir", "--seed",   "--settings",     "--window",
                                      "--offline", "--frames",   "--seconds", "--remote-config"};

bool writeText(const fs::path& p, const std::string& text) {
    std::string error;
    return SafeFile::replace(p.string(), text, error);
}
}  // namespace

const std::string& SessionReplayer::file() { return replayFile(); }

void SessionReplayer::registerOption(CommandLine& commandLine) {
    commandLine.addOption({"--replay", "FILE",
                           "play a --record file headless (its seed, settings, screen, input); prints its state hash", "engine"},
                          [](const std::string& v) {
                              std::error_code ec;
                              // The error_code overload keeps a failing lookup from throwing; a
                              // failure counts as no such file. A non-empty return is the error
                              // message, an empty one means accepted.
                              if (!fs::is_regular_file(v, ec)) return "no such file '" + v + "'";
                              replayFile() = v;
                              return std::string();
                          });
}

bool SessionReplayer::load(const CommandLine& commandLine, AppOptions& o) {
    for (const char* opt : kTakenOver)
        if (commandLine.has(opt)) {
            std::fprintf(stderr, "knockabout: %s: not with --replay (the recording decides it)\n", opt);
            return false;
        }
    std::string error;
    if (!rec_.read(file(), error)) {
        std::fprintf(stderr, "knockabout: --replay %s\n", error.c_str());
        return false;
    }
    o.headless = true;
    o.seed = rec_.seed;
    o.seedGiven = true;
    o.frames = rec_.endFrame;
    o.seconds = -1;
    o.windowWidth = rec_.screen.width;
    o.windowHeight = rec_.screen.height;
    o.offline = rec_.offline;
    return true;
}

void SessionReplayer::configure(EngineConfig& cfg) const {
    // cfg gets its own copy, so erasing the remote source below leaves rec_.settings as recorded.
    cfg.settings = rec_.settings;
    // The recorded source's text is in the replay's data folder.
    if (cfg.settings.contains("remote_config") && cfg.settings["remote_config"].is_object())
        cfg.settings["remote_config"].erase("source");
    cfg.frameTime = rec_.frameTime;
    cfg.interactive = rec_.interactive;
}

bool SessionReplayer::prepareMachine(const std::string& dataDir) const {
    // Only files the recording holds are written; an optional with an empty string in it still
    // counts as held.
    if ((rec_.preferences && !writeText(fs::path(dataDir) / "preferences.json", *rec_.preferences)) ||
        (rec_.remoteConfig && !writeText(fs::path(dataDir) / "remote_config.json", *rec_.remoteConfig))) {
        std::fprintf(stderr, "knockabout: --replay: cannot write the recorded files to %s\n", dataDir.c_str());
        return false;
    }
    Screen::set(rec_.screen.width, rec_.screen.height, rec_.screen.dpi);
    DeviceInfo::configure(rec_.device);
    Network::setSwitchFile("");  // the recorded sources answer instead
    Network::pinSources(&rec_.network);
    return true;
}

void SessionReplayer::start(App& app, Engine& e) {
    if (rec_.truncated)
        Log::warningf("replaying {}: it has no end line (the session was killed or crashed); replaying the {} frames it finished",
                      file(), rec_.endFrame);
    else
        Log::infof("replaying {}: {} frames", file(), rec_.endFrame);
    // Nothing is drawn without a context, but drawn frames interpolate bodies as the recording's did.
    e.setRenderEnabled(rec_.render);
    feed(e, 1);
    // The hook captures this, so the replayer must outlive the app's frame-end calls. When frame
    // 12 ends, its hash is checked first, then frame 13 is fed.
    app.onFrameEnd().add(this, [this](Engine& eng) {
        check(eng.frameCount());
        feed(eng, eng.frameCount() + 1);
    });
}

void SessionReplayer::check(long frame) {
    // After one mismatch the later hashes would normally differ too, so only the first is
    // reported.
    if (diverged_) return;
    auto it = rec_.frames.find(frame);
    if (it == rec_.frames.end() || it->second.check.empty()) return;
    std::string now = SessionRecording::hashText(Physics::StateHash());
    if (now == it->second.check) return;
    diverged_ = true;
    Log::errorf("replay: the physics state went another way at frame {} (recorded {}, replayed {})", frame, it->second.check, now);
}

void SessionReplayer::feed(Engine& e, long frame) {
    auto it = rec_.frames.find(frame);
    // A frame without an entry changes nothing here: screen, network and drawing switch stay as
    // they were.
    if (it == rec_.frames.end()) return;
    const SessionRecording::Frame& f = it->second;
    if (f.step >= 0) e.setNextFrameStep(f.step);
    if (f.screen) Screen::set(f.screen->width, f.screen->height, f.screen->dpi);
    if (f.network) Network::pinSources(&*f.network);
    if (f.render) e.setRenderEnabled(*f.render);
    InputService& in = e.service<InputService>();
    for (const auto& ev : f.events) in.push(ev);
}

}  // namespace engine
