#include "engine/app/SessionRecorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/SafeFile.h"
#include "engine/input/InputService.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PreferenceStore.h"

namespace fs = std::filesystem;

namespace engine {
namespace {
std::string& recordFile() {
    static std::string f;
    return f;
}

// Whole text of a file of the data folder, or nothing when it is not
// there (or not a regular file: the game does not read it either).
std::optional<std::string> readText(const fs::path& p, SafeFile::Links links = SafeFile::Links::Refuse) {
    std::string text, error;
    if (!SafeFile::readText(p.string(), links, text, error)) return std::nullopt;
    return text;
}

SessionRecording::ScreenSize currentScreen() { return {Screen::width(), Screen::height(), Screen::dpi()}; }

nlohmann::json deviceProfile(const DeviceFacts& f) {
    return {{"operatingSystem", f.operatingSystem}, {"deviceModel", f.deviceModel}, {"platform", f.platform},
            {"productName", f.productName},         {"version", f.version},         {"systemMemoryMB", f.systemMemoryMB},
            {"graphicsMemoryMB", f.graphicsMemoryMB}, {"batteryLevel", f.batteryLevel}};
}
}  // namespace

const std::string& SessionRecorder::file() { return recordFile(); }

void SessionRecorder::registerOption(CommandLine& commandLine) {
    commandLine.addOption(
        {"--record", "FILE", "write the session (seed, settings, preferences, screen, every input event) to FILE for --replay",
         "engine"},
        [](const std::string& v) {
            if (v.empty()) return std::string("expected a file name");
            std::error_code ec;
            fs::path p = fs::absolute(v, ec);
            if (ec || fs::is_directory(p, ec)) return "cannot record to '" + v + "'";
            recordFile() = p.lexically_normal().string();
            return std::string();
        });
}

void SessionRecorder::setFile(const std::string& path) { recordFile() = path; }

SessionRecorder::~SessionRecorder() {
    if (fd_ >= 0) ::close(fd_);
    if (!engine_) return;
    engine_->removeHook(hook_);
    if (auto* in = engine_->findService<InputService>()) in->setTap(nullptr);
    app_->onFrameEnd().remove(this);
    Network::pinSources(nullptr);
}

bool SessionRecorder::begin(App& app, Engine& e, uint64_t seed, bool offline, std::string& error) {
    // Owner-only: the settings it keeps hold service keys. A FIFO or a
    // device is refused without blocking.
    std::string why;
    fd_ = SafeFile::openTruncate(file(), why);
    if (fd_ < 0) {
        error = "--record " + why;
        return false;
    }
    app_ = &app;
    engine_ = &e;
    SessionRecording h;
    h.seed = seed;
    h.headless = e.config().headless;
    h.interactive = e.config().interactive;
    h.steadyClock = e.manualClock() == nullptr;
    h.render = render_ = e.renderEnabled();
    h.frameTime = e.config().frameTime;
    h.screen = screen_ = currentScreen();
    h.settings = e.config().settings;
    if (!e.config().dataDir.empty()) {
        PreferenceStore::of(e).flush();  // writes made before the first scene (an --autoplay --weapon) count
        h.preferences = readText(fs::path(e.config().dataDir) / "preferences.json");
    }
    // The remote-config sandbox's source, in its own order: the setting, --remote-config, the data folder's file.
    const nlohmann::json& rc = e.config().settings.contains("remote_config") ? e.config().settings["remote_config"] : nlohmann::json();
    if (rc.is_object() && rc.contains("source") && rc["source"].is_string() && !rc["source"].get<std::string>().empty())
        h.remoteConfig = readText(rc["source"].get<std::string>(), SafeFile::Links::Follow);
    else if (app.commandLine().has("--remote-config"))
        h.remoteConfig = readText(app.commandLine().value("--remote-config"), SafeFile::Links::Follow);
    else if (!e.config().dataDir.empty()) h.remoteConfig = readText(fs::path(e.config().dataDir) / "remote_config.json");
    // The renderer has reported its graphics memory by now: the device tiers see these facts.
    h.device = deviceProfile(DeviceInfo::facts());
    h.offline = offline;
    Network::pinSources(nullptr);
    h.network = network_ = Network::readSources();
    Network::pinSources(&network_);
    write(h.headerJson());

    hook_ = e.addHook(Phase::FrameBegin, [this] { frameBegin(); }, -1000);  // before the input latch
    e.service<InputService>().setTap([this](const InputService::Event& ev) {
        write(SessionRecording::eventJson(engine_->frameCount(), ev));
    });
    // Each frame's hash lets a replay name the first frame where it went another way.
    app.onFrameEnd().add(this,
                         [this](Engine& eng) { write(SessionRecording::checkJson(eng.frameCount(), Physics::StateHash())); });
    Log::infof("recording the session to {}", file());
    return !failed_;
}

void SessionRecorder::frameBegin() {
    long f = engine_->frameCount();
    if (engine_->manualClock() == nullptr) write(SessionRecording::stepJson(f, engine_->frameStep()));
    // Compared with the last value written, so a screen that stays the same adds no lines; the
    // header holds the first one.
    if (auto s = currentScreen(); !(s == screen_)) {
        screen_ = s;
        write(SessionRecording::screenJson(f, s));
    }
    // Drawn frames move interpolating bodies' transforms between frames, which the game can feel.
    if (engine_->renderEnabled() != render_) {
        render_ = engine_->renderEnabled();
        write(SessionRecording::renderJson(f, render_));
    }
    Network::pinSources(nullptr);
    if (auto n = Network::readSources(); !(n == network_)) {
        network_ = n;
        write(SessionRecording::networkJson(f, n));
    }
    Network::pinSources(&network_);
}

void SessionRecorder::end(long frame, uint64_t hash) {
    if (!engine_) return;
    write(SessionRecording::endJson(frame, hash));
}

void SessionRecorder::write(const nlohmann::json& line) {
    if (failed_) return;
    if (!SafeFile::writeAll(fd_, line.dump() + '\n')) {
        failed_ = true;
        Log::errorf("--record {}: cannot write the file ({}); the recording stops here", file(), std::strerror(errno));
    }
}

}  // namespace engine
