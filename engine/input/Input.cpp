/*
 * Static input queries for game code, each passed to the InputService of the current engine. When
 * no engine exists they answer as if nothing were pressed, touched or moved, so callers need no
 * check of their own. Nothing is stored here; button, key and touch state belongs to the service.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputService.h"

namespace engine {

namespace {
// Looked up on every call rather than cached, so no pointer outlives its engine.
InputService* service() {
    Engine* e = Engine::currentOrNull();
    return e ? &e->service<InputService>() : nullptr;
}
}  // namespace

bool Input::GetMouseButtonDown(int button) {
    auto* s = service();
    return s && s->buttonDown(button);
}
bool Input::GetMouseButton(int button) {
    auto* s = service();
    return s && s->button(button);
}
bool Input::GetMouseButtonUp(int button) {
    auto* s = service();
    return s && s->buttonUp(button);
}
Vec3 Input::mousePosition() {
    auto* s = service();
    if (!s) return Vec3(0);
    Vec2 p = s->mousePosition();
    // Screen positions have two coordinates; z is always 0.
    return {p.x, p.y, 0};
}
Vec2 Input::mouseScrollDelta() {
    auto* s = service();
    return s ? s->scrollDelta() : Vec2(0);
}
int Input::touchCount() {
    auto* s = service();
    return s ? int(s->touches().size()) : 0;
}
Touch Input::GetTouch(int index) {
    auto* s = service();
    // Without a service n is 0, so the range check rejects every index and s is never dereferenced
    // as null below. A bad index is logged and yields a default Touch.
    int n = s ? int(s->touches().size()) : 0;
    if (index < 0 || index >= n) {
        Log::errorf("Input.GetTouch({}): index out of range ({} touches this frame)", index, n);
        return Touch{};
    }
    return s->touches()[size_t(index)];
}
bool Input::GetKeyDown(KeyCode key) {
    auto* s = service();
    return s && s->keyDown(key);
}
bool Input::GetKey(KeyCode key) {
    auto* s = service();
    return s && s->keyHeld(key);
}
bool Input::GetKeyUp(KeyCode key) {
    auto* s = service();
    return s && s->keyUp(key);
}
bool Input::anyKey() {
    auto* s = service();
    return s && s->anyHeld();
}
bool Input::anyKeyDown() {
    auto* s = service();
    return s && s->anyDown();
}

}  // namespace engine
