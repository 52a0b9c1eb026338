/*
 * Ties the mixer to one engine: it reads the audio settings, opens a device unless headless, and
 * runs update from an end-of-frame hook. AudioSource starts voices through play, which records
 * them in owned_; update then copies each source's fields to its voices and drops those that have
 * ended. After that it either tops up the device's queue or, without a device, moves the voices on
 * by elapsed time.
 */
#include "engine/audio/AudioService.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kRate = 48000;
}

// A setting outside its range is logged and the default stays. Mixer and device are both given
// kRate, so mixed frames go to the queue as they are.
AudioService::AudioService(Engine& e) : engine_(e), mixer_(kRate) {
    const auto& s = e.settings("audio");
    if (s.is_object()) {
        if (auto it = s.find("latency"); it != s.end()) {
            if (it->is_number() && it->get<double>() >= 0.01 && it->get<double>() <= 0.5) latency_ = it->get<double>();
            else Log::errorf("settings audio: \"latency\" must be seconds from 0.01 to 0.5, got {}; using 0.06", it->dump());
        }
        if (auto it = s.find("musicVolume"); it != s.end()) {
            if (it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 1) musicVolume_ = it->get<float>();
            else Log::errorf("settings audio: \"musicVolume\" must be a number from 0 to 1, got {}; using 0.3", it->dump());
        }
        if (auto it = s.find("volume"); it != s.end()) {
            if (it->is_number() && it->get<double>() >= 0) mixer_.setMasterVolume(it->get<float>());
            else Log::errorf("settings audio: \"volume\" must be a number >= 0, got {}; using 1", it->dump());
        }
    }
    if (!e.config().headless) {
        std::string err;
        device_ = AudioDevice::open(kRate, err);
        if (!device_) Log::warningf("Audio: no output device ({}); playing silently", err);
    }
    hook_ = e.addHook(Phase::EndOfFrame, [this] { update(); });
}

// The hook captures this, so it must not outlive the service.
AudioService::~AudioService() { engine_.removeHook(hook_); }

AudioMixer::VoiceId AudioService::play(AudioSource* src, std::shared_ptr<const AudioClip> clip, float volumeScale,
                                       bool oneShot) {
    // Headless runs keep music off: nothing hears it, and it would only cost the mixer.
    if (src->music && engine_.config().headless) return 0;
    auto id = mixer_.play(std::move(clip), voiceVolume(*src, volumeScale), src->pitch, oneShot ? false : src->loop);
    if (id) owned_.push_back({id, Ref<AudioSource>(src), volumeScale, oneShot});
    return id;
}

// Example: volume 0.8, scale 0.5 and music volume 0.3 give 0.12 for a music source. The master
// volume is left out because the mixer applies it. A muted voice gets 0 but still moves through
// its clip.
float AudioService::voiceVolume(const AudioSource& s, float volumeScale) const {
    return s.mute ? 0.f : s.volume * volumeScale * (s.music ? musicVolume_ : 1.f);
}

// Voice 0 marks an entry for removal, so the list is not changed while it is walked.
void AudioService::stopSource(AudioSource* src, bool oneShotsToo) {
    for (auto& o : owned_) {
        if (o.source.get() != src) continue;
        if (!o.oneShot || oneShotsToo) {
            mixer_.stop(o.voice);
            o.voice = 0;
        }
    }
    std::erase_if(owned_, [](const Owned& o) { return o.voice == 0; });
}

void AudioService::update() {
    // Sources follow their fields; voices of vanished or disabled sources stop.
    for (auto& o : owned_) {
        AudioSource* s = o.source.get();
        if (!s || !s->isActiveAndEnabled() || !mixer_.playing(o.voice)) {
            mixer_.stop(o.voice);
            o.voice = 0;
            continue;
        }
        mixer_.setVolume(o.voice, voiceVolume(*s, o.volumeScale));
        mixer_.setPitch(o.voice, s->pitch);
        // A one-shot is started without looping and must stay so, or a looping source would repeat
        // it without end.
        if (!o.oneShot) mixer_.setLoop(o.voice, s->loop);
    }
    std::erase_if(owned_, [](const Owned& o) { return o.voice == 0; });

    if (device_) {
        // Keep `latency` seconds queued: enough to ride out a slow frame.
        int want = int(latency_ * kRate) - device_->queuedFrames();
        // Nothing is lost by skipping a frame, since with a device the voices move only when
        // mixed. At the default latency the target is 2880 frames; with 2080 queued, 800 are
        // mixed.
        if (want <= 0) return;
        scratch_.resize(size_t(want) * 2);
        // Zeros are queued without calling the mixer, so the device stays fed while every voice
        // keeps its place.
        if (silenced()) std::fill(scratch_.begin(), scratch_.end(), 0.f);
        else mixer_.mix(scratch_.data(), want);
        device_->queue(scratch_.data(), want);
        return;
    }
    // No device: time passes for the voices as it does for the game.
    if (silenced()) return;
    // Whole frames are taken and the rest is kept: 0.0167 s is 801.6 frames, so 801 now and 0.6
    // carried over. Dropping the fraction would make voices lag behind the clock.
    carry_ += double(engine_.unscaledDeltaTime()) * kRate;
    int n = int(std::floor(carry_));
    carry_ -= n;
    mixer_.advance(n);
}

}  // namespace engine
