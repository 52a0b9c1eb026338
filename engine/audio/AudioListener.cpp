/*
 * Static access to the mixer of the current engine's AudioService, looked up afresh on each call.
 * With no current engine the setters do nothing, pause gives false and volume gives 1.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioService.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
AudioService* service() {
    Engine* e = Engine::currentOrNull();
    return e ? &e->service<AudioService>() : nullptr;
}
}  // namespace

void AudioListener::setPause(bool paused) {
    if (auto* s = service()) s->mixer().setPaused(paused);
}
bool AudioListener::pause() {
    auto* s = service();
    return s && s->mixer().paused();
}
void AudioListener::setVolume(float volume) {
    if (auto* s = service()) s->mixer().setMasterVolume(volume);
}
float AudioListener::volume() {
    auto* s = service();
    return s ? s->mixer().masterVolume() : 1.f;
}

}  // namespace engine
