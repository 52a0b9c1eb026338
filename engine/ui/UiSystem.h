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
class RectTransform;
class Selectable;

class UiSystem {
public:
    explicit UiSystem(Engine& e);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;

    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);

    // Places again the rectangles whose placement may have changed since
    // the last pass: a changed field, parent or hand-moved Transform (with
    // everything under them), a canvas whose size changed (the screen or
    // its scaling), every canvas after the screen size changed. An idle
    // frame places nothing. Runs each frame; call after changing the screen
    // size to see the new layout at once.
    void layout();
    // Every rectangle of every root canvas, as each frame did before.
    void layoutAll();

    // How much layout work was done (for tests): rectangles placed and
    // texts whose glyphs were laid out again.
    struct LayoutCounts {
        long placements = 0, textLayouts = 0;
    };
    const LayoutCounts& layoutCounts() const { return counts_; }
    void countPlacement() { ++counts_.placements; }
    void countTextLayout() { ++counts_.textLayouts; }

    // Rectangles watched for changes (an enabled RectTransform registers itself).
    void track(RectTransform* r);
    void untrack(RectTransform* r);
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
    // The active root canvases in drawing order, into out.
    const std::vector<Canvas*>& sortedCanvases(std::vector<Canvas*>& out) const;
    void refreshVisuals();
    Engine& engine_;
    Engine::HookId frameHook_ = 0, renderHook_ = 0;
    std::vector<Ref<Canvas>> canvases_;
    Ref<Selectable> pressed_;
    bool overUI_ = false, pressOverUI_ = false;
    bool overUIKnown_ = false;  // overUI_ is this frame's
    std::vector<RectTransform*> rects_;
    LayoutCounts counts_;
    int laidOutW_ = -1, laidOutH_ = -1;  // the screen of the last pass
    // Buffers kept between frames, one per use (they never nest).
    std::vector<Canvas*> layoutCanvases_, rayCanvases_, visualCanvases_, drawCanvases_;
    std::vector<Graphic*> rayHits_;
    // The controls refreshVisuals found, the canvases and tree it found them in.
    std::vector<Selectable*> visuals_;
    std::vector<Canvas*> visualsFrom_;
    uint64_t visualsEpoch_ = ~0ull;
};

}  // namespace engine
