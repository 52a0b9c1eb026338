#pragma once
// The `knockabout` program: options, the engine, a window or a headless
// run, the frame loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
    // Once, before the program exits (a last-frame screenshot is written here).
    virtual void finish() {}
};

class App {
public:
    // NOLINTNEXTLINE(bugprone-exception-escape): taken for the program's main by its name; nothing is caught there
    static int main(int argc, char** argv);

    // The engine's own command-line options (engine/app's registration).
    static void registerOptions();
    static const AppOptions& options();
    // Set by engine/render's window code; null: no presentation possible.
    using PresenterFactory = std::function<std::unique_ptr<Presenter>(Engine&, const AppOptions&, std::string& error)>;
    static void setPresenterFactory(PresenterFactory f);

    // Layers above the engine hook in here (the autoplay bot, services).
    static Event<Engine&>& onEngineReady();   // before the first scene loads
    static Event<Engine&>& onFrameEnd();      // after each frame
    // Ends the run after this frame with the given exit code.
    static void requestExit(int code);
    // The run's last line on stdout, printed as it ends (after the state
    // hash of a recorded or replayed session): the autoplay summary.
    static void setLastLine(std::string line);
    // Called while options are parsed by a layer that will end the run itself.
    static void claimRunLength();
    // A headless picture run with no length of its own stops after the
    // captured frame (the screenshot frame, else frame 300); -1: no limit.
    static constexpr long kPictureFrames = 300;
    static long pictureRunFrames(const AppOptions& o);
    static int exitCode();
};

}  // namespace engine
