/*
 * Takes the program from its command line to its exit code. Option handlers fill opt_, which run
 * then turns into an engine configuration, a locked data folder, an optional presenter and an
 * optional recorder or replayer, before it loads the first scene and steps frames until something
 * ends the loop. Options and the presenter factory must be registered before run, which parses at
 * once. Setup failures return early with 1 or 2, while later ones go through exitCode_. The order
 * of the locals in run matters, since they are destroyed in reverse.
 */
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
// Removes the temporary data folder of a headless run on every way out of main.
struct TempDataDirCleanup {
    // A reference, since the name is still empty when run declares this object; chooseDataDir
    // fills it in later.
    std::string& dir;
    ~TempDataDirCleanup() {
        if (dir.empty()) return;
        // With --log-file the log lies inside this folder, so the logger lets go of it before the
        // folder is removed.
        Log::setFile({});
        // The error_code form reports failure without throwing, which a destructor must not do.
        std::error_code ec;
        fs::remove_all(dir, ec);
        dir.clear();
    }
};

// Returns an empty string on success, else the message to show. The whole text must be a number:
// "12x" stops from_chars at the x and is refused, as is an empty value, and out keeps its old
// value. For an unsigned T a minus sign is refused too.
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
        // stod stops at the first character it cannot use, so "10s" gives 10 with used at 2 of 3
        // characters and is refused. Its own exceptions, for text without a number or out of
        // range, end in the same message.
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

}  // namespace

// The engine's own options; App::registerOptions adds them.
std::vector<Option> App::engineOptions() {
    // Each handler gets the option's value and returns an empty string to accept it or the reason
    // for refusing it. The handlers capture this, so the App must stay where it is for as long as
    // the options are in use.
    return {
        {{"--help", "", "show this help and exit", "engine"}, [](const std::string&) { return std::string(); }},
        {{"--version", "", "print the version and exit", "engine"}, [](const std::string&) { return std::string(); }},
        {{"--headless", "", "run without a window (a manual clock, a fixed screen: 1080x1920 unless --window)", "engine"},
         [this](const std::string&) {
             opt_.headless = true;
             return std::string();
         }},
        {{"--frames", "N", "stop after N frames", "engine"},
         [this](const std::string& v) { return parseNumber<long>(v, opt_.frames, 0); }},
        {{"--seconds", "S", "stop after S seconds of unscaled time", "engine"},
         [this](const std::string& v) { return parseSeconds(v, opt_.seconds); }},
        {{"--seed", "N", "seed of the random draws (headless default: 12345)", "engine"},
         [this](const std::string& v) {
             opt_.seedGiven = true;
             return parseNumber<uint64_t>(v, opt_.seed, 0);
         }},
        {{"--data-dir", "DIR", "folder for preferences and service files (headless default: a fresh temporary one)", "engine"},
         [this](const std::string& v) {
             if (v.empty()) return std::string("expected a folder");
             opt_.dataDir = v;
             return std::string();
         }},
        {{"--settings", "FILE", "service settings (JSON, a section per service) over the shipped ones", "engine"},
         [this](const std::string& v) {
             // With an error_code, a path that cannot be examined gives the same message as a
             // missing file instead of an exception.
             std::error_code ec;
             if (!fs::is_regular_file(v, ec)) return "no such file '" + v + "'";
             opt_.settingsFile = v;
             return std::string();
         }},
        {{"--content", "DIR", "content folder (default: the shipped content/)", "engine"},
         [this](const std::string& v) {
             std::error_code ec;
             if (!fs::is_directory(v, ec)) return "no such folder '" + v + "'";
             opt_.contentDir = v;
             return std::string();
         }},
        {{"--check-content", "[DIR]", "load every content document, report every error, exit 1 on any", "engine"},
         [this](const std::string& v) {
             // Only noted here; run does the check after parsing, so a --content given later on
             // the command line still counts.
             checkContent_ = true;
             checkDir_ = v;
             return std::string();
         }},
        {{"--offline", "", "start as if the network were unreachable (at run time: write off or on to <data-dir>/network)",
          "engine"},
         [this](const std::string&) {
             opt_.offline = true;
             return std::string();
         }},
        {{"--log-file", "", "also write the log to <data-dir>/knockabout.log", "engine"},
         [this](const std::string&) {
             logFile_ = true;
             return std::string();
         }},
        {{"--screenshot", "FILE", "write a PNG of a frame (offscreen when headless)", "render"},
         [this](const std::string& v) {
             if (v.empty()) return std::string("expected a file name");
             opt_.screenshot = v;
             return std::string();
         }},
        {{"--screenshot-frame", "N", "the frame to capture (default: the last)", "render"},
         [this](const std::string& v) { return parseNumber<long>(v, opt_.screenshotFrame, 0); }},
        {{"--window", "WxH", "window size (default 540x960; headless pictures 1080x1920)", "render"},
         [this](const std::string& v) {
             int w = 0, h = 0;
             // "800x" fills only one number and is refused, and so is "63x900" for a side under
             // 64. The options change only when both sides pass.
             if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64)
                 return "expected WIDTHxHEIGHT, got '" + v + "'";
             opt_.windowWidth = w;
             opt_.windowHeight = h;
             return std::string();
         }},
    };
}

namespace {
// A variable that is set but empty counts as unset. With neither variable, the folder is relative
// to the working directory.
std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/knockabout";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/knockabout";
    return ".knockabout";
}

}  // namespace

// Shipped defaults (content/settings/<section>.json), then --settings over them.
bool App::loadSettings(const std::string& contentDir, nlohmann::json& out) const {
    out = nlohmann::json::object();
    std::vector<ContentError> errors;
    if (!SettingsFiles::read(contentDir, out, errors)) {
        for (auto& e : errors) std::fprintf(stderr, "knockabout: %s\n", e.text().c_str());
        return false;
    }
    std::string error;
    if (!opt_.settingsFile.empty()) {
        nlohmann::json user;
        if (!JsonDocument::readFile(opt_.settingsFile, user, error)) {
            std::fprintf(stderr, "knockabout: --settings %s\n", error.c_str());
            return false;
        }
        if (!user.is_object()) {
            std::fprintf(stderr, "knockabout: --settings %s: expected an object with a section per service\n",
                         opt_.settingsFile.c_str());
            return false;
        }
        // Sections merge key by key: a shipped {"a": 1, "b": 2} with a user's {"a": 5} gives {"a":
        // 5, "b": 2}. By the merge-patch rules a null removes its key. When either side is not an
        // object, or the section is new, the user's value is taken whole.
        for (auto& [k, v] : user.items()) {
            if (out.contains(k) && out[k].is_object() && v.is_object()) out[k].merge_patch(v);
            else out[k] = v;
        }
    }
    return true;
}

// A window, or an offscreen target for a picture. A window that cannot open
// falls back to headless; false (reported) when a wanted picture cannot be made.
bool App::openPresenter(Engine& engine, std::unique_ptr<Presenter>& presenter) {
    // True with an empty presenter means the run goes on without drawing; run then switches
    // rendering off.
    if (!factory_) {
        Log::warning("this build has no renderer: running headless");
        return true;
    }
    std::string err;
    presenter = factory_(engine, opt_, err);
    if (!presenter) {
        // A headless run only gets here when a picture was asked for, so there is nothing to fall
        // back to.
        if (opt_.headless) {
            std::fprintf(stderr, "knockabout: cannot render offscreen: %s\n", err.c_str());
            return false;
        }
        Log::warningf("no window ({}): running headless", err);
    }
    return true;
}

// --content, else KB_CONTENT_DIR, else the build's default.
std::string App::resolveContentDir() const {
    if (!opt_.contentDir.empty()) return opt_.contentDir;
    if (const char* env = std::getenv("KB_CONTENT_DIR")) return env;
#ifdef KB_DEFAULT_CONTENT_DIR
    return KB_DEFAULT_CONTENT_DIR;
#else
    return "content";
#endif
}

// Without --data-dir: a fresh temporary folder for headless runs (they never
// touch a player's progress, and it is removed at exit), else the player's.
bool App::chooseDataDir() {
    if (!opt_.dataDir.empty()) return true;
    if (!opt_.headless) {
        opt_.dataDir = defaultDataDir();
        return true;
    }
    // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy
    // of the pattern.
    std::string tmpl = (fs::temp_directory_path() / "knockabout-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::fprintf(stderr, "knockabout: cannot make a temporary data folder\n");
        return false;
    }
    opt_.dataDir = buf.data();
    // Set only on this path, so the cleanup in run never deletes a folder the user named or the
    // player's own.
    tempDataDir_ = opt_.dataDir;
    return true;
}

void App::registerOptions() { commandLine_.addOptions(engineOptions()); }
void App::setPresenterFactory(PresenterFactory f) { factory_ = std::move(f); }
void App::claimRunLength() { opt_.runEndsItself = true; }

namespace {
// The player's folder checked and locked: 0, or the exit code with the reason told.
int openDataFolder(const std::string& dataDir, std::unique_ptr<DataFolderLock>& lock, std::string& note) {
    // Returns 2 for a folder that cannot be used and 1 for one that cannot be locked. The lock is
    // handed to the caller, who must keep it for as long as the folder is in use. The note is
    // passed back rather than logged, because the log file is not open yet.
    std::string error;
    if (!DataFolder::prepare(dataDir, error, note)) {
        std::fprintf(stderr, "knockabout: --data-dir %s: %s\n", dataDir.c_str(), error.c_str());
        return 2;
    }
    // A second game on this folder would write over this one's progress: it stops here instead.
    if (!(lock = DataFolderLock::acquire(dataDir, error))) {
        std::fprintf(stderr, "knockabout: --data-dir %s: %s\n", dataDir.c_str(), error.c_str());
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

// Gives a headless picture run an end when nothing else does. With --screenshot-frame 30 and no
// other limit it returns 30, without a frame number kPictureFrames, and with --frames 10 it stays
// at 10. A negative frames or seconds means not set.
long App::pictureRunFrames(const AppOptions& o) {
    if (!o.headless || o.screenshot.empty() || o.frames >= 0 || o.seconds >= 0 || o.runEndsItself) return o.frames;
    return o.screenshotFrame >= 0 ? o.screenshotFrame : kPictureFrames;
}

// Only leaves a request: the frame in progress is finished and the loop in run stops before the
// next one. With several calls the last code wins.
void App::requestExit(int code) {
    exitCode_ = code;
    exitRequested_ = true;
}
void App::setLastLine(std::string line) { lastLine_ = std::move(line); }

int App::run(int argc, char** argv) {
    int rc = commandLine_.parse(argc, argv);
    // Zero or more is a finished run's exit code; a negative result means go on.
    if (rc >= 0) return rc;
    StopSignal::install();
    TempDataDirCleanup cleanup{tempDataDir_};  // declared before the engine: runs after it has flushed
    std::unique_ptr<SessionReplayer> replay;
    // The replayer is handed opt_, so it loads before the code below starts reading the options.
    if (!SessionReplayer::file().empty() && !(replay = std::make_unique<SessionReplayer>())->load(commandLine_, opt_)) return 2;

    std::string contentDir = resolveContentDir();
    // Returns before a data folder is chosen or an engine is built, so a check can run beside a
    // game that holds its folder's lock.
    if (checkContent_) {
        std::string dir = checkDir_.empty() ? contentDir : checkDir_;
        auto errors = CheckContent(dir);
        for (auto& e : errors) std::fprintf(stderr, "%s\n", e.text().c_str());
        std::printf("content %s: %zu error%s\n", dir.c_str(), errors.size(), errors.size() == 1 ? "" : "s");
        return errors.empty() ? 0 : 1;
    }

    bool wantPicture = !opt_.screenshot.empty();
    // Must come before the lines that read opt_.headless: the frame limit, the clock and the data
    // folder all follow from it, so a run without a display also gets the manual clock and a
    // temporary folder.
    if (!opt_.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        Log::warning("no display: running headless");
        opt_.headless = true;
    }

    // Otherwise `--headless --screenshot shot.png` would wait for a last frame that never comes.
    opt_.frames = pictureRunFrames(opt_);

    EngineConfig cfg;
    cfg.contentDir = contentDir;
    cfg.headless = opt_.headless;
    cfg.manualClock = opt_.headless;
    cfg.interactive = !opt_.headless;
    cfg.recordingFile = SessionRecorder::file();
    if (!loadSettings(contentDir, cfg.settings)) return 2;
    // What --check-content passes the game starts: a bad build.json is named here, not met as a loop later.
    std::vector<std::string> scenes;
    if (!readBuildList(contentDir, scenes)) return 1;
    // Comes after the settings are loaded, so the replay can change them, and before dataDir is
    // set, which therefore stays this run's own.
    if (replay) replay->configure(cfg);
    if (!chooseDataDir()) return 1;
    std::string folderNote;
    // Declared after cleanup and before the engine: on the way out the engine goes first, then the
    // lock, then a temporary folder.
    std::unique_ptr<DataFolderLock> folderLock;  // held until the process ends
    if (int failed = openDataFolder(opt_.dataDir, folderLock, folderNote)) return failed;
    cfg.dataDir = opt_.dataDir;
    std::string logError;
    // The log file can only be opened once its folder has been prepared. A failure here is
    // reported but does not stop the run.
    if (logFile_ && !Log::setFile(opt_.dataDir + "/knockabout.log", &logError))
        Log::errorf("--log-file: {}; the log goes to the console only", logError);
    if (!folderNote.empty()) Log::warning(folderNote);

    Random::InitState(opt_.seed);
    DeviceInfo::configure(cfg.settings.contains("device") ? cfg.settings["device"] : nlohmann::json(), "settings \"device\"");

    Engine engine(cfg);
    // The screen and the network are the engine's own (a replay's are the recorded ones).
    if (opt_.headless) commandLine_.has("--window") ? Screen::set(opt_.windowWidth, opt_.windowHeight) : Screen::set(1080, 1920);
    Network::setOffline(opt_.offline);
    Network::setSwitchFile(opt_.dataDir + "/network");
    if (replay && !replay->prepareMachine(opt_.dataDir)) return 1;
    engine.setBuildOrder(scenes);
    std::unique_ptr<Presenter> presenter;
    if (!opt_.headless || wantPicture) {
        if (!openPresenter(engine, presenter)) return 1;
    }
    engine.setRenderEnabled(presenter != nullptr);

    // Listeners run before the first scene loads, and the build order is checked only afterwards,
    // so they may still change it.
    engineReady_.raise(engine);
    std::unique_ptr<SessionRecorder> recorder;
    if (!SessionRecorder::file().empty()) {
        std::string err;
        recorder = std::make_unique<SessionRecorder>();
        // Begins after the listeners and before the first scene, so that scene's loading already
        // falls within the recording.
        if (!recorder->begin(*this, engine, opt_.seed, opt_.offline, err)) {
            std::fprintf(stderr, "knockabout: %s\n", err.c_str());
            return 1;
        }
    }
    if (replay) replay->start(*this, engine);
    if (engine.buildOrder().empty()) {
        Log::errorf("{}/build.json lists no scenes", contentDir);
        return 1;
    }
    engine.LoadSceneNow(engine.buildOrder().front());

    while (!exitRequested_ && !engine.quitRequested() && !StopSignal::requested()) {
        // Tested ahead of each step, so it catches the first scene loaded above as well as one
        // loaded during an earlier step.
        if (!engine.failedScene().empty()) {
            // Playing on would be a game with pieces missing (or no level at all).
            std::fprintf(stderr, "knockabout: the content in %s is damaged: scene \"%s\" loaded with the errors above "
                                 "(--check-content %s lists them all)\n", contentDir.c_str(), engine.failedScene().c_str(),
                         contentDir.c_str());
            exitCode_ = 1;
            break;
        }
        // A false pump ends the run before another frame is played and leaves the exit code as it
        // is.
        if (presenter && !presenter->pump()) break;
        engine.Step();
        if (presenter) presenter->present(engine.frameCount());
        frameEnd_.raise(engine);
        // Tested after the step, so even a limit of 0 plays one frame.
        if (opt_.frames >= 0 && engine.frameCount() >= opt_.frames) break;
        // The small tolerance absorbs rounding: sixty steps of 1/60 s may add up to just under 1,
        // and --seconds 1 would then play one frame too many.
        if (opt_.seconds >= 0 && engine.realTime() + 1e-9 >= opt_.seconds) break;
    }
    // The hash is taken before the quit callbacks run, so what they do to the scene cannot make a
    // recording and its replay differ.
    if ((recorder || replay) && engine.frameCount() > 0) {
        uint64_t hash = Physics::StateHash();
        std::printf("state hash: %s\n", SessionRecording::hashText(hash).c_str());
        if (recorder) recorder->end(engine.frameCount(), hash);
        if (replay && SessionRecording::hashText(hash) != replay->recordedHash()) {
            std::fprintf(stderr, "knockabout: --replay %s: the recording ended with state hash %s\n", SessionReplayer::file().c_str(),
                         replay->recordedHash().c_str());
            // A mismatch fails the run, but a code that is already nonzero is kept.
            if (exitCode_ == 0) exitCode_ = 1;
        }
    }
    if (lastLine_) std::printf("%s\n", lastLine_->c_str());
    std::fflush(stdout);
    engine.SendApplicationQuit();
    // A picture that was asked for and not written fails the run.
    if (presenter && !presenter->finish()) exitCode_ = 1;
    // Released by hand while the engine is still whole, because the factory built it on that
    // engine.
    presenter.reset();
    // Comes after the quit callbacks, so saves they make are covered too. A failure here does not
    // replace an earlier nonzero code.
    if (!SaveReport::atExit(engine, recorder.get()) && exitCode_ == 0) exitCode_ = 1;
    return exitCode_;
}

}  // namespace engine
