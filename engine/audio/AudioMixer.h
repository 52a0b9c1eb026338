#pragma once
// The mixer: voices playing clips, summed into stereo float frames at the
// output rate. No device here: the AudioService feeds its output to SDL
// (or to nothing when headless), tests call mix() directly.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioClip;

class AudioMixer {
public:
    using VoiceId = uint64_t;  // 0: none

    explicit AudioMixer(int sampleRate = 48000);

    // pitch scales the playback rate (2: an octave up, half as long).
    VoiceId play(std::shared_ptr<const AudioClip> clip, float volume = 1, float pitch = 1, bool loop = false,
                 float startSeconds = 0);
    void stop(VoiceId v);
    void stopAll();
    bool playing(VoiceId v) const;
    void setVolume(VoiceId v, float volume);
    void setPitch(VoiceId v, float pitch);
    void setLoop(VoiceId v, bool loop);
    void setVoicePaused(VoiceId v, bool paused);
    double positionSeconds(VoiceId v) const;  // into the clip

    // Whole output: a master gain and a pause (silence, voices hold).
    void setMasterVolume(float v) { master_ = v < 0 ? 0 : v; }
    float masterVolume() const { return master_; }
    void setPaused(bool p) { paused_ = p; }
    bool paused() const { return paused_; }

    // Writes `frames` stereo frames (2 floats each), replacing what is there;
    // finished voices are dropped. The sum passes a soft limiter: it never
    // goes past kLimiterCeiling, and quiet mixes pass unchanged.
    void mix(float* out, int frames);
    // -1 dBFS: the loudest hit with every weapon stays off full scale.
    static constexpr float kLimiterCeiling = 0.89f;
    float limiterGain() const { return gain_; }
    // Moves voices on by `frames` output frames without producing samples
    // (the null output of headless runs).
    void advance(int frames);

    int sampleRate() const { return rate_; }
    size_t voiceCount() const { return voices_.size(); }

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        double pos = 0;  // in clip frames
        float volume = 1, pitch = 1;
        bool loop = false, paused = false, done = false;
    };
    Voice* find(VoiceId v);
    const Voice* find(VoiceId v) const;
    void run(float* out, int frames);
    void limit(float* out, int frames);

    int rate_;
    float master_ = 1;
    bool paused_ = false;
    float gain_ = 1;  // the limiter's gain, back toward 1 over its release
    std::vector<Voice> voices_;
    VoiceId next_ = 1;
};

}  // namespace engine
