/*
 * Answers game code's questions about the pointer by passing them to the current engine's
 * UiSystem. With no current engine or no UI system the answers are false or null, so callers need
 * no check of their own.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
UiSystem* ui() {
    Engine* e = Engine::currentOrNull();
    return e ? e->findService<UiSystem>() : nullptr;
}
}  // namespace

bool EventSystem::IsPointerOverUI() {
    UiSystem* u = ui();
    return u && u->pointerOverUI();
}

bool EventSystem::PressStartedOverUI() {
    UiSystem* u = ui();
    return u && u->pressStartedOverUI();
}

SceneObject* EventSystem::ObjectUnderPointer() {
    UiSystem* u = ui();
    if (!u) return nullptr;
    Vec3 p = Input::mousePosition();
    Graphic* g = u->raycast({p.x, p.y});
    return g ? &g->gameObject() : nullptr;
}

}  // namespace engine
