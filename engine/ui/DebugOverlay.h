#pragma once
// A small panel in the top left corner: frame rate and time, draw calls and
// triangles of the last frame, and any lines other modules add (physics
// bodies, ...). F3 shows and hides it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class DebugOverlay {
public:
    explicit DebugOverlay(Engine& e);
    ~DebugOverlay();
    DebugOverlay(const DebugOverlay&) = delete;

    bool visible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }
    // Lines shown as "label value" for every engine (process-wide).
    static void addLine(const std::string& label, std::function<std::string()> value);
    // The panel's lines as they would show now.
    std::vector<std::string> lines() const;

private:
    void frame();
    void draw();
    Engine& engine_;
    Engine::HookId frameHook_ = 0, renderHook_ = 0;
    bool visible_ = false;
    double smoothMs_ = 16.7;
};

}  // namespace engine
