#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputService.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DebugOverlay.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {
// Depth-first over active objects in drawing order.
void walk(Transform& t, const std::function<void(SceneObject&)>& f) {
    SceneObject& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    f(o);
    for (Transform* c : t.children()) walk(*c, f);
}

// Rectangles are x, y, width, height. Disjoint ones give size 0, not a negative size: 0..10 and
// 20..30 give x0 = 20, x1 = 10 and width 0.
Vec4 intersect(const Vec4& a, const Vec4& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Like walk, with the clip rectangle of the RectMask2Ds above each object.
void walkClipped(Transform& t, bool clipped, Vec4 clip, const std::function<void(SceneObject&, bool, const Vec4&)>& f) {
    SceneObject& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    // Called before the object's own mask is applied, so a mask clips its descendants but not
    // itself. clip and clipped are copies, so siblings are unaffected.
    f(o, clipped, clip);
    if (RectMask2D* m = o.GetComponent<RectMask2D>(); m && m->enabled())
        if (RectTransform* rt = o.GetComponent<RectTransform>()) {
            Vec4 r = rt->screenRect();
            clip = clipped ? intersect(clip, r) : r;
            clipped = true;
        }
    for (Transform* c : t.children()) walkClipped(*c, clipped, clip, f);
}

bool inside(const Vec4& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w; }
}  // namespace

UiSystem::UiSystem(Engine& e) : engine_(e) {
    e.service<InputService>();  // its latch runs before our routing
    e.service<DebugOverlay>();
    frameHook_ = e.addHook(Phase::FrameBegin, [this] {
        // Layout goes first so that hit tests use this frame's rectangles.
        layout();
        routePointer();
    }, 50);
    renderHook_ = e.addHook(Phase::Render, [this] { draw(); }, -10);
}

UiSystem::~UiSystem() {
    engine_.removeHook(frameHook_);
    engine_.removeHook(renderHook_);
    for (RectTransform* r : rects_) r->ui_ = nullptr;
}

void UiSystem::track(RectTransform* r) {
    if (r->ui_) return;
    r->ui_ = this;
    r->uiIndex_ = rects_.size();
    rects_.push_back(r);
}

void UiSystem::untrack(RectTransform* r) {
    if (r->ui_ != this) return;
    RectTransform* last = rects_.back();
    rects_[r->uiIndex_] = last;
    last->uiIndex_ = r->uiIndex_;
    rects_.pop_back();
    r->ui_ = nullptr;
}

void UiSystem::addCanvas(Canvas* c) {
    Ref<Canvas> r(c);
    for (auto& x : canvases_)
        if (x == r) return;
    canvases_.push_back(r);
}

void UiSystem::removeCanvas(Canvas* c) {
    Ref<Canvas> r(c);
    // Entries whose canvas is gone are dropped along the way.
    std::erase_if(canvases_, [&](const Ref<Canvas>& x) { return x == r || !x; });
}

// Into a buffer of the caller's: each frame sorts them afresh, allocating nothing.
const std::vector<Canvas*>& UiSystem::sortedCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRoot()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void UiSystem::layoutAll() {
    laidOutW_ = Screen::width();
    laidOutH_ = Screen::height();
    for (Canvas* c : sortedCanvases(layoutCanvases_))
        if (RectTransform* rt = c->GetComponent<RectTransform>()) {
            rt->applyTree();
            c->laidOutSize_ = c->canvasSize();
        }
}

void UiSystem::layout() {
    if (Screen::width() != laidOutW_ || Screen::height() != laidOutH_) return layoutAll();
    for (auto& ref : canvases_) {
        Canvas* c = ref.get();
        if (!c || !c->isActiveAndEnabled() || !c->isRoot()) continue;
        // Its scaling fields may have been written directly.
        Vec2 size = c->canvasSize();
        if (size == c->laidOutSize_) continue;
        if (RectTransform* rt = c->GetComponent<RectTransform>()) rt->applyTree();
        c->laidOutSize_ = size;
    }
    // Only what a frame changed is placed; placing a rectangle places its
    // subtree, which brings the rectangles under it up to date too.
    for (size_t i = 0; i < rects_.size(); ++i) {
        RectTransform* r = rects_[i];
        if (!r->needsPlacing()) continue;
        Canvas* c = r->canvas();
        if (c && c->isActiveAndEnabled()) r->applyTree();
    }
}

Graphic* UiSystem::raycast(Vec2 p) {
    const auto& canvases = sortedCanvases(rayCanvases_);
    std::vector<Graphic*>& hits = rayHits_;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        hits.clear();
        walkClipped((*it)->transform(), false, Vec4(0), [&](SceneObject& o, bool clipped, const Vec4& clip) {
            if (clipped && !inside(clip, p)) return;
            o.ForEachComponent<Graphic>([&](Graphic* g) {
                if (g->enabled() && g->raycastTarget && g->rectTransform().Contains(p)) hits.push_back(g);
            });
        });
        if (!hits.empty()) return hits.back();  // drawn last = on top
    }
    return nullptr;
}

// Raycasts at most once between two routePointer() calls, then answers from the stored result.
bool UiSystem::pointerOverUI() {
    if (!overUIKnown_) {
        Vec3 mp = Input::mousePosition();
        overUI_ = raycast({mp.x, mp.y}) != nullptr;
        overUIKnown_ = true;
    }
    return overUI_;
}

void UiSystem::routePointer() {
    Vec3 mp = Input::mousePosition();
    Vec2 p(mp.x, mp.y);
    // Hit-testing walks every control: only on a press or release, or when
    // someone asks what is under the pointer (pointerOverUI).
    overUIKnown_ = false;
    Graphic* hit = nullptr;
    if (Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0)) {
        hit = raycast(p);
        overUI_ = hit != nullptr;
        overUIKnown_ = true;
    }
    if (Input::GetMouseButtonDown(0)) {
        pressOverUI_ = overUI_;
        Selectable* s = hit ? hit->GetComponentInParent<Selectable>() : nullptr;
        pressed_ = Ref<Selectable>(s);
        if (s && s->isActiveAndEnabled()) s->OnPointerDown(p);
    } else if (Input::GetMouseButton(0)) {
        if (Selectable* s = pressed_.get()) s->OnDrag(p);
    }
    if (Input::GetMouseButtonUp(0)) {
        if (Selectable* s = pressed_.get()) {
            Selectable* under = hit ? hit->GetComponentInParent<Selectable>() : nullptr;
            s->OnPointerUp(p, under == s);
        }
        pressed_.reset();
    }
    refreshVisuals();
}

// Every control under an active canvas shows its state each frame (scripts
// write `interactable` and the colours directly). Which controls those are
// only changes with the tree: the walk that finds them runs when the tree or
// the canvases changed, not every frame.
void UiSystem::refreshVisuals() {
    const auto& canvases = sortedCanvases(visualCanvases_);
    if (engine_.structureEpoch() != visualsEpoch_ || canvases != visualsFrom_) {
        visualsEpoch_ = engine_.structureEpoch();
        visualsFrom_ = canvases;
        visuals_.clear();
        for (Canvas* c : canvases)
            walk(c->transform(),
                 [this](SceneObject& o) { o.ForEachComponent<Selectable>([this](Selectable* s) { visuals_.push_back(s); }); });
    }
    // Showing a state changes no tree: the list stays valid throughout.
    for (Selectable* s : visuals_) s->updateVisual();
}

void UiSystem::draw() {
    layout();
    Renderer& r = engine_.service<Renderer>();
    for (Canvas* c : sortedCanvases(drawCanvases_)) {
        DrawList2D& list = r.overlay(c->sortingOrder);
        walkClipped(c->transform(), false, Vec4(0), [&](SceneObject& o, bool clipped, const Vec4& clip) {
            bool clipSet = false;
            o.ForEachComponent<Graphic>([&](Graphic* g) {
                if (!clipSet) list.setClip(clipped, clip), clipSet = true;
                if (g->enabled()) g->emit(list);
            });
        });
        list.setClip(false);
    }
}

}  // namespace engine
