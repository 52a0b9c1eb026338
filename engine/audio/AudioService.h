#pragma once
// Per-engine audio: the mixer, the output (an SDL device in windowed runs,
// nothing when the engine is headless or no device opens) and the voices of
// AudioSources, synced and produced once per frame at Phase::EndOfFrame on
// the game thread (SDL's queue, no audio callback).
//
// Settings section "audio": {"latency": 0.06} seconds kept queued ahead,
// {"volume": 1} starting master volume, {"musicVolume": 0.3} the music's
// own gain (sources marked "music"), under the master.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/HoldSet.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioClip;
class AudioDevice;
class AudioSource;

class AudioService {
public:
    explicit AudioService(Engine& e);
    ~AudioService();
    AudioService(const AudioService&) = delete;

    AudioMixer& mixer() { return mixer_; }
    bool hasDevice() const { return device_ != nullptr; }
    float musicVolume() const { return musicVolume_; }
    void setMusicVolume(float v) { musicVolume_ = v < 0 ? 0 : v; }

    // Voices owned by sources: stopped when the source goes away or is
    // disabled; volume, pitch and loop follow the source every frame.
    AudioMixer::VoiceId play(AudioSource* src, std::shared_ptr<const AudioClip> clip, float volumeScale, bool oneShot);
    void stopSource(AudioSource* src, bool oneShotsToo);

    // Holds of silence (a full-screen ad over the game): while any is held
    // the output is silent and every voice waits where it was.
    [[nodiscard]] HoldSet::Hold holdSilence(std::string why = "silence") { return silence_.take(std::move(why)); }
    bool silenced() const { return !silence_.empty(); }

    // One frame's sync and output (the hook runs it).
    void update();

private:
    struct Owned {
        AudioMixer::VoiceId voice;
        Ref<AudioSource> source;
        float volumeScale;
        bool oneShot;
    };
    float voiceVolume(const AudioSource& s, float volumeScale) const;

    Engine& engine_;
    Engine::HookId hook_ = 0;
    AudioMixer mixer_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<Owned> owned_;
    double latency_ = 0.06;
    float musicVolume_ = 0.3f;
    double carry_ = 0;  // fractional frames of the null output
    HoldSet silence_;
    std::vector<float> scratch_;
};

}  // namespace engine
