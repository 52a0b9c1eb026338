#pragma once
// The SDL presenter: a resizable, high-DPI aware portrait window with a GL
// 3.3 core context, or (headless, for --screenshot) a hidden window on
// SDL's offscreen driver that renders into its own framebuffer and writes
// a PNG. Registered with App at start-up.
#include <memory>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Math.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class RenderTarget;
class Renderer;

class Window : public Presenter {
public:
    // Null with error when no window or context can be made.
    static std::unique_ptr<Window> open(Engine& e, const AppOptions& o, std::string& error);
    ~Window() override;

    bool pump() override;
    void present(long frame) override;
    bool finish() override;

    bool offscreen() const { return offscreen_; }
    // One SDL event into the input layer (pump() calls it); false on quit.
    bool handleEvent(const SDL_Event& ev);
    // Writes the last rendered frame as PNG; false (logged) on failure.
    bool writeScreenshot(const std::string& path);

private:
    Window(Engine& e, const AppOptions& o);
    void updateSize();
    Vec2 toPixels(float x, float y) const;

    Engine& engine_;
    bool backgrounded_ = false;  // focus lost, not yet regained
    AppOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    std::unique_ptr<RenderTarget> target_;
    int drawableW_ = 0, drawableH_ = 0, windowW_ = 0, windowH_ = 0;
    long captureFrame_ = -1;  // -1: keep the last frame
    bool captured_ = false;
    bool screenshotTried_ = false;  // at the capture frame: finish() does not try again
    std::vector<uint8_t> lastPixels_;
};

}  // namespace engine
