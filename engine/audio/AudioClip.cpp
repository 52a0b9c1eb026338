/*
 * Turns a sound name into float samples in memory, either synthesised from a JSON description or
 * decoded from WAV bytes. The loader registered with Assets calls load, which tries the JSON first
 * and otherwise hands the file's bytes to fromWav. That function walks the chunks to collect the
 * format and the place of the samples, checks both, and only then converts. A failure at any stage
 * gives null and leaves a reason in the error string.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/SoundSynth.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonDocument.h"

namespace engine {

namespace {
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromWav(const std::vector<uint8_t>& b, const std::string& name,
                                              std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t p = 12;
    // Chunks other than these two are stepped over, and the checks wait until the walk ends, so
    // fmt and data may come in either order.
    while (p + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + p;
        size_t size = le32(chunk + 4);
        size_t body = p + 8;
        if (body + size > b.size()) size = b.size() - body;  // tolerate a truncated last chunk
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = int(le32(chunk + 12));
            bits = le16(chunk + 22);
            // Here the real format code is the first two bytes of the sub-format field, 24 bytes
            // into the body, so a body shorter than 40 bytes is not looked into.
            if (format == 0xFFFE && size >= 40) format = le16(chunk + 8 + 24);  // WAVE_FORMAT_EXTENSIBLE
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;
        }
        // Chunk bodies are padded to an even length: a size of 5 moves on by 6, or the next header
        // would be read one byte off.
        p = body + size + (size & 1);
    }
    if (!format) {
        error = "no fmt chunk";
        return nullptr;
    }
    if (!data) {
        error = "no data chunk";
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        error = std::to_string(channels) + " channels (expected mono or stereo)";
        return nullptr;
    }
    // A stored rate too large for int turns negative in the cast above and is refused here as
    // well.
    if (rate < 1000 || rate > 384000) {
        error = "sample rate " + std::to_string(rate) + " Hz is out of range";
        return nullptr;
    }
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) {
        error = "format " + std::to_string(format) + " with " + std::to_string(bits) +
                " bits (expected PCM 8/16/24/32 or float 32)";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    clip->channels = channels;
    size_t bytes = size_t(bits / 8);
    // Keeps whole frames only: 10 bytes of 16-bit stereo are 5 samples, cut to 4.
    size_t count = dataSize / bytes / size_t(channels) * size_t(channels);
    clip->samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = data + i * bytes;
        float v = 0;
        // 8-bit samples are unsigned with silence at 128; the wider integers are signed. A 24-bit
        // value is built in the top three bytes and shifted down so that its sign carries: bytes
        // 00 00 80 give -8388608, which becomes -1.
        if (flt) std::memcpy(&v, s, 4);
        else if (bits == 8) v = (float(s[0]) - 128.f) / 128.f;
        else if (bits == 16) v = float(int16_t(le16(s))) / 32768.f;
        else if (bits == 24) v = float(int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8) / 8388608.f;
        else v = float(double(int32_t(le32(s))) / 2147483648.0);
        clip->samples[i] = std::clamp(v, -1.f, 1.f);
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& name, std::string& error) {
    Engine* e = Engine::currentOrNull();
    std::string base = (e ? e->contentDir() : std::string()) + "/sounds/" + name;
    std::error_code ec;
    // A JSON file wins over a WAV of the same name. If it cannot be read or built the result is
    // null, with no fallback to the WAV.
    if (std::filesystem::exists(base + ".json", ec)) {
        nlohmann::json doc;
        if (!JsonDocument::readFile(base + ".json", doc, error)) return nullptr;
        std::string why;
        auto clip = SoundSynth::build(doc, name, why);
        if (!clip) error = base + ".json: " + why;
        return clip;
    }
    std::ifstream in(base + ".wav", std::ios::binary);
    if (!JsonDocument::isFile(base + ".wav") || !in) {
        error = "no sound \"" + name + "\" (neither " + base + ".json nor .wav exists)";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto clip = fromWav(bytes, name, why);
    if (!clip) error = base + ".wav: " + why;
    return clip;
}

void AudioClip::registerLoader() {
    Assets::registerLoader<AudioClip>("sound", [](const std::string& n, std::string& err) { return AudioClip::load(n, err); });
}

}  // namespace engine
