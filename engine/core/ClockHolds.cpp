/*
 * Keeps the engine's time scale at the game's own scale times the smallest held factor: at scale 2
 * with holds of 0.5 and 0.25 it is 0.5.
 */
#include "engine/core/ClockHolds.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

// The scale the engine already runs at becomes the game's own, so no earlier setting is lost.
ClockHolds::ClockHolds(Engine& e) : engine_(e), gameScale_(e.timeScale_), holds_([this] { apply(); }) {}

ClockHolds& ClockHolds::of(Engine& e) { return e.service<ClockHolds>(); }

void ClockHolds::apply() {
    float f = 1;
    for (const HoldSet::Entry& h : holds_.entries()) f = std::min(f, h.value);
    engine_.timeScale_ = gameScale_ * f;
}

ClockHolds::Hold ClockHolds::hold(std::string reason, float factor) {
    return holds_.take(std::move(reason), std::clamp(factor, 0.f, 1.f));
}

void ClockHolds::setGameScale(float s) {
    gameScale_ = s < 0 ? 0 : s;
    apply();
}

bool ClockHolds::stopped() const {
    const auto& h = holds_.entries();
    return std::any_of(h.begin(), h.end(), [](const HoldSet::Entry& e) { return e.value <= 0; });
}

}  // namespace engine
