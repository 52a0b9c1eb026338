/*
 * Turns a JSON sound description into a mono clip of float samples. SoundSynth::build refuses an
 * oversized layer list, has the record codec read the document into SoundDesc and its LayerDesc
 * entries, then toLayer converts each entry into the Layer that synthesise renders. Rendering runs
 * layer by layer, adding into one shared buffer that is scaled and clamped at the end. The first
 * fault stops the work with a null clip and an error text. No state survives a call, so equal
 * descriptions give equal samples.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/RecordCodec.h"

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Longest sound a description may make: keeps a typo ("duration": 300) from
// allocating minutes of samples.
constexpr double kMaxSeconds = 10;

enum class Wave { Sine, Square, Triangle, Saw, Noise };
}  // namespace
KB_ENGINE_ENUM(Wave, {Wave::Sine, "sine"}, {Wave::Square, "square"}, {Wave::Triangle, "triangle"}, {Wave::Saw, "saw"},
               {Wave::Noise, "noise"});
namespace {

// A value that glides from `from` to `to` while u runs from 0 to 1 over the layer; `set` records
// whether the description gave one.
struct Range {
    double from = 0, to = 0;
    bool set = false;
    double at(double u) const {  // exponential sweep (pitch and cutoff are heard in ratios)
        // The ratio form needs both ends above zero, otherwise it would divide by zero or raise a
        // negative number; a straight line stands in. For 300 to 2500 Hz, u = 0.5 gives about 866
        // Hz, where a line would give 1400.
        if (from <= 0 || to <= 0) return from + (to - from) * u;
        return from * std::pow(to / from, u);
    }
};

struct Layer {
    Wave wave = Wave::Sine;
    double start = 0, duration = 0, gain = 1;
    // A layer without a frequency plays 440 Hz; lowpass stays unset, which makes synthesise skip
    // the filter.
    Range freq{440, 440, true}, lowpass;
    double attack = 0.005, decay = 0, sustain = 1, release = 0.01;
    bool expDecay = true;
    double vibRate = 0, vibDepth = 0, tremRate = 0, tremDepth = 0;
    uint32_t seed = 2463534242u;  // xorshift32 state when no seed is given
};

// A single number becomes a range with equal ends, so the sweep ratio is 1 and the value stays
// constant. On false, r may already hold the refused numbers, so the caller has to drop the layer.
bool readRange(const nlohmann::json& j, Range& r) {
    if (j.is_number()) {
        r.from = r.to = j.get<double>();
    } else if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        r.from = j[0].get<double>();
        r.to = j[1].get<double>();
    } else {
        return false;
    }
    r.set = true;
    return r.from > 0 && r.to > 0 && r.from < 1e6 && r.to < 1e6;  // Hz
}

// The file's shape, declared once with its ranges; the record codec checks it.
struct ModDesc {
    double rate = 0, depth = 0;
    static void reflect(Reflector<ModDesc>& r) {
        // Both modulations share this limit of 24, which suits semitones; toLayer narrows the
        // tremolo depth to 1.
        r.field("rate", &ModDesc::rate).range(0, 100).unit("Hz").field("depth", &ModDesc::depth).range(0, 24);
    }
};
struct LayerDesc {
    Wave wave = Wave::Sine;
    double start = 0, duration = 0, gain = 1;
    // Kept as raw JSON because either a number or a pair is allowed; readRange decides later.
    Json frequency, lowpass;  // Hz or [from, to]
    double attack = 0.005, decay = 0, sustain = 1, release = 0.01;
    std::string decayShape = "exp";
    ModDesc vibrato, tremolo;
    std::int64_t seed = -1;  // -1: none given
    static void reflect(Reflector<LayerDesc>& r) {
        r.field("wave", &LayerDesc::wave)
            .field("start", &LayerDesc::start).range(0, kMaxSeconds).unit("s")
            .field("duration", &LayerDesc::duration).range(0.001, kMaxSeconds).unit("s")
            .field("gain", &LayerDesc::gain).range(0, 4)
            .field("frequency", &LayerDesc::frequency)
            .field("attack", &LayerDesc::attack).range(0, kMaxSeconds).unit("s")
            .field("decay", &LayerDesc::decay).range(0, kMaxSeconds).unit("s")
            .field("sustain", &LayerDesc::sustain).range(0, 1)
            .field("release", &LayerDesc::release).range(0, kMaxSeconds).unit("s")
            .field("decayShape", &LayerDesc::decayShape)
            .field("lowpass", &LayerDesc::lowpass)
            .field("vibrato", &LayerDesc::vibrato)
            .field("tremolo", &LayerDesc::tremolo)
            .field("seed", &LayerDesc::seed).range(0, 9e18);
    }
};
struct SoundDesc {
    double volume = 1;
    std::vector<LayerDesc> layers;
    static void reflect(Reflector<SoundDesc>& r) {
        r.field("volume", &SoundDesc::volume).range(0, 4).field("layers", &SoundDesc::layers);
    }
};

// A checked description into the synthesiser's layer; false with `error` set.
bool toLayer(const LayerDesc& d, const Json& j, const std::string& where, Layer& L, std::string& error) {
    // The record cannot tell an omitted duration from its default 0, so the raw entry is asked. j
    // must be the entry d was read from.
    if (!j.contains("duration")) return error = where + ".duration: missing (seconds)", false;
    L.wave = d.wave;
    L.start = d.start;
    L.duration = d.duration;
    L.gain = d.gain;
    L.attack = d.attack;
    L.decay = d.decay;
    L.sustain = d.sustain;
    L.release = d.release;
    if (!d.frequency.is_null() && !readRange(d.frequency, L.freq))
        return error = where + ".frequency: expected Hz > 0 or [from, to]", false;
    if (!d.lowpass.is_null() && !readRange(d.lowpass, L.lowpass))
        return error = where + ".lowpass: expected a cutoff in Hz > 0 or [from, to]", false;
    if (d.decayShape != "exp" && d.decayShape != "linear")
        return error = where + ".decayShape: expected \"exp\" or \"linear\"", false;
    L.expDecay = d.decayShape == "exp";
    L.vibRate = d.vibrato.rate;
    L.vibDepth = d.vibrato.depth;
    // Above 1 the tremolo factor would turn negative at its peak and flip the signal: depth 1.5
    // would reach -0.5.
    if (d.tremolo.depth > 1) return error = where + ".tremolo.depth: expected 0..1 of the amplitude", false;
    L.tremRate = d.tremolo.rate;
    L.tremDepth = d.tremolo.depth;
    // The cast keeps the low 32 bits, so seeds that differ by a multiple of 2^32 make the same
    // noise.
    if (d.seed >= 0) {
        // Spread neighbouring seeds apart; xorshift needs a non-zero state.
        L.seed = uint32_t(uint64_t(d.seed)) * 2654435761u ^ 0x9E3779B9u;
        if (L.seed == 0) L.seed = 1;
    }
    return true;
}

double envelope(const Layer& L, double t) {
    double e;
    if (t < L.attack) e = L.attack > 0 ? t / L.attack : 1;
    else if (L.decay > 0 && t < L.attack + L.decay) {
        // Subtracting exp(-5) * u makes the curve reach `sustain` exactly at u = 1, so no step is
        // heard where the hold begins.
        double u = (t - L.attack) / L.decay;
        // exp: 1 -> sustain with most of the fall early (about -43 dB by the end)
        e = L.expDecay ? L.sustain + (1 - L.sustain) * (std::exp(-5 * u) - std::exp(-5.0) * u)
                       : 1 - (1 - L.sustain) * u;
    } else {
        // With neither attack nor decay the level stays 1 and `sustain` has no effect; with an
        // attack but no decay it drops to `sustain` as soon as the attack ends.
        e = L.decay > 0 || L.attack > 0 ? L.sustain : 1;
    }
    double left = L.duration - t;
    if (L.release > 0 && left < L.release) e *= std::max(0.0, left / L.release);
    return e;
}

}  // namespace

namespace {
// Sums the layers into one mono clip at kSampleRate.
std::shared_ptr<AudioClip> synthesise(const std::vector<Layer>& layers, double total, double volume, const std::string& name) {
    constexpr int kSampleRate = SoundSynth::kSampleRate;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = kSampleRate;
    clip->channels = 1;
    // Rounded up so that a fractional last sample still has room.
    const int frames = int(std::ceil(total * kSampleRate));
    clip->samples.assign(size_t(frames), 0.f);
    const double dt = 1.0 / kSampleRate;
    for (const Layer& L : layers) {
        // Start and length are rounded separately and may overshoot the buffer by a sample: 0.5
        // and 48.5 samples round to 1 and 49, while the buffer has 49. The loop's second condition
        // stops the write past the end.
        int first = int(std::lround(L.start * kSampleRate));
        int count = int(std::lround(L.duration * kSampleRate));
        double phase = 0, lp = 0;
        uint32_t rng = L.seed;
        for (int n = 0; n < count && first + n < frames; ++n) {
            double t = n * dt, u = L.duration > 0 ? t / L.duration : 0;
            double f = L.freq.at(u);
            if (L.vibDepth > 0) f *= std::pow(2.0, L.vibDepth * std::sin(kTwoPi * L.vibRate * t) / 12.0);
            // Phase is accumulated rather than computed as f * t, so a sweep or vibrato bends the
            // pitch without jumps. At 480 Hz it grows by 0.01 a sample and wraps after 100.
            phase += f * dt;
            phase -= std::floor(phase);
            double s;
            switch (L.wave) {
            case Wave::Sine: s = std::sin(kTwoPi * phase); break;
            case Wave::Square: s = phase < 0.5 ? 1 : -1; break;
            case Wave::Triangle: s = 4 * std::fabs(phase - 0.5) - 1; break;
            case Wave::Saw: s = 2 * phase - 1; break;
            case Wave::Noise:
            default:
                rng ^= rng << 13;  // xorshift32: cheap, repeatable
                rng ^= rng >> 17;
                rng ^= rng << 5;
                s = double(rng) / 2147483648.0 - 1;
                break;
            }
            if (L.lowpass.set) {
                // Caps the cutoff at 21600 Hz, below half the sample rate.
                double fc = std::min(L.lowpass.at(u), 0.45 * kSampleRate);
                double a = 1 - std::exp(-kTwoPi * fc * dt);
                lp += a * (s - lp);
                s = lp;
            }
            double amp = L.gain * envelope(L, t);
            // The factor swings between 1 and 1 - depth: a depth of 0.3 starts at 0.85 and dips to
            // 0.7.
            if (L.tremDepth > 0) amp *= 1 - L.tremDepth * 0.5 * (1 + std::sin(kTwoPi * L.tremRate * t));
            clip->samples[size_t(first) + size_t(n)] += float(s * amp);
        }
    }
    // Clamping waits until the sum is scaled: two layers at 0.8 with volume 0.5 give 0.8, not a
    // clipped 0.5.
    for (float& s : clip->samples) s = std::clamp(float(s * volume), -1.f, 1.f);
    return clip;
}
}  // namespace

std::shared_ptr<AudioClip> SoundSynth::build(const nlohmann::json& doc, const std::string& name, std::string& error) {
    if (!doc.is_object()) {
        error = "expected an object with \"layers\"";
        return nullptr;
    }
    // Counted before anything is read: a huge list is refused at once.
    if (auto it = doc.find("layers"); it != doc.end() && it->is_array() && it->size() > kMaxLayers) {
        error = "layers: " + std::to_string(it->size()) + " layers (at most " + std::to_string(kMaxLayers) + ")";
        return nullptr;
    }
    SoundDesc d;
    if (!RecordCodec::readAll(d, doc, error)) return nullptr;
    if (d.layers.empty()) {
        error = "layers: expected a non-empty list";
        return nullptr;
    }
    std::vector<Layer> layers(d.layers.size());
    double total = 0;
    for (size_t i = 0; i < d.layers.size(); ++i) {
        if (!toLayer(d.layers[i], doc["layers"][i], "layers[" + std::to_string(i) + "]", layers[i], error)) return nullptr;
        total = std::max(total, layers[i].start + layers[i].duration);
    }
    // Start and duration are each limited to 10 s, yet their sum can pass it: 6 + 6 gives 12 and
    // is refused here.
    if (total > kMaxSeconds) {
        error = "the sound would last " + std::to_string(total) + " s (at most " + std::to_string(kMaxSeconds) + ")";
        return nullptr;
    }
    return synthesise(layers, total, d.volume, name);
}


}  // namespace engine
