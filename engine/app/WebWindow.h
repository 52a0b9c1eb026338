#pragma once
// The browser's presenter: the page's canvas with a WebGL2 context, sized
// to the canvas's CSS box at the device pixel ratio. Touches, mouse and
// keys arrive as DOM events between frames; a hidden page is the app
// sent to the background. engine/app's registration hands it to App in
// place of the desktop's SDL window.
#include <memory>
#include <string>

#include "engine/app/App.h"
#include "engine/core/Math.h"

namespace engine {

class WebWindow : public Presenter {
public:
    static std::unique_ptr<WebWindow> open(Engine& e, const AppOptions& o, std::string& error);
    ~WebWindow() override;

    bool pump() override;
    void present(long) override {}  // the browser shows the frame after the callback

    // Called from the DOM callbacks.
    void updateSize();
    Vec2 toPixels(double cssX, double cssY) const;
    void setHidden(bool hidden);
    Engine& engine() { return engine_; }

private:
    explicit WebWindow(Engine& e) : engine_(e) {}
    void listen();

    Engine& engine_;
    int context_ = 0;
    bool hidden_ = false;
    int width_ = 0, height_ = 0;  // drawing-buffer pixels
    double ratio_ = 1;            // device pixels per CSS pixel
};

}  // namespace engine
