/*
 * Makes the audio source component type and the sound loader known to the engine.
 */
#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace engine {

void AudioModule::registerAll() {
    TypeRegistry::add<AudioSource>();
    AudioClip::registerLoader();
}

}  // namespace engine
