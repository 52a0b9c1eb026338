/*
 * Keeps a list of voices, each a clip with a fractional read position, and sums them into
 * interleaved stereo. Both mix and advance go through run, which moves the positions and drops
 * finished voices; mix also produces samples and passes the sum through limit. Voices are
 * addressed by ids that count up from 1, so a stale id finds nothing and the setters ignore it.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

AudioMixer::AudioMixer(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 48000) {}

AudioMixer::VoiceId AudioMixer::play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop,
                                     float startSeconds) {
    if (!clip || clip->frames() == 0) return 0;
    Voice v;
    v.id = next_++;
    // Must come before the clip is moved into the voice on the next line.
    v.pos = std::max(0.0, double(startSeconds) * clip->sampleRate);
    v.clip = std::move(clip);
    v.volume = volume;
    v.pitch = pitch;
    v.loop = loop;
    // A looping voice may start past the end, because run wraps its position.
    if (v.pos >= v.clip->frames() && !loop) return 0;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

// The pointer leads into voices_, so use it before a voice is added or removed.
AudioMixer::Voice* AudioMixer::find(VoiceId id) {
    for (auto& v : voices_)
        if (v.id == id && !v.done) return &v;
    return nullptr;
}
const AudioMixer::Voice* AudioMixer::find(VoiceId id) const {
    for (auto& v : voices_)
        if (v.id == id && !v.done) return &v;
    return nullptr;
}

void AudioMixer::stop(VoiceId id) { std::erase_if(voices_, [id](const Voice& v) { return v.id == id; }); }
void AudioMixer::stopAll() { voices_.clear(); }
bool AudioMixer::playing(VoiceId id) const { return find(id) != nullptr; }
void AudioMixer::setVolume(VoiceId id, float volume) {
    if (auto* v = find(id)) v->volume = volume;
}
void AudioMixer::setPitch(VoiceId id, float pitch) {
    if (auto* v = find(id)) v->pitch = pitch;
}
void AudioMixer::setLoop(VoiceId id, bool loop) {
    if (auto* v = find(id)) v->loop = loop;
}
void AudioMixer::setVoicePaused(VoiceId id, bool paused) {
    if (auto* v = find(id)) v->paused = paused;
}
// Counts clip time, not time played: at pitch 2, one second of output moves this on by two.
double AudioMixer::positionSeconds(VoiceId id) const {
    auto* v = find(id);
    return v ? v->pos / v->clip->sampleRate : 0.0;
}

// Adds to out without clearing it. The step per output frame is the rate ratio times the pitch: a
// 24000 Hz clip at pitch 1 on a 48000 Hz output moves 0.5 frames, so every second output falls
// halfway between two samples. A negative pitch counts as 0, which holds the position.
void AudioMixer::run(float* out, int frames) {
    for (auto& v : voices_) {
        if (v.paused || v.done) continue;
        const AudioClip& c = *v.clip;
        const int n = c.frames();
        // Clip frames per output frame: resampling and pitch in one step.
        const double step = double(c.sampleRate) / rate_ * std::max(0.f, v.pitch);
        const float g = v.volume * master_;
        if (!out) {  // the null output: move on without samples
            v.pos += step * frames;
            if (v.pos >= n) {
                if (v.loop && step > 0) v.pos = std::fmod(v.pos, double(n));
                else v.done = true;
            }
            continue;
        }
        for (int i = 0; i < frames; ++i) {
            if (v.pos >= n) {
                if (!v.loop || step <= 0) {
                    v.done = true;
                    break;
                }
                v.pos = std::fmod(v.pos, double(n));
            }
            int i0 = int(v.pos);
            float frac = float(v.pos - i0);
            // The last frame blends toward the first in a loop, so the seam is smooth; otherwise
            // it blends with itself, which keeps the read in range.
            int i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : i0);
            for (int ch = 0; ch < 2; ++ch) {
                float a = c.sample(i0, ch), b = c.sample(i1, ch);
                out[2 * i + ch] += (a + (b - a) * frac) * g;
            }
            v.pos += step;
        }
        // Without this, a clip ending exactly with the buffer would count as playing until the
        // next call.
        if (!v.loop && v.pos >= n) v.done = true;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

void AudioMixer::mix(float* out, int frames) {
    std::fill(out, out + 2 * size_t(frames), 0.f);
    // Leaves after the fill, so a paused mixer gives silence and no position moves.
    if (paused_) return;
    run(out, frames);
    limit(out, frames);
}

void AudioMixer::limit(float* out, int frames) {
    // A peak limiter: the gain drops at once to hold a loud frame at the
    // ceiling (no look-ahead, so no overshoot) and recovers over about 80 ms,
    // so two hits summed duck the mix instead of clipping their 8 ms burst.
    const float release = 1.f - std::exp(-1.f / (0.08f * float(rate_)));
    for (int i = 0; i < frames; ++i) {
        float peak = std::max(std::fabs(out[2 * size_t(i)]), std::fabs(out[2 * size_t(i) + 1]));
        // A peak of 1.78 at gain 1 wants 0.5. The test uses the current gain, so a peak already
        // held down lets the gain creep up; the clamp below catches the small excess until the
        // next frame lowers it again. The division is reached only with a peak above zero.
        float want = peak * gain_ > kLimiterCeiling ? kLimiterCeiling / peak : 1.f;
        gain_ = want < gain_ ? want : std::min(1.f, gain_ + (want - gain_) * release);
        for (int ch = 0; ch < 2; ++ch)
            out[2 * i + ch] = std::clamp(out[2 * i + ch] * gain_, -kLimiterCeiling, kLimiterCeiling);
    }
}

void AudioMixer::advance(int frames) {
    if (paused_ || frames <= 0) return;
    run(nullptr, frames);
}

}  // namespace engine
