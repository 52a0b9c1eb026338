/*
 * A component that plays its clip through the engine's AudioService. It remembers only the id of
 * the clip's current voice and whether that is paused; one-shots are tracked by the service alone.
 * Because the mixer does not reuse ids, voice_ may stay set after the clip has ended, and queries
 * ask the mixer whether it still plays.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Null until the engine of the source has made its audio.
AudioService* findAudio(const Component& c) { return c.engine().findService<AudioService>(); }
}  // namespace

void AudioSource::reflect(Reflector<AudioSource>& r) {
    r.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("music", &AudioSource::music)
        .method("Play", &AudioSource::Play)
        .method("Stop", &AudioSource::Stop)
        .method("Pause", &AudioSource::Pause)
        .method("UnPause", &AudioSource::UnPause);
}

// Ends the clip's earlier voice but leaves one-shots running. The old state is cleared before the
// clip is checked, so playing with an empty clip also stops what was playing.
void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::warningf("AudioSource.Play: the source is switched off ({})", path());
        return;
    }
    auto& svc = engine().service<AudioService>();
    if (voice_) svc.stopSource(this, false);
    voice_ = 0;
    paused_ = false;
    if (!clip) return;  // nothing to play: a quiet no-op, like an empty slot
    voice_ = svc.play(this, clip.ptr, 1.f, false);
}

void AudioSource::Stop() {
    paused_ = false;
    voice_ = 0;
    if (auto* svc = findAudio(*this)) svc->stopSource(this, true);
}

// Acts on the clip's voice only; one-shots play on. A clip that has ended is left alone, so
// paused_ is not set for a voice that is gone.
void AudioSource::Pause() {
    auto* svc = findAudio(*this);
    if (!svc || !voice_ || !svc->mixer().playing(voice_)) return;
    svc->mixer().setVoicePaused(voice_, true);
    paused_ = true;
}

void AudioSource::UnPause() {
    auto* svc = findAudio(*this);
    if (!svc || !voice_ || !paused_) return;
    svc->mixer().setVoicePaused(voice_, false);
    paused_ = false;
}

void AudioSource::PlayOneShot(const Asset<AudioClip>& c, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::warningf("AudioSource.PlayOneShot: the source is switched off ({})", path());
        return;
    }
    if (!c) return;
    engine().service<AudioService>().play(this, c.ptr, volumeScale, true);
}

// The mixer still counts a paused voice as playing, hence the separate test of paused_.
bool AudioSource::isPlaying() const {
    auto* svc = findAudio(*this);
    return svc && voice_ && !paused_ && svc->mixer().playing(voice_);
}

float AudioSource::time() const {
    auto* svc = findAudio(*this);
    return svc && voice_ ? float(svc->mixer().positionSeconds(voice_)) : 0.f;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

// Disabling ends the voices rather than pausing them, so a later enable starts the clip from the
// beginning, if playOnAwake is set.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
