/*
 * Forwards each static feed call to the running engine's input service, where it waits in a queue
 * until the next latch. The pointer calls are the mouse calls with button 0, so both take the same
 * path.
 */
#include "engine/input/InputFeed.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputService.h"

namespace engine {

namespace {
// Looks the engine up on each call, so no pointer to a service is kept between calls. Null means
// no engine is running, and every caller then drops its event.
InputService* service() {
    Engine* e = Engine::currentOrNull();
    if (!e) {
        Log::warning("InputFeed: no engine is running; input dropped");
        return nullptr;
    }
    return &e->service<InputService>();
}
}  // namespace

void InputFeed::pointerDown(float x, float y) { mouseButtonDown(0, x, y); }
void InputFeed::pointerMove(float x, float y) { mouseMove(x, y); }
void InputFeed::pointerUp(float x, float y) { mouseButtonUp(0, x, y); }

void InputFeed::mouseButtonDown(int button, float x, float y) {
    if (auto* s = service()) s->mouseButton(button, true, {x, y});
}
void InputFeed::mouseButtonUp(int button, float x, float y) {
    if (auto* s = service()) s->mouseButton(button, false, {x, y});
}
void InputFeed::mouseMove(float x, float y) {
    if (auto* s = service()) s->mouseMove({x, y});
}
void InputFeed::scroll(float dx, float dy) {
    if (auto* s = service()) s->scroll({dx, dy});
}
void InputFeed::touch(int64_t id, TouchPhase phase, float x, float y) {
    if (auto* s = service()) s->touch(id, phase, {x, y});
}
void InputFeed::keyDown(KeyCode key) {
    if (auto* s = service()) s->key(key, true);
}
void InputFeed::keyUp(KeyCode key) {
    if (auto* s = service()) s->key(key, false);
}
void InputFeed::cancelAll() {
    if (auto* s = service()) s->cancelAll();
}

}  // namespace engine
