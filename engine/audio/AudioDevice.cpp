/*
 * Opens SDL's default output for float stereo and feeds it by queueing instead of a callback. A
 * successful open holds both the audio subsystem and a device, and the destructor releases them in
 * reverse order. The caller keeps sound flowing by checking queuedFrames and topping up with
 * queue.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<AudioDevice> AudioDevice::open(int sampleRate, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms at 48 kHz
    want.callback = nullptr;  // queued from the game thread
    // The final 0 allows no format changes, so queue can keep writing float stereo at the
    // requested rate whatever the hardware takes.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    d->id_ = id;
    d->rate_ = sampleRate;  // SDL converts from what we asked for
    // What reaches the driver (a disk capture is written in this format).
    Log::infof("audio output: {} ({} Hz, {} channels, {}-bit {}{})", SDL_GetCurrentAudioDriver(), have.freq, int(have.channels),
               int(SDL_AUDIO_BITSIZE(have.format)), SDL_AUDIO_ISFLOAT(have.format) ? "float" : "integer",
               SDL_AUDIO_ISBIGENDIAN(have.format) ? " big-endian" : "");
    // SDL opens devices paused; without this the queue would never drain.
    SDL_PauseAudioDevice(id, 0);
    return d;
}

AudioDevice::~AudioDevice() {
    if (id_) {
        SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// A stereo frame is two floats, so 4096 queued bytes are 512 frames.
int AudioDevice::queuedFrames() const { return int(SDL_GetQueuedAudioSize(id_) / (2 * sizeof(float))); }

void AudioDevice::queue(const float* stereo, int frames) {
    if (frames > 0) SDL_QueueAudio(id_, stereo, Uint32(size_t(frames) * 2 * sizeof(float)));
}

}  // namespace engine
