/*
 * Turns a tween's linear progress into eased progress. EaseValue clamps t to [0, 1] and evaluates
 * one formula per curve, keeping no state between calls. The back and elastic curves leave 0..1 on
 * the way, so values interpolated with them can pass their end points.
 */
#include "engine/animation/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

namespace {
// Parabolas of equal steepness, each shifted and lifted so that neighbours meet at 1. At t =
// 1/2.75 the first gives 1; the second has t = -0.5/2.75 there, giving 0.25 + 0.75 = 1.
float bounceOut(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float EaseValue(Ease e, float t) {
    t = Mathf::Clamp01(t);
    constexpr float PI = Mathf::PI;
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;  // usual back overshoot (about 10 %)
    switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InSine: return 1 - std::cos(t * PI / 2);
    case Ease::OutSine: return std::sin(t * PI / 2);
    case Ease::InOutSine: return -(std::cos(PI * t) - 1) / 2;
    // 2^-10 is about 0.001, not 0, so the start is pinned by hand.
    case Ease::InExpo: return t == 0 ? 0.f : std::pow(2.f, 10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1.f : 1 - std::pow(2.f, -10 * t);
    case Ease::InOutExpo:
        if (t == 0 || t == 1) return t;
        return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::OutElastic:
        if (t == 0 || t == 1) return t;
        // The sine repeats every 0.3 of t while the power of two shrinks it around 1; the first
        // crossing of 1 is at t = 0.075.
        return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * PI / 3)) + 1;
    case Ease::OutBounce: return bounceOut(t);
    case Ease::Punch:
        // A damped wobble: up, a smaller swing back, settling at 0.
        return t == 1 ? 0.f : std::sin(t * PI * 3) * (1 - t);
    }
    return t;
}

}  // namespace engine
