#include "engine/app/App.h"

#include "engine/core/JsonDocument.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/app/CommandLine.h"
#include "engine/app/SaveReport.h"
#include "engine/app/SessionRecorder.h"
#include "engine/app/SessionReplayer.h"
#include "engine/content/BuildList.h"
#include "engine/content/Content.h"
#include "engine/content/SettingsFiles.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/StopSignal.h"

namespace fs = std::filesystem;

namespace engine {
namespace {
AppOptions g_opt;
App::PresenterFactory& factory() {
    static App::PresenterFactory f;
    return f;
}
int g_exitCode = 0;
bool g_exitRequested = false;
bool g_checkContent = false;
std::string g_checkDir;
bool g_logFile = false;
std::string g_lastLine;
bool g_hasLastLine = false;
std::string g_tempDataDir;  // made for this headless run, removed at exit

// Removes the temporary data folder of a headless run on every way out of main.
struct TempDataDirCleanup {
    ~TempDataDirCleanup() {
        if (g_tempDataDir.empty()) return;
        Log::setFile({});
        std::error_code ec;
        fs::remove_all(g_tempDataDir, ec);
        g_tempDataDir.clear();
    }
};

template <class T>
std::string parseNumber(const std::string& v, T& out, T min) {
    T x{};
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    if (ec != std::errc() || p != v.data() + v.size() || x < min)
        return "expected a number >= " + std::to_string(min) + ", got '" + v + "'";
    out = x;
    return {};
}
std::string parseSeconds(const std::string& v, double& out) {
    try {
        size_t used = 0;
        double d = std::stod(v, &used);
        // inf would never end a run, nan never compares: both refused.
        if (used != v.size() || !std::isfinite(d) || !(d > 0)) throw std::invalid_argument(v);
        out = d;
        return {};
    } catch (...) {
        return "expected a finite number of seconds > 0, got '" + v + "'";
    }
}

const OptionRegistrar kOptions[] = {
    {{"--help", "", "show this help and exit", "engine"}, [](const std::string&) { return std::string(); }},
    {{"--version", "", "print the version and exit", "engine"}, [](const std::string&) { return std::string(); }},
    {{"--headless", "", "run without a window (a manual clock, a fixed screen: 1080x1920 unless --window)", "engine"},
     [](const std::string&) {
         g_opt.headless = true;
         return std::string();
     }},
    {{"--frames", "N", "stop after N frames", "engine"}, [](const std::string& v) { return parseNumber<long>(v, g_opt.frames, 0); }},
    {{"--seconds", "S", "stop after S seconds of unscaled time", "engine"},
     [](const std::string& v) { return parseSeconds(v, g_opt.seconds); }},
    {{"--seed", "N", "seed of the random draws (headless default: 12345)", "engine"},
     [](const std::string& v) {
         g_opt.seedGiven = true;
         return parseNumber<uint64_t>(v, g_opt.seed, 0);
     }},
    {{"--data-dir", "DIR", "folder for preferences and service files (headless default: a fresh temporary one)", "engine"},
     [](const std::string& v) {
         if (v.empty()) return std::string("expected a folder");
         g_opt.dataDir = v;
         return std::string();
     }},
    {{"--settings", "FILE", "service settings (JSON, a section per service) over the shipped ones", "engine"},
     [](const std::string& v) {
         std::error_code ec;
         if (!fs::is_regular_file(v, ec)) return "no such file '" + v + "'";
         g_opt.settingsFile = v;
         return std::string();
     }},
    {{"--content", "DIR", "content folder (default: the shipped content/)", "engine"},
     [](const std::string& v) {
         std::error_code ec;
         if (!fs::is_directory(v, ec)) return "no such folder '" + v + "'";
         g_opt.contentDir = v;
         return std::string();
     }},
    {{"--check-content", "[DIR]", "load every content document, report every error, exit 1 on any", "engine"},
     [](const std::string& v) {
         g_checkContent = true;
         g_checkDir = v;
         return std::string();
     }},
    {{"--offline", "", "start as if the network were unreachable (at run time: write off or on to <data-dir>/network)", "engine"},
     [](const std::string&) {
         g_opt.offline = true;
         return std::string();
     }},
    {{"--log-file", "", "also write the log to <data-dir>/knockabout.log", "engine"},
     [](const std::string&) {
         g_logFile = true;
         return std::string();
     }},
    {{"--screenshot", "FILE", "write a PNG of a frame (offscreen when headless)", "render"},
     [](const std::string& v) {
         if (v.empty()) return std::string("expected a file name");
         g_opt.screenshot = v;
         return std::string();
     }},
    {{"--screenshot-frame", "N", "the frame to capture (default: the last)", "render"},
     [](const std::string& v) { return parseNumber<long>(v, g_opt.screenshotFrame, 0); }},
    {{"--window", "WxH", "window size (default 540x960; headless pictures 1080x1920)", "render"},
     [](const std::string& v) {
         int w = 0, h = 0;
         if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) return "expected WIDTHxHEIGHT, got '" + v + "'";
         g_opt.windowWidth = w;
         g_opt.windowHeight = h;
         return std::string();
     }},
};

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/knockabout";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/knockabout";
    return ".knockabout";
}

// Shipped defaults (content/settings/<section>.json), then --settings over them.
bool loadSettings(const std::string& contentDir, nlohmann::json& out) {
    out = nlohmann::json::object();
    std::vector<ContentError> errors;
    if (!SettingsFiles::read(contentDir, out, errors)) {
        for (auto& e : errors) std::fprintf(stderr, "knockabout: %s\n", e.text().c_str());
        return false;
    }
    std::string error;
    if (!g_opt.settingsFile.empty()) {
        nlohmann::json user;
        if (!JsonDocument::readFile(g_opt.settingsFile, user, error)) {
            std::fprintf(stderr, "knockabout: --settings %s\n", error.c_str());
            return false;
        }
        if (!user.is_object()) {
            std::fprintf(stderr, "knockabout: --settings %s: expected an object with a section per service\n",
                         g_opt.settingsFile.c_str());
            return false;
        }
        for (auto& [k, v] : user.items()) {
            if (out.contains(k) && out[k].is_object() && v.is_object()) out[k].merge_patch(v);
            else out[k] = v;
        }
    }
    return true;
}

// A window, or an offscreen target for a picture. A window that cannot open
// falls back to headless; false (reported) when a wanted picture cannot be made.
bool openPresenter(Engine& engine, std::unique_ptr<Presenter>& presenter) {
    if (!factory()) {
        Log::warning("this build has no renderer: running headless");
        return true;
    }
    std::string err;
    presenter = factory()(engine, g_opt, err);
    if (!presenter) {
        if (g_opt.headless) {
            std::fprintf(stderr, "knockabout: cannot render offscreen: %s\n", err.c_str());
            return false;
        }
        Log::warningf("no window ({}): running headless", err);
    }
    return true;
}

// --content, else KB_CONTENT_DIR, else the build's default.
std::string resolveContentDir() {
    if (!g_opt.contentDir.empty()) return g_opt.contentDir;
    if (const char* env = std::getenv("KB_CONTENT_DIR")) return env;
#ifdef KB_DEFAULT_CONTENT_DIR
    return KB_DEFAULT_CONTENT_DIR;
#else
    return "content";
#endif
}

// Without --data-dir: a fresh temporary folder for headless runs (they never
// touch a player's progress, and it is removed at exit), else the player's.
bool chooseDataDir() {
    if (!g_opt.dataDir.empty()) return true;
    if (!g_opt.headless) {
        g_opt.dataDir = defaultDataDir();
        return true;
    }
    std::string tmpl = (fs::temp_directory_path() / "knockabout-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::fprintf(stderr, "knockabout: cannot make a temporary data folder\n");
        return false;
    }
    g_opt.dataDir = buf.data();
    g_tempDataDir = g_opt.dataDir;
    return true;
}

// The player's folder checked and locked: 0, or the exit code with the reason told.
int openDataFolder(std::unique_ptr<DataFolderLock>& lock, std::string& note) {
    std::string error;
    if (!DataFolder::prepare(g_opt.dataDir, error, note)) {
        std::fprintf(stderr, "knockabout: --data-dir %s: %s\n", g_opt.dataDir.c_str(), error.c_str());
        return 2;
    }
    // A second game on this folder would write over this one's progress: it stops here instead.
    if (!(lock = DataFolderLock::acquire(g_opt.dataDir, error))) {
        std::fprintf(stderr, "knockabout: --data-dir %s: %s\n", g_opt.dataDir.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

bool readBuildList(const std::string& contentDir, std::vector<std::string>& scenes) {
    std::vector<ContentError> errors;
    if (BuildList::read(contentDir, scenes, errors)) return true;
    for (auto& e : errors) std::fprintf(stderr, "knockabout: %s\n", e.text().c_str());
    return false;
}

}  // namespace

const AppOptions& App::options() { return g_opt; }
void App::setPresenterFactory(PresenterFactory f) { factory() = std::move(f); }
Event<Engine&>& App::onEngineReady() {
    static auto* e = new Event<Engine&>();
    return *e;
}
Event<Engine&>& App::onFrameEnd() {
    static auto* e = new Event<Engine&>();
    return *e;
}
void App::claimRunLength() { g_opt.runEndsItself = true; }

long App::pictureRunFrames(const AppOptions& o) {
    if (!o.headless || o.screenshot.empty() || o.frames >= 0 || o.seconds >= 0 || o.runEndsItself) return o.frames;
    return o.screenshotFrame >= 0 ? o.screenshotFrame : kPictureFrames;
}

void App::requestExit(int code) {
    g_exitCode = code;
    g_exitRequested = true;
}
int App::exitCode() { return g_exitCode; }
void App::setLastLine(std::string line) {
    g_lastLine = std::move(line);
    g_hasLastLine = true;
}

// NOLINTNEXTLINE(bugprone-exception-escape): as in App.h
int App::main(int argc, char** argv) {
    int rc = CommandLine::parse(argc, argv);
    if (rc >= 0) return rc;
    StopSignal::install();
    TempDataDirCleanup cleanup;  // declared before the engine: runs after it has flushed
    std::unique_ptr<SessionReplayer> replay;
    if (!SessionReplayer::file().empty() && !(replay = std::make_unique<SessionReplayer>())->load(g_opt)) return 2;

    std::string contentDir = resolveContentDir();
    if (g_checkContent) {
        std::string dir = g_checkDir.empty() ? contentDir : g_checkDir;
        auto errors = CheckContent(dir);
        for (auto& e : errors) std::fprintf(stderr, "%s\n", e.text().c_str());
        std::printf("content %s: %zu error%s\n", dir.c_str(), errors.size(), errors.size() == 1 ? "" : "s");
        return errors.empty() ? 0 : 1;
    }

    bool wantPicture = !g_opt.screenshot.empty();
    if (!g_opt.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        Log::warning("no display: running headless");
        g_opt.headless = true;
    }

    // Otherwise `--headless --screenshot shot.png` would wait for a last frame that never comes.
    g_opt.frames = pictureRunFrames(g_opt);

    EngineConfig cfg;
    cfg.contentDir = contentDir;
    cfg.headless = g_opt.headless;
    cfg.manualClock = g_opt.headless;
    cfg.interactive = !g_opt.headless;
    cfg.recordingFile = SessionRecorder::file();
    if (!loadSettings(contentDir, cfg.settings)) return 2;
    // What --check-content passes the game starts: a bad build.json is named here, not met as a loop later.
    std::vector<std::string> scenes;
    if (!readBuildList(contentDir, scenes)) return 1;
    if (replay) replay->configure(cfg);
    if (!chooseDataDir()) return 1;
    std::string folderNote;
    std::unique_ptr<DataFolderLock> folderLock;  // held until the process ends
    if (int failed = openDataFolder(folderLock, folderNote)) return failed;
    cfg.dataDir = g_opt.dataDir;
    std::string logError;
    if (g_logFile && !Log::setFile(g_opt.dataDir + "/knockabout.log", &logError))
        Log::errorf("--log-file: {}; the log goes to the console only", logError);
    if (!folderNote.empty()) Log::warning(folderNote);

    Random::InitState(g_opt.seed);
    if (g_opt.headless) CommandLine::has("--window") ? Screen::set(g_opt.windowWidth, g_opt.windowHeight) : Screen::set(1080, 1920);
    DeviceInfo::configure(cfg.settings.contains("device") ? cfg.settings["device"] : nlohmann::json(), "settings \"device\"");
    Network::setOffline(g_opt.offline);
    Network::setSwitchFile(g_opt.dataDir + "/network");
    if (replay && !replay->prepareMachine(g_opt.dataDir)) return 1;

    Engine engine(cfg);
    engine.setBuildOrder(scenes);
    std::unique_ptr<Presenter> presenter;
    if (!g_opt.headless || wantPicture) {
        if (!openPresenter(engine, presenter)) return 1;
    }
    engine.setRenderEnabled(presenter != nullptr);

    onEngineReady().raise(engine);
    std::unique_ptr<SessionRecorder> recorder;
    if (!SessionRecorder::file().empty()) {
        std::string err;
        recorder = std::make_unique<SessionRecorder>();
        if (!recorder->begin(engine, g_opt.seed, g_opt.offline, err)) {
            std::fprintf(stderr, "knockabout: %s\n", err.c_str());
            return 1;
        }
    }
    if (replay) replay->start(engine);
    if (engine.buildOrder().empty()) {
        Log::errorf("{}/build.json lists no scenes", contentDir);
        return 1;
    }
    engine.LoadSceneNow(engine.buildOrder().front());

    while (!g_exitRequested && !engine.quitRequested() && !StopSignal::requested()) {
        if (!engine.failedScene().empty()) {
            // Playing on would be a game with pieces missing (or no level at all).
            std::fprintf(stderr, "knockabout: the content in %s is damaged: scene \"%s\" loaded with the errors above "
                                 "(--check-content %s lists them all)\n", contentDir.c_str(), engine.failedScene().c_str(),
                         contentDir.c_str());
            g_exitCode = 1;
            break;
        }
        if (presenter && !presenter->pump()) break;
        engine.Step();
        if (presenter) presenter->present(engine.frameCount());
        onFrameEnd().raise(engine);
        if (g_opt.frames >= 0 && engine.frameCount() >= g_opt.frames) break;
        if (g_opt.seconds >= 0 && engine.realTime() + 1e-9 >= g_opt.seconds) break;
    }
    if ((recorder || replay) && engine.frameCount() > 0) {
        uint64_t hash = Physics::StateHash();
        std::printf("state hash: %s\n", SessionRecording::hashText(hash).c_str());
        if (recorder) recorder->end(engine.frameCount(), hash);
        if (replay && SessionRecording::hashText(hash) != replay->recordedHash()) {
            std::fprintf(stderr, "knockabout: --replay %s: the recording ended with state hash %s\n", SessionReplayer::file().c_str(),
                         replay->recordedHash().c_str());
            if (g_exitCode == 0) g_exitCode = 1;
        }
    }
    if (g_hasLastLine) std::printf("%s\n", g_lastLine.c_str());
    std::fflush(stdout);
    engine.SendApplicationQuit();
    if (presenter) presenter->finish();
    presenter.reset();
    if (!SaveReport::atExit(engine, recorder.get()) && g_exitCode == 0) g_exitCode = 1;
    return g_exitCode;
}

}  // namespace engine
