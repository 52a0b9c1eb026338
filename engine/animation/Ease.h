/*
 * Names the easing curves, declares the function that evaluates them and pairs each with a text
 * name for reflection.
 */
#pragma once
// Easing curves for tweens: f(0) = 0, f(1) = 1.
#include "engine/core/Reflection.h"

namespace engine {

// In shapes the start, Out the end and InOut both halves, joined at t = 0.5. A new curve needs its
// own case in EaseValue, which otherwise returns t unchanged as for Linear, and an entry in the
// KB_ENUM list below.
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    OutElastic,
    OutBounce,
    Punch,  // 0 -> overshoot -> back to 0 (shakes, pops); f(1) = 0
};

// Eased progress for t in [0, 1] (t is clamped).
float EaseValue(Ease e, float t);

}  // namespace engine

KB_ENUM(engine::Ease, {engine::Ease::Linear, "Linear"}, {engine::Ease::InQuad, "InQuad"},
        {engine::Ease::OutQuad, "OutQuad"}, {engine::Ease::InOutQuad, "InOutQuad"},
        {engine::Ease::InCubic, "InCubic"}, {engine::Ease::OutCubic, "OutCubic"},
        {engine::Ease::InOutCubic, "InOutCubic"}, {engine::Ease::InSine, "InSine"},
        {engine::Ease::OutSine, "OutSine"}, {engine::Ease::InOutSine, "InOutSine"},
        {engine::Ease::InExpo, "InExpo"}, {engine::Ease::OutExpo, "OutExpo"},
        {engine::Ease::InOutExpo, "InOutExpo"}, {engine::Ease::InBack, "InBack"},
        {engine::Ease::OutBack, "OutBack"}, {engine::Ease::InOutBack, "InOutBack"},
        {engine::Ease::OutElastic, "OutElastic"}, {engine::Ease::OutBounce, "OutBounce"},
        {engine::Ease::Punch, "Punch"});
