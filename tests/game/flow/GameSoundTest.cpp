// The mixer follows the ad layer's game-sound event: silent from OFF to ON,
// and a repeated word changes nothing.
#include "ads/AdController.h"
#include "engine/audio/AudioService.h"
#include "game/flow/GameSound.h"
#include "tests/support/EngineFixture.h"

namespace {

// Raises the ad layer's sound event and checks that GameSound turns it into a hold on the engine's
// audio: false (OFF) takes the hold, true (ON) lets it go. The second test works on the audio
// service directly and pins down how several holds add up.
class GameSoundTest : public testing_support::EngineFixture {};

TEST_F(GameSoundTest, TheMixerIsSilentFromOffToOn) {
    struct Case {
        const char* what;
        std::vector<bool> said;  // true: ON
        std::vector<bool> silentAfter;
    };
    for (const Case& c : {Case{"off, on", {false, true}, {true, false}},
                          Case{"on first: nothing to let go", {true, false, true}, {false, true, false}},
                          Case{"off twice, on once", {false, false, true}, {true, true, false}},
                          Case{"two ads in turn", {false, true, false, true}, {true, false, true, false}}}) {
        SCOPED_TRACE(c.what);
        // Bridge and audio belong to the current engine, so they are fetched anew in each case;
        // the swap at the end of the loop destroys the engine they refer to.
        GameSound& bridge = GameSound::of(*engine);
        engine::AudioService& audio = engine->service<engine::AudioService>();
        for (size_t i = 0; i < c.said.size(); ++i) {
            AdController::events(*engine).updateGameSoundMethod.raise(c.said[i]);
            EXPECT_EQ(audio.silenced(), c.silentAfter[i]) << "after word " << i;
            EXPECT_EQ(bridge.holding(), c.silentAfter[i]);
        }
        engine = std::make_unique<engine::Engine>(config());
    }
}

TEST_F(GameSoundTest, SilenceIsACountOfHolds) {
    engine::AudioService& audio = engine->service<engine::AudioService>();
    auto first = audio.holdSilence();
    auto second = audio.holdSilence();
    second.release();
    EXPECT_TRUE(audio.silenced()) << "a count, not a toggle";
    first.release();
    first.release();  // past the last hold: nothing
    EXPECT_FALSE(audio.silenced());
    // Had the extra release pushed the count to -1, this hold would only bring it back to 0 and
    // the mixer would still sound.
    auto third = audio.holdSilence();
    EXPECT_TRUE(audio.silenced());
}

}  // namespace
