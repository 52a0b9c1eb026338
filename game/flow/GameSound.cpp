/*
 * Turns the ad layer's sound on/off event into one hold on the audio service's silence.
 */
#include "game/flow/GameSound.h"

#include "ads/AdController.h"
#include "engine/audio/AudioService.h"

GameSound::GameSound(Engine& e) : engine_(e) {
    AdController::events(e).updateGameSoundMethod.add(this, [this](bool on) { Update(on); });
}

// The subscribed lambda captures `this`, so it must not outlive the object.
GameSound::~GameSound() {
    // Made after the events, so gone before them.
    if (auto* ev = engine_.findService<AdController::Events>()) ev->updateGameSoundMethod.removeAll(this);
}

// Testing `silence_` first keeps a second off from replacing the hold.
void GameSound::Update(bool soundOn) {
    if (soundOn) silence_.release();
    else if (!silence_) silence_ = engine_.service<AudioService>().holdSilence("full-screen ad");
}
