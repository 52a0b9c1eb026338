#pragma once
// Sampled sound in memory: float samples in -1..1, interleaved by channel.
// Assets of kind "sound": content/sounds/<Name>.json (synthesised, see
// SoundSynth.h) or content/sounds/<Name>.wav (PCM 8/16/24/32-bit or
// 32-bit float, mono or stereo).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // Lets content name sounds (Assets::load); called by the module's registration.
    static void registerLoader();
    std::string name;
    int sampleRate = 48000;
    int channels = 1;             // 1 or 2
    std::vector<float> samples;   // frames() * channels values

    int frames() const { return channels > 0 ? int(samples.size() / size_t(channels)) : 0; }
    float length() const { return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0.f; }
    // One channel's sample at a frame (mono clips answer for every channel).
    float sample(int frame, int channel) const {
        return samples[size_t(frame) * size_t(channels) + size_t(channels == 1 ? 0 : channel)];
    }

    // A RIFF/WAVE file's bytes; null with `error` on a format it cannot read.
    static std::shared_ptr<AudioClip> fromWav(const std::vector<uint8_t>& bytes, const std::string& name,
                                              std::string& error);
    // content/sounds/<name>.json, else content/sounds/<name>.wav, of the current engine.
    static std::shared_ptr<AudioClip> load(const std::string& name, std::string& error);
};

}  // namespace engine
