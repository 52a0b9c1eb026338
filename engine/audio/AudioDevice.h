#pragma once
// An SDL audio output fed from the game thread through SDL's queue.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioDevice {
public:
    // Null with `error` when no device opens (no sound card, dummy driver).
    static std::unique_ptr<AudioDevice> open(int sampleRate, std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;

    int sampleRate() const { return rate_; }
    // Stereo frames waiting in the queue.
    int queuedFrames() const;
    void queue(const float* stereo, int frames);

private:
    AudioDevice() = default;
    uint32_t id_ = 0;
    int rate_ = 48000;
};

}  // namespace engine
