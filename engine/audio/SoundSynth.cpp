#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Longest sound a description may make: keeps a typo ("duration": 300) from
// allocating minutes of samples.
constexpr double kMaxSeconds = 10;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Range {
    double from = 0, to = 0;
    bool set = false;
    double at(double u) const {  // exponential sweep (pitch and cutoff are heard in ratios)
        if (from <= 0 || to <= 0) return from + (to - from) * u;
        return from * std::pow(to / from, u);
    }
};

struct Layer {
    Wave wave = Wave::Sine;
    double start = 0, duration = 0, gain = 1;
    Range freq{440, 440, true}, lowpass;
    double attack = 0.005, decay = 0, sustain = 1, release = 0.01;
    bool expDecay = true;
    double vibRate = 0, vibDepth = 0, tremRate = 0, tremDepth = 0;
    uint32_t seed = 2463534242u;  // xorshift32 state when no seed is given
};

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
    return r.from > 0 && r.to > 0;
}

bool number(const nlohmann::json& l, const char* key, double& out, double lo, double hi, const std::string& where,
            std::string& error) {
    auto it = l.find(key);
    if (it == l.end()) return true;
    if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi) {
        error = where + "." + key + ": expected a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    }
    out = it->get<double>();
    return true;
}

double envelope(const Layer& L, double t) {
    double e;
    if (t < L.attack) e = L.attack > 0 ? t / L.attack : 1;
    else if (L.decay > 0 && t < L.attack + L.decay) {
        double u = (t - L.attack) / L.decay;
        // exp: 1 -> sustain with most of the fall early (about -43 dB by the end)
        e = L.expDecay ? L.sustain + (1 - L.sustain) * (std::exp(-5 * u) - std::exp(-5.0) * u)
                       : 1 - (1 - L.sustain) * u;
    } else {
        e = L.decay > 0 || L.attack > 0 ? L.sustain : 1;
    }
    double left = L.duration - t;
    if (L.release > 0 && left < L.release) e *= std::max(0.0, left / L.release);
    return e;
}

}  // namespace

std::shared_ptr<AudioClip> SoundSynth::build(const nlohmann::json& doc, const std::string& name, std::string& error) {
    if (!doc.is_object()) {
        error = "expected an object with \"layers\"";
        return nullptr;
    }
    static const std::set<std::string> topKeys = {"volume", "layers", "comment"};
    for (auto& [k, v] : doc.items())
        if (!topKeys.count(k)) {
            error = "unknown entry \"" + k + "\" (expected volume, layers)";
            return nullptr;
        }
    double volume = 1;
    if (!number(doc, "volume", volume, 0, 4, "sound", error)) return nullptr;
    auto lj = doc.find("layers");
    if (lj == doc.end() || !lj->is_array() || lj->empty()) {
        error = "layers: expected a non-empty list";
        return nullptr;
    }
    static const std::set<std::string> layerKeys = {"wave", "start", "duration", "gain", "frequency", "attack",
                                                    "decay", "sustain", "release", "decayShape", "lowpass",
                                                    "vibrato", "tremolo", "seed", "comment"};
    std::vector<Layer> layers;
    double total = 0;
    for (size_t i = 0; i < lj->size(); ++i) {
        const auto& l = (*lj)[i];
        std::string where = "layers[" + std::to_string(i) + "]";
        if (!l.is_object()) {
            error = where + ": expected an object";
            return nullptr;
        }
        for (auto& [k, v] : l.items())
            if (!layerKeys.count(k)) {
                error = where + ": unknown entry \"" + k + "\"";
                return nullptr;
            }
        Layer L;
        std::string wave = l.value("wave", std::string("sine"));
        if (wave == "sine") L.wave = Wave::Sine;
        else if (wave == "square") L.wave = Wave::Square;
        else if (wave == "triangle") L.wave = Wave::Triangle;
        else if (wave == "saw") L.wave = Wave::Saw;
        else if (wave == "noise") L.wave = Wave::Noise;
        else {
            error = where + ".wave: unknown \"" + wave + "\" (expected sine, square, triangle, saw or noise)";
            return nullptr;
        }
        if (!l.contains("duration")) {
            error = where + ".duration: missing (seconds)";
            return nullptr;
        }
        if (!number(l, "duration", L.duration, 0.001, kMaxSeconds, where, error) ||
            !number(l, "start", L.start, 0, kMaxSeconds, where, error) ||
            !number(l, "gain", L.gain, 0, 4, where, error) ||
            !number(l, "attack", L.attack, 0, kMaxSeconds, where, error) ||
            !number(l, "decay", L.decay, 0, kMaxSeconds, where, error) ||
            !number(l, "sustain", L.sustain, 0, 1, where, error) ||
            !number(l, "release", L.release, 0, kMaxSeconds, where, error))
            return nullptr;
        if (l.contains("frequency") && !readRange(l["frequency"], L.freq)) {
            error = where + ".frequency: expected Hz > 0 or [from, to]";
            return nullptr;
        }
        if (l.contains("lowpass") && !readRange(l["lowpass"], L.lowpass)) {
            error = where + ".lowpass: expected a cutoff in Hz > 0 or [from, to]";
            return nullptr;
        }
        std::string shape = l.value("decayShape", std::string("exp"));
        if (shape != "exp" && shape != "linear") {
            error = where + ".decayShape: expected \"exp\" or \"linear\"";
            return nullptr;
        }
        L.expDecay = shape == "exp";
        for (const char* mod : {"vibrato", "tremolo"}) {
            if (!l.contains(mod)) continue;
            const auto& m = l[mod];
            double rate = 0, depth = 0;
            std::string mw = where + "." + mod;
            if (!m.is_object() || !number(m, "rate", rate, 0, 100, mw, error) ||
                !number(m, "depth", depth, 0, std::string(mod) == "vibrato" ? 24 : 1, mw, error)) {
                if (error.empty()) error = mw + ": expected {\"rate\": Hz, \"depth\": ...}";
                return nullptr;
            }
            if (std::string(mod) == "vibrato") L.vibRate = rate, L.vibDepth = depth;
            else L.tremRate = rate, L.tremDepth = depth;
        }
        if (l.contains("seed")) {
            if (!l["seed"].is_number_integer() || l["seed"].get<int64_t>() < 0) {
                error = where + ".seed: expected a whole number >= 0";
                return nullptr;
            }
            // Spread neighbouring seeds apart; xorshift needs a non-zero state.
            L.seed = uint32_t(l["seed"].get<uint64_t>()) * 2654435761u ^ 0x9E3779B9u;
            if (L.seed == 0) L.seed = 1;
        }
        total = std::max(total, L.start + L.duration);
        layers.push_back(L);
    }
    if (total > kMaxSeconds) {
        error = "the sound would last " + std::to_string(total) + " s (at most " + std::to_string(kMaxSeconds) + ")";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = kSampleRate;
    clip->channels = 1;
    const int frames = int(std::ceil(total * kSampleRate));
    clip->samples.assign(size_t(frames), 0.f);
    const double dt = 1.0 / kSampleRate;
    for (const Layer& L : layers) {
        int first = int(std::lround(L.start * kSampleRate));
        int count = int(std::lround(L.duration * kSampleRate));
        double phase = 0, lp = 0;
        uint32_t rng = L.seed;
        for (int n = 0; n < count && first + n < frames; ++n) {
            double t = n * dt, u = L.duration > 0 ? t / L.duration : 0;
            double f = L.freq.at(u);
            if (L.vibDepth > 0) f *= std::pow(2.0, L.vibDepth * std::sin(kTwoPi * L.vibRate * t) / 12.0);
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
                double fc = std::min(L.lowpass.at(u), 0.45 * kSampleRate);
                double a = 1 - std::exp(-kTwoPi * fc * dt);
                lp += a * (s - lp);
                s = lp;
            }
            double amp = L.gain * envelope(L, t);
            if (L.tremDepth > 0) amp *= 1 - L.tremDepth * 0.5 * (1 + std::sin(kTwoPi * L.tremRate * t));
            clip->samples[size_t(first) + size_t(n)] += float(s * amp);
        }
    }
    for (float& s : clip->samples) s = std::clamp(float(s * volume), -1.f, 1.f);
    return clip;
}

}  // namespace engine
