/*
 * Follows sound from its description to the output samples. JSON descriptions and WAV bytes become
 * clips, the mixer turns clips into voices and sums them into interleaved stereo, and AudioSource
 * components drive that mixer through the engine's AudioService. Most mixer checks pull samples by
 * calling mix() themselves, so the expected values can be worked out by hand from constant clips.
 * The component tests step engine frames instead, and changes to a source's fields reach its
 * voices on the next frame. Tests that would compete with a real device for samples, or that need
 * one, skip themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using nlohmann::json;

namespace {

// Uses EXPECT because ASSERT cannot return from a function that has a result. A failed build
// therefore comes back as null, and callers that go on to read the clip should assert it first.
std::shared_ptr<AudioClip> synth(const json& doc) {
    std::string err;
    auto c = SoundSynth::build(doc, "test", err);
    EXPECT_TRUE(c) << err;
    return c;
}

// A plain 0.1 s sine at 1 kHz without envelope ramps.
json pureTone(double seconds = 0.1) {
    // The extra pair of braces makes "layers" a list holding one object; without it the layer
    // itself would become the value.
    return {{"layers", {{{"wave", "sine"}, {"duration", seconds}, {"frequency", 1000}, {"attack", 0}, {"release", 0}}}}};
}

// A clip of constant value, for exact mixing checks.
std::shared_ptr<AudioClip> dc(float v, int frames, int rate = 48000, int channels = 1) {
    // With every sample equal, resampling at any pitch or rate still gives v, so a mixed value
    // depends only on gains and on which voices are alive.
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = rate;
    c->channels = channels;
    c->samples.assign(size_t(frames * channels), v);
    return c;
}

TEST(SoundSynth, ToneMatchesItsDescription) {
    auto c = synth(pureTone());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->frames(), 4800);
    EXPECT_FLOAT_EQ(c->length(), 0.1f);
    // Keeps the largest deviation over the whole clip. The reference uses n + 1 because the first
    // sample is already one step into the wave: sin(2π · 1000 / 48000), about 0.13, rather than 0.
    double err = 0;
    for (int n = 0; n < c->frames(); ++n)
        err = std::max(err, std::fabs(c->samples[size_t(n)] - std::sin(2 * M_PI * 1000 * (n + 1) / 48000.0)));
    EXPECT_LT(err, 1e-3);
}

TEST(SoundSynth, EnvelopeShapesTheLayer) {
    // The attack runs to 0.1 s, the decay to 0.3 s, and the release takes the last 0.2 s of the
    // duration, from 0.8 s to 1 s, rather than being added after it.
    auto c = synth({{"layers", {{{"wave", "square"}, {"duration", 1}, {"frequency", 10}, {"attack", 0.1},
                                 {"decay", 0.2}, {"sustain", 0.5}, {"decayShape", "linear"}, {"release", 0.2}}}}});
    ASSERT_TRUE(c);
    // A square wave has constant magnitude, so its absolute value is the envelope itself,
    // whichever half of the cycle t falls in.
    auto at = [&](double t) { return std::fabs(c->samples[size_t(t * 48000)]); };
    EXPECT_NEAR(at(0.05), 0.5, 0.01);  // halfway up the attack
    EXPECT_NEAR(at(0.2), 0.75, 0.01);  // halfway down the decay
    EXPECT_NEAR(at(0.6), 0.5, 0.01);   // sustained
    EXPECT_NEAR(at(0.9), 0.25, 0.01);  // halfway through the release
}

TEST(SoundSynth, SameDescriptionSameSoundAndSeedsVaryNoise) {
    json noise = {{"layers", {{{"wave", "noise"}, {"duration", 0.05}, {"seed", 4}}}}};
    auto a = synth(noise), b = synth(noise);
    // Changed only after a and b are built, so the seed is the sole difference between them and c.
    noise["layers"][0]["seed"] = 5;
    auto c = synth(noise);
    EXPECT_EQ(a->samples, b->samples);
    EXPECT_NE(a->samples, c->samples);
}

TEST(SoundSynth, BadDescriptionsNameTheEntry) {
    struct Case {
        json doc;
        // A piece of the expected message: the path of the offending entry, with its index in the
        // list, or the limit that was passed. In the two-layer case the first layer is valid, so
        // the index must be 1.
        const char* where;
    } cases[] = {
        {json::object(), "layers"},
        {{{"layers", {{{"wave", "pulse"}, {"duration", 1}}}}}, "layers[0].wave"},
        {{{"layers", {{{"wave", "sine"}}}}}, "layers[0].duration"},
        {{{"layers", {{{"duration", 0.1}, {"frequency", -3}}}}}, "layers[0].frequency"},
        {{{"layers", {{{"duration", 0.1}, {"sustain", 2}}}}}, "layers[0].sustain"},
        {{{"layers", {{{"duration", 0.1}}, {{"duration", 0.1}, {"volum", 1}}}}}, "layers[1]: unknown entry \"volum\""},
        {{{"layers", {{{"duration", 9}, {"start", 5}}}}}, "would last"},
        {{{"layers", json::array()}}, "layers: expected a non-empty list"},
        {{{"layers", json(200000, {{"duration", 0.01}})}}, "layers: 200000 layers (at most 256)"},
    };
    for (auto& k : cases) {
        std::string err;
        EXPECT_FALSE(SoundSynth::build(k.doc, "bad", err)) << k.doc.dump();
        EXPECT_NE(err.find(k.where), std::string::npos) << err;
    }
}

TEST(AudioMixer, MixesASynthesisedClipIntoABuffer) {
    AudioMixer m(48000);
    auto tone = synth(pureTone());
    auto id = m.play(tone, 0.5f);
    // Filled with 9 so that a sample the mixer fails to write shows up. The 100 frames beyond the
    // clip check that it writes zeros there, not just leaves the buffer alone.
    std::vector<float> out(2 * 4800 + 2 * 100, 9.f);
    m.mix(out.data(), 4900);
    for (int n = 0; n < 4800; ++n) {
        ASSERT_FLOAT_EQ(out[size_t(2 * n)], tone->samples[size_t(n)] * 0.5f) << n;
        ASSERT_FLOAT_EQ(out[size_t(2 * n + 1)], out[size_t(2 * n)]);  // mono to both sides
    }
    for (int n = 4800; n < 4900; ++n) EXPECT_EQ(out[size_t(2 * n)], 0.f);  // silence after the clip
    EXPECT_FALSE(m.playing(id));
    EXPECT_EQ(m.voiceCount(), 0u);
}

TEST(AudioMixer, VoicesSumLimitAndFollowMasterVolume) {
    AudioMixer m(48000);
    m.play(dc(0.25f, 100));
    m.play(dc(0.5f, 100));
    // Room for one stereo frame. Each mix here uses up one frame of clips that are 100 long, so
    // earlier voices are still sounding when later ones join.
    float out[2];
    m.mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], 0.75f);  // under the ceiling: untouched
    m.setMasterVolume(0.5f);
    // The sum is now 0.25 + 0.5 + 0.9 = 1.65, and the master volume of 0.5 brings it to 0.825. As
    // this passes unlimited, the limiter must act after the master volume.
    m.play(dc(0.9f, 100));
    m.mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], 0.825f);
    m.setMasterVolume(1);
    m.mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], AudioMixer::kLimiterCeiling) << "1.65 summed is held at the ceiling";
}

// Two loud hits landing together (a thump and a smack at full volume): the
// limiter holds every sample under full scale, ducks the mix at once, and
// gives the gain back within a fraction of a second once the hits are over.
TEST(AudioMixer, LoudHitsTogetherNeverReachFullScale) {
    AudioMixer m(48000);
    json hit = {{"layers", {{{"wave", "square"}, {"duration", 0.05}, {"frequency", 90}, {"attack", 0}, {"release", 0}, {"gain", 1}}}}};
    auto a = synth(hit), b = synth(hit);
    m.play(a, 1);
    // At pitch 1.5 the second hit ends after about 33 ms and the first after 50 ms. The 100 ms
    // mixed next therefore close with 50 ms of silence, during which the gain recovers.
    m.play(b, 1, 1.5f);
    std::vector<float> out(2 * 4800);
    m.mix(out.data(), 4800);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, AudioMixer::kLimiterCeiling);
    EXPECT_GT(peak, 0.8f) << "limited, not muted";
    EXPECT_LT(m.limiterGain(), 0.9f) << "still recovering 50 ms after the hits";
    // 48000 floats are 24000 stereo frames, the half second mixed on the next line.
    out.resize(48000);
    m.mix(out.data(), 48000 / 2);
    EXPECT_NEAR(m.limiterGain(), 1.f, 0.01f) << "back to unity half a second later";
    m.play(dc(0.3f, 10));
    m.mix(out.data(), 1);
    EXPECT_NEAR(out[0], 0.3f, 0.003f) << "a quiet sound after the hits plays at its level";
}

TEST(AudioMixer, PitchRateAndLoopChangeHowLongAClipLasts) {
    struct Case {
        int clipRate;
        float pitch;
        // The clip's 4800 frames times 48000 / clipRate, divided by the pitch: at 24000 Hz and
        // pitch 1 that is 4800 · 2 = 9600.
        int framesPlayed;  // output frames at 48 kHz for a 4800-frame clip
    } cases[] = {{48000, 1, 4800}, {48000, 2, 2400}, {24000, 1, 9600}, {48000, 0.5f, 9600}};
    for (auto& k : cases) {
        AudioMixer m(48000);
        auto id = m.play(dc(0.5f, 4800, k.clipRate), 1, k.pitch);
        // Stops one frame short of the end, where the voice must still be alive; the two frames
        // after it cross the end, so the length is pinned to within a frame.
        std::vector<float> out(2 * size_t(k.framesPlayed - 1));
        m.mix(out.data(), k.framesPlayed - 1);
        EXPECT_TRUE(m.playing(id)) << k.clipRate << " " << k.pitch;
        float tail[4];
        m.mix(tail, 2);
        EXPECT_FALSE(m.playing(id)) << k.clipRate << " " << k.pitch;
    }
    AudioMixer m(48000);
    // The 480-frame clip goes round ten times in the 4800 frames mixed, and the very last sample
    // must still be at full level.
    auto id = m.play(dc(0.5f, 480), 1, 1, true);
    std::vector<float> out(2 * 4800);
    m.mix(out.data(), 4800);
    EXPECT_TRUE(m.playing(id));
    EXPECT_FLOAT_EQ(out.back(), 0.5f);
}

TEST(AudioMixer, PauseGivesSilenceAndHoldsThePlace) {
    AudioMixer m(48000);
    auto id = m.play(dc(0.5f, 4800));
    std::vector<float> out(2 * 1000);
    m.mix(out.data(), 1000);
    m.setPaused(true);
    // Overwrites the 0.5 left in the buffer by the first mix, so a maximum of 0 proves silence was
    // written. Neither this nor the advance() below may move the voice while paused.
    m.mix(out.data(), 1000);
    m.advance(1000);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.f);
    EXPECT_NEAR(m.positionSeconds(id), 1000 / 48000.0, 1e-9);
    m.setPaused(false);
    // advance() moves voices on without producing samples. From frame 1000, another 3900 reach
    // 4900, past the clip's 4800, so the voice ends.
    m.advance(3900);
    EXPECT_FALSE(m.playing(id));
}

// A little WAV writer for the reader's tests.
std::vector<uint8_t> wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b;
    // WAV numbers are little-endian whatever the host is, so bytes are pushed lowest first: 22050
    // is 0x5622 and gives 22 56 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36, plus the samples.
    u32(uint32_t(36 + data.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(uint16_t(format));
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    // Bytes per second, then bytes per frame below: 16-bit stereo at 22050 Hz gives 88200 and 4.
    u32(uint32_t(rate * channels * bits / 8));
    u16(uint16_t(channels * bits / 8));
    u16(uint16_t(bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(AudioClip, ReadsPcmWavAndRejectsWhatItCannotPlay) {
    // 16-bit stereo: (16384, -32768), (0, 32767)
    auto bytes = wav(1, 2, 22050, 16, {0x00, 0x40, 0x00, 0x80, 0x00, 0x00, 0xff, 0x7f});
    std::string err;
    auto c = AudioClip::fromWav(bytes, "w", err);
    ASSERT_TRUE(c) << err;
    EXPECT_EQ(c->channels, 2);
    EXPECT_EQ(c->sampleRate, 22050);
    EXPECT_EQ(c->frames(), 2);
    // 16-bit samples are divided by 32768, so 16384 gives 0.5 and -32768 gives exactly -1, while
    // 32767 falls just short of 1 and needs a tolerance.
    EXPECT_FLOAT_EQ(c->sample(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(c->sample(0, 1), -1.f);
    EXPECT_NEAR(c->sample(1, 1), 1.f, 1e-4);
    // 8-bit WAV samples are unsigned with 128 as silence, so 128 reads as 0 and 0 as -1.
    auto eight = AudioClip::fromWav(wav(1, 1, 8000, 8, {128, 255, 0}), "w8", err);
    ASSERT_TRUE(eight) << err;
    EXPECT_FLOAT_EQ(eight->samples[0], 0.f);
    EXPECT_FLOAT_EQ(eight->samples[2], -1.f);

    struct Case {
        std::vector<uint8_t> bytes;
        const char* why;
    } bad[] = {
        {{'n', 'o', 'p', 'e'}, "RIFF"},
        {wav(2, 1, 8000, 4, {0, 0}), "format 2"},
        {wav(1, 6, 8000, 16, {0, 0}), "6 channels"},
    };
    for (auto& k : bad) {
        EXPECT_FALSE(AudioClip::fromWav(k.bytes, "bad", err));
        EXPECT_NE(err.find(k.why), std::string::npos) << err;
    }
}

class AudioSourceTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // 24000 frames at 48 kHz last 0.5 s, which is 30 engine frames at the 60 per second these
        // tests count with.
        Assets::put<AudioClip>("HalfSecond", dc(0.5f, 24000));
        obj = make("Beam");
    }
    // Switches the object off before adding the component, so clip and playOnAwake are set before
    // it can wake. The object is left off, and the caller must switch it on to play.
    AudioSource* source(bool playOnAwake) {
        obj->SetActive(false);
        auto* s = obj->AddComponent<AudioSource>();
        s->clip = Assets::get<AudioClip>("HalfSecond");
        s->playOnAwake = playOnAwake;
        return s;
    }
    SceneObject* obj = nullptr;
};

TEST_F(AudioSourceTest, MusicPlaysAtItsOwnVolumeAndNeverHeadless) {
    auto* h = source(false);
    h->music = true;
    obj->SetActive(true);
    h->Play();
    EXPECT_FALSE(h->isPlaying()) << "headless runs keep the music off";
    EXPECT_EQ(engine->service<AudioService>().mixer().voiceCount(), 0u);

    // A windowed run (the device may be missing here: the mixer is read directly).
    engine::EngineConfig cfg = config();
    cfg.headless = false;
    // The old engine goes before the new one is built. obj pointed into it, so the clip is stored
    // and the object made again before either is used.
    engine.reset();
    engine = std::make_unique<Engine>(cfg);
    Assets::put<AudioClip>("HalfSecond", dc(0.5f, 24000));
    obj = make("Music");
    auto* s = source(false);
    s->music = true;
    s->loop = true;
    obj->SetActive(true);
    auto& svc = engine->service<AudioService>();
    if (svc.hasDevice()) GTEST_SKIP() << "an audio device would take the samples";
    svc.setMusicVolume(0.25f);
    s->Play();
    float out[2];
    svc.mixer().mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.25f) << "the clip's 0.5 under the music volume";
    svc.setMusicVolume(0.5f);
    // No engine frame runs here, so the service is updated by hand to carry the new music volume
    // to the voice already playing: 0.5 · 0.5 = 0.25.
    svc.update();
    svc.mixer().mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], 0.25f) << "a playing track follows the setting";
}

TEST_F(AudioSourceTest, SwitchingTheObjectOnPlaysAndOffStops) {
    auto* s = source(true);
    EXPECT_FALSE(s->isPlaying());
    obj->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    frames(10);
    EXPECT_TRUE(s->isPlaying());
    obj->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(engine->service<AudioService>().mixer().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, APlayedClipEndsAfterItsLengthUnlessLooping) {
    auto* s = source(false);
    obj->SetActive(true);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    // 29 frames are about 0.483 s, just inside the clip; two more make 31, about 0.517 s, just
    // past it. The 100 frames of the looping run cover more than three passes.
    frames(29);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 29 / 60.0, 1e-3);
    frames(2);
    EXPECT_FALSE(s->isPlaying());
    s->loop = true;
    s->Play();
    frames(100);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, FieldsFollowAPlayingVoiceAndOneShotsLayerOver) {
    auto* s = source(false);
    obj->SetActive(true);
    s->Play();
    // The one-shot is a second voice at 0.5 · 0.5 = 0.25 beside the source's own 0.5. Later
    // changes to volume and mute apply to both, and Stop() ends both.
    s->PlayOneShot(Assets::get<AudioClip>("HalfSecond"), 0.5f);
    auto& mixer = engine->service<AudioService>().mixer();
    EXPECT_EQ(mixer.voiceCount(), 2u);
    float out[2];
    mixer.mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], 0.5f + 0.25f);
    s->volume = 0.5f;
    // The source passes its changed fields to its voices during a frame; mixing without one would
    // still use the old volume.
    frames(1);
    mixer.mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], 0.25f + 0.125f);
    s->mute = true;
    frames(1);
    mixer.mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], 0.f);
    s->Stop();
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST_F(AudioSourceTest, ListenerPauseHoldsEveryVoiceAndVolumeScalesAll) {
    auto* s = source(false);
    obj->SetActive(true);
    s->Play();
    AudioListener::setPause(true);
    EXPECT_TRUE(AudioListener::pause());
    frames(120);  // two seconds of a half-second clip
    EXPECT_TRUE(s->isPlaying());
    AudioListener::setPause(false);
    AudioListener::setVolume(0.5f);
    float out[2];
    // The listener's volume counts at once, with no frame in between, unlike a source's own
    // fields: 0.5 · 0.5 = 0.25.
    engine->service<AudioService>().mixer().mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
}

TEST_F(AudioSourceTest, PlayingASwitchedOffSourceIsALoggedNoOp) {
    auto* s = source(false);
    std::vector<std::string> warnings;
    // The handler holds a reference to the local list, so it is removed, by the same key, before
    // the test returns.
    Log::onMessage().add(this, [&](const std::string& m, LogKind k) {
        if (k == LogKind::Warning) warnings.push_back(m);
    });
    s->Play();
    Log::onMessage().removeAll(this);
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Beam"), std::string::npos);
}

// Every sound that ships loads and is audible.
TEST(ShippedSounds, EverySoundLoads) {
    engine::EngineConfig cfg;
    cfg.contentDir = KB_CONTENT_DIR;
    engine::Engine e(cfg);
    namespace fs = std::filesystem;
    fs::path dir = fs::path(KB_CONTENT_DIR) / "sounds";
    int count = 0;
    for (auto& f : fs::recursive_directory_iterator(dir)) {
        if (f.path().extension() != ".json" && f.path().extension() != ".wav") continue;
        // The name is the path below the sounds directory without its extension, so a file in a
        // subdirectory keeps that directory in its name.
        std::string name = fs::relative(f.path(), dir).replace_extension().string(), err;
        auto c = AudioClip::load(name, err);
        ASSERT_TRUE(c) << err;
        float peak = 0;
        for (float v : c->samples) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.05f) << name;
        ++count;
    }
    // Without a lower bound, an empty directory would pass with nothing loaded.
    EXPECT_GE(count, 8);
}

}  // namespace

namespace {

// A windowed run's output through SDL's dummy driver: the queue is topped up
// to the latency each frame and never grows past it.
TEST(AudioDeviceOutput, KeepsTheQueueAtItsLatency) {
    // Must come before the engine is built, since SDL reads the variable when its audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::EngineConfig cfg;
    cfg.headless = false;
    cfg.settings["audio"] = {{"latency", 0.05}};
    engine::Engine e(cfg);
    auto& svc = e.service<AudioService>();
    if (!svc.hasDevice()) GTEST_SKIP() << "no SDL audio device here";
    auto* obj = e.CreateObject("Speaker");
    auto* s = obj->AddComponent<AudioSource>();
    s->clip = Asset<AudioClip>{"tone", synth(pureTone(0.5))};
    s->Play();
    e.RunFrames(5);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LE(s->time(), 0.05 + 1e-6);  // produced no further ahead than the latency
}

}  // namespace
