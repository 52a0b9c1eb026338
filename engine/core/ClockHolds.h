#pragma once
// The one owner of the game clock's time scale. Each reason to stop the
// game (a dialog, a full-screen ad, the pause panel, a store sheet, the
// consent form) takes a named hold; slow motion is a hold with a factor
// above 0. The engine runs at the game's own scale times the smallest
// factor held, so any order of taking and dropping holds ends right, and
// nobody saves or restores the scale by hand.
#include <string>
#include <vector>

#include "engine/core/HoldSet.h"

namespace engine {

class Engine;

class ClockHolds {
public:
    using Hold = HoldSet::Hold;

    explicit ClockHolds(Engine& e);
    ClockHolds(const ClockHolds&) = delete;
    ClockHolds& operator=(const ClockHolds&) = delete;
    static ClockHolds& of(Engine& e);

    // Stops the game (factor 0) or slows it (0 < factor < 1) until released.
    [[nodiscard]] Hold hold(std::string reason, float factor = 0);

    // The game's own scale, what Time::setTimeScale and Engine::setTimeScale set.
    void setGameScale(float s);
    float gameScale() const { return gameScale_; }
    // Something holds the game at 0.
    bool stopped() const;
    // The reasons held now, oldest first.
    std::vector<std::string> reasons() const { return holds_.reasons(); }

private:
    void apply();

    Engine& engine_;
    float gameScale_ = 1;
    HoldSet holds_;
};

}  // namespace engine
