#pragma once
// The mixer hears the ad layer's game-sound event: off holds the engine's
// audio silent (music and effects wait where they were), on lets it go.
// The ad layer says off and on strictly in turn; a repeated word changes
// nothing here. An engine service, made when the engine is ready.
#include "engine/Prelude.h"
#include "engine/core/HoldSet.h"

class GameSound {
public:
    explicit GameSound(Engine& e);
    ~GameSound();
    GameSound(const GameSound&) = delete;
    GameSound& operator=(const GameSound&) = delete;
    static GameSound& of(Engine& e) { return e.service<GameSound>(); }

    bool holding() const { return bool(silence_); }

private:
    void Update(bool soundOn);

    Engine& engine_;
    HoldSet::Hold silence_;
};
