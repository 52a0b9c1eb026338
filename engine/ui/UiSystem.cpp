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
}  // namespace

UiSystem::UiSystem(Engine& e) : engine_(e) {
    e.service<InputService>();  // its latch runs before our routing
    e.service<DebugOverlay>();
    frameHook_ = e.addHook(Phase::FrameBegin, [this] {
        layout();
        routePointer();
    }, 50);
    renderHook_ = e.addHook(Phase::Render, [this] { draw(); }, -10);
}

UiSystem::~UiSystem() {
    engine_.removeHook(frameHook_);
    engine_.removeHook(renderHook_);
}

void UiSystem::addCanvas(Canvas* c) {
    Ref<Canvas> r(c);
    for (auto& x : canvases_)
        if (x == r) return;
    canvases_.push_back(r);
}

void UiSystem::removeCanvas(Canvas* c) {
    Ref<Canvas> r(c);
    std::erase_if(canvases_, [&](const Ref<Canvas>& x) { return x == r || !x; });
}

std::vector<Canvas*> UiSystem::sortedCanvases() {
    std::vector<Canvas*> out;
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRoot()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void UiSystem::layout() {
    for (Canvas* c : sortedCanvases())
        if (RectTransform* rt = c->GetComponent<RectTransform>()) rt->applyTree();
}

Graphic* UiSystem::raycast(Vec2 p) {
    auto canvases = sortedCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        std::vector<Graphic*> hits;
        walk((*it)->transform(), [&](SceneObject& o) {
            for (Graphic* g : o.GetComponents<Graphic>())
                if (g->enabled() && g->raycastTarget && g->rectTransform().Contains(p)) hits.push_back(g);
        });
        if (!hits.empty()) return hits.back();  // drawn last = on top
    }
    return nullptr;
}

void UiSystem::routePointer() {
    Vec3 mp = Input::mousePosition();
    Vec2 p(mp.x, mp.y);
    Graphic* hit = raycast(p);
    overUI_ = hit != nullptr;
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
    for (Canvas* c : sortedCanvases())
        walk(c->transform(), [](SceneObject& o) {
            for (Selectable* s : o.GetComponents<Selectable>()) s->updateVisual();
        });
}

void UiSystem::draw() {
    layout();
    Renderer& r = engine_.service<Renderer>();
    for (Canvas* c : sortedCanvases()) {
        DrawList2D& list = r.overlay(c->sortingOrder);
        walk(c->transform(), [&](SceneObject& o) {
            for (Graphic* g : o.GetComponents<Graphic>())
                if (g->enabled()) g->emit(list);
        });
    }
}

}  // namespace engine
