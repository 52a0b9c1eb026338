#pragma once
// Builds short sounds from a description (content/sounds/<Name>.json):
//
//   {
//     "volume": 0.8,                 // overall gain (default 1)
//     "layers": [                    // summed; the clip ends with the last layer
//       {"wave": "noise", "start": 0, "duration": 0.3, "gain": 1,
//        "frequency": [300, 2500],   // Hz; [from, to] sweeps exponentially
//        "attack": 0.02, "decay": 0.25, "sustain": 0, "release": 0.02,
//        "decayShape": "exp",        // "exp" (default, percussive) or "linear"
//        "lowpass": [4000, 600],     // optional one-pole low-pass cutoff in Hz (or a sweep)
//        "vibrato": {"rate": 6, "depth": 0.5},   // Hz, semitones
//        "tremolo": {"rate": 8, "depth": 0.3},   // Hz, 0..1 of the amplitude
//        "seed": 1}                  // noise seed (the same description, the same sound)
//     ]
//   }
//
// Waves: "sine", "square", "triangle", "saw", "noise". Envelope: linear
// attack to 1, decay to `sustain`, held, and a linear release over the
// layer's last `release` seconds (defaults 0.005 / 0 / 1 / 0.01).
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class AudioClip;

class SoundSynth {
public:
    static constexpr int kSampleRate = 48000;
    // Layers of one sound (the shipped ones have up to 40): each costs a
    // pass over the whole clip, so their number is capped as their length is.
    static constexpr size_t kMaxLayers = 256;
    // Null with `error` naming the entry ("layers[1].wave: ...").
    static std::shared_ptr<AudioClip> build(const nlohmann::json& doc, const std::string& name, std::string& error);
};

}  // namespace engine
