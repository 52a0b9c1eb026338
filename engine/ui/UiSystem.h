#pragma once
// The per-engine UI service: keeps canvas layouts current, routes the
// primary pointer to the controls under it (press, drag, release-over =
// click), and draws every canvas into the renderer's overlay.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Canvas;
class Graphic;
class Selectable;

class UiSystem {
public:
    explicit UiSystem(Engine& e);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;

    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);

    // Places every rectangle from its fields (runs each frame; call after
    // changing the screen size to see the new layout at once).
    void layout();
    // The topmost raycast target under a screen point, or null.
    Graphic* raycast(Vec2 screenPoint);
    bool pointerOverUI();
    bool pressStartedOverUI() const { return pressOverUI_; }
    Selectable* pressed() const { return pressed_.get(); }

    // Runs pointer routing now (the FrameBegin hook calls it after input).
    void routePointer();
    // Fills the overlay (the Render hook calls it before the renderer draws).
    void draw();

private:
    std::vector<Canvas*> sortedCanvases();
    Engine& engine_;
    Engine::HookId frameHook_ = 0, renderHook_ = 0;
    std::vector<Ref<Canvas>> canvases_;
    Ref<Selectable> pressed_;
    bool overUI_ = false, pressOverUI_ = false;
    bool overUIKnown_ = false;  // overUI_ is this frame's
};

}  // namespace engine
