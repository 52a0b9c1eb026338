#pragma once
// A yardstick for the renderer: the GL work of one frame of the current
// scene (one instance upload, the shadow pass, the colour pass, the sky and
// the UI overlay) worked out once and then replayed through the renderer's
// own programs, with none of the per-frame engine work. A benchmark times
// our frames against it in the same run, so a busy machine slows both.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

class RawFrameLoop {
public:
    explicit RawFrameLoop(Engine& e);
    ~RawFrameLoop();
    RawFrameLoop(const RawFrameLoop&) = delete;
    RawFrameLoop& operator=(const RawFrameLoop&) = delete;

    // Captures the scene as it stands for a width x height target (runs one
    // engine frame to copy its UI overlay); false with the reason when the
    // GL side cannot start.
    bool init(int width, int height, std::string& error);
    // One replayed frame into the renderer's target (no glFinish).
    void frame();
    // Draw calls issued so far.
    int drawCalls() const;
    // The passes of a frame, for per-pass timings: "upload", "shadow",
    // "clear", "lit" (cleared first), "sky", "ui".
    static const std::vector<std::string_view>& passes();
    void pass(std::string_view name);

private:
    struct State;
    Engine& engine_;
    std::unique_ptr<State> s_;
};

}  // namespace engine
