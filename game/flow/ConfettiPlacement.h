#pragma once
// Where a won level's confetti goes off: at the last body downed, but low
// enough that the burst's highest reach stays under the HUD's top buttons
// on this screen (a burst at a body on the side would otherwise rise over
// WEAPONS and THEMES).
#include "engine/Prelude.h"

namespace engine {
class Camera;
class ParticleSystem;
}  // namespace engine

class ConfettiPlacement {
public:
    // How high above its origin the burst climbs (x) and how far it spreads
    // sideways (y), from the system's own speed, drag, gravity and scale.
    // Applies its preset first, as its Awake will: a burst that was never
    // shown has not woken yet.
    static Vec2 reach(ParticleSystem& burst);
    // The lowest bottom edge, in pixels from the screen's bottom, of the
    // shown buttons in the top half of `canvas`; the screen's height if none.
    static float hudCeiling(SceneObject& canvas, int screenHeight);
    // The burst's origin for a body at `body`: its place, at least `lowest`
    // high when that keeps clear, lowered (never under `floor`) until the
    // burst's reach projects under `ceiling`.
    static Vec3 spot(ParticleSystem& burst, const Camera& cam, Vec3 body, float lowest, float floor, float ceiling);
};
