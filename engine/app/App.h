#pragma once
// The `knockabout` program: options, the engine, a window or a headless
// run, the frame loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/app/CommandLine.h"
#include "engine/core/Event.h"

namespace engine {

class Engine;

struct AppOptions {
    bool headless = false;
    long frames = -1;        // stop after N frames (-1: no limit)
    double seconds = -1;     // stop after S unscaled seconds (-1: no limit)
    uint64_t seed = 12345;   // fixed default: the same command gives the same run
    bool seedGiven = false;
    std::string dataDir;     // empty: headless runs get a fresh temporary folder
    std::string settingsFile;
    std::string contentDir;
    bool offline = false;
    std::string screenshot;  // PNG path; renders offscreen when headless
    long screenshotFrame = -1;  // frame to capture (-1: the last)
    bool runEndsItself = false; // a layer above (the autoplay bot) ends the run
    int windowWidth = 540, windowHeight = 960;
};

// A window (or offscreen surface) that shows the engine's frames.
class Presenter {
public:
    virtual ~Presenter() = default;
    // Polls window events into the input layer; false when the user closed it.
    virtual bool pump() = 0;
    // After the frame's Render phase: swap, or capture a screenshot.
    virtual void present(long frame) = 0;
    // Once, before the program exits (a last-frame screenshot is written
    // here); false when a picture that was asked for could not be written.
    virtual bool finish() { return true; }
};

// One run of the program: its command line, options, presenter factory,
// hooks and exit state. main makes one, the modules register into it, and
// run() plays it; nothing of it is process-wide but the interrupt flag.
class App {
public:
    App() = default;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Parses argv and runs the program; returns its exit code.
    // NOLINTNEXTLINE(bugprone-exception-escape): taken for the program's main; nothing is caught there
    int run(int argc, char** argv);

    CommandLine& commandLine() { return commandLine_; }
    // The engine's own command-line options (engine/app's registration).
    void registerOptions();
    const AppOptions& options() const { return opt_; }
    // Set by engine/app's registration (the window); null: no presentation possible.
    using PresenterFactory = std::function<std::unique_ptr<Presenter>(Engine&, const AppOptions&, std::string& error)>;
    void setPresenterFactory(PresenterFactory f);

    // Layers above the engine hook in here (the autoplay bot, services).
    Event<Engine&>& onEngineReady() { return engineReady_; }  // before the first scene loads
    Event<Engine&>& onFrameEnd() { return frameEnd_; }        // after each frame
    // Ends the run after this frame with the given exit code.
    void requestExit(int code);
    // The run's last line on stdout, printed as it ends (after the state
    // hash of a recorded or replayed session): the autoplay summary.
    void setLastLine(std::string line);
    // Called while options are parsed by a layer that will end the run itself.
    void claimRunLength();
    // A headless picture run with no length of its own stops after the
    // captured frame (the screenshot frame, else frame 300); -1: no limit.
    static constexpr long kPictureFrames = 300;
    static long pictureRunFrames(const AppOptions& o);
    int exitCode() const { return exitCode_; }

private:
    struct Run;  // the run once its engine is made (App.cpp)
    std::vector<Option> engineOptions();
    bool loadSettings(const std::string& contentDir, nlohmann::json& out) const;
    bool openPresenter(Engine& engine, std::unique_ptr<Presenter>& presenter);
    std::string resolveContentDir() const;
    bool chooseDataDir();

    CommandLine commandLine_;
    AppOptions opt_;
    PresenterFactory factory_;
    Event<Engine&> engineReady_, frameEnd_;
    int exitCode_ = 0;
    bool exitRequested_ = false;
    bool checkContent_ = false;  // --check-content [DIR]
    std::string checkDir_;
    bool logFile_ = false;  // --log-file
    std::optional<std::string> lastLine_;
    std::string tempDataDir_;  // made for this headless run, removed at exit
};

}  // namespace engine
