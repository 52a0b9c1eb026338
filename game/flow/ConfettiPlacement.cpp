/*
 * Keeps a burst under the HUD: reach steps two extreme particles through their flight, and spot
 * lowers the origin until that reach projects under the ceiling found by hudCeiling.
 */
#include "game/flow/ConfettiPlacement.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

Vec2 ConfettiPlacement::reach(ParticleSystem& p) {
    p.applyPreset(p.preset);
    // The fastest particle straight up and the fastest at the cone's edge,
    // stepped as the system steps them, over the longest life.
    const float dt = 1.f / 60.f, g = -9.81f * p.gravity, damp = std::exp(-p.drag * dt);
    float v = p.speed.y * p.scale;
    // Any other shape counts as 90 degrees from vertical, so the side particle starts fully
    // sideways at speed v.
    float edge = p.shape == ParticleEmitShape::Cone ? p.coneAngle * Mathf::Deg2Rad : Mathf::PI / 2;
    Vec2 up(0, v), side(v * std::sin(edge), v * std::cos(edge));
    Vec2 posUp(0), posSide(0);
    float top = 0, wide = 0;
    for (float t = 0; t < p.lifetime.y; t += dt) {
        up = (up + Vec2(0, g * dt)) * damp;
        side = (side + Vec2(0, g * dt)) * damp;
        posUp += up * dt;
        posSide += side * dt;
        top = std::max({top, posUp.y, posSide.y});
        wide = std::max(wide, posSide.x);
    }
    return {top + p.size.y * p.scale, wide + p.radius * p.scale + p.size.y * p.scale};
}

float ConfettiPlacement::hudCeiling(SceneObject& canvas, int screenHeight) {
    float ceiling = float(screenHeight);
    for (Button* b : canvas.GetComponentsInChildren<Button>()) {
        auto* r = b->GetComponent<RectTransform>();
        if (!r || !b->isActiveAndEnabled()) continue;
        Vec4 s = r->screenRect();
        // Tests the button's centre but keeps its bottom edge: on a 2000 pixel screen, a button at
        // 1700 and 200 high has its centre at 1800 and lowers the ceiling to 1700.
        if (s.y + s.w / 2 > float(screenHeight) / 2) ceiling = std::min(ceiling, s.y);
    }
    return ceiling;
}

Vec3 ConfettiPlacement::spot(ParticleSystem& burst, const Camera& cam, Vec3 body, float lowest, float floor, float ceiling) {
    Vec2 r = reach(burst);
    auto topOnScreen = [&](const Vec3& at) {
        float top = -1e30f;
        // Probes the top centre and four points at full spread, since perspective can show a
        // nearer edge higher. A point behind the camera counts as far above any ceiling.
        for (Vec3 d : {Vec3(0), Vec3(r.y, 0, 0), Vec3(-r.y, 0, 0), Vec3(0, 0, r.y), Vec3(0, 0, -r.y)}) {
            Vec3 s = cam.WorldToScreenPoint(at + d + Vec3(0, r.x, 0));
            top = std::max(top, s.z > 0 ? s.y : 1e30f);
        }
        return top;
    };
    Vec3 at(body.x, std::max(body.y, lowest), body.z);
    // Screen height rises with world height: step down until clear.
    const float step = 0.1f;
    while (at.y - step >= floor && topOnScreen(at) > ceiling) at.y -= step;
    return at;
}
