#pragma once
// The game's sound under full-screen ads, as holds: each ad asked for or
// open (interstitial, rewarded, app-open) holds it off; the first hold
// turns the sound off and the last release turns it back on, so
// "Game Sound => OFF" and "ON" alternate strictly whatever the order of
// requests, closes and failures. An engine service.
#include "engine/Prelude.h"
#include "engine/core/HoldSet.h"

class FullScreenSound {
public:
    using Hold = HoldSet::Hold;
    explicit FullScreenSound(Engine& e);
    static FullScreenSound& of(Engine& e) { return e.service<FullScreenSound>(); }

    [[nodiscard]] Hold hold(std::string why) { return holds_.take(std::move(why)); }
    bool off() const { return off_; }

private:
    void changed();

    Engine& engine_;
    bool off_ = false;
    HoldSet holds_;
};
