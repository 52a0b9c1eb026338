#include "game/autoplay/LobAim.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/ArmController.h"
#include "game/combat/BulletManager.h"

namespace {
Vec3 unit(const Vec3& v) {
    float l = glm::length(v);
    return l > 1e-6f ? v / l : Vec3(0);
}

// What the arm aims at for a pointer at screen: the first thing its ray
// meets within reach, else the point on the far plane ahead of the camera
// (the arm's own rule, so the bot can predict where it turns).
bool armAimFor(const ArmController& arm, const Camera& cam, const Vec2& screen, Vec3& out) {
    Ray ray = cam.ScreenPointToRay(Vec3(screen, 0));
    RaycastHit hit;
    if (Physics::Raycast(ray, hit, arm._maxArmLength, arm.targetLayerMask)) {
        out = hit.point;
        return true;
    }
    Vec3 n = unit(cam.transform().forward());
    float denom = glm::dot(ray.direction, n);
    if (std::fabs(denom) < 1e-6f) return false;
    float t = glm::dot(cam.transform().position() + n * arm._maxArmLength - ray.origin, n) / denom;
    if (t <= 0) return false;
    out = ray.GetPoint(t);
    return true;
}
}  // namespace

Vec3 LobAim::LaunchDirection(const Vec3& origin, const Vec3& target, float speed, const Vec3& g, bool high) {
    float gl = glm::length(g);
    Vec3 r = target - origin;
    if (gl < 1e-6f || speed <= 0) return unit(r);
    Vec3 up = -g / gl;
    float y = glm::dot(r, up);
    Vec3 flat = r - up * y;
    float x = glm::length(flat);
    if (x < 1e-4f) return unit(r);
    flat /= x;
    float s2 = speed * speed;
    float disc = s2 * s2 - gl * (gl * x * x + 2 * y * s2);
    float root = std::sqrt(std::max(disc, 0.f));
    float tanA = disc >= 0 ? (s2 + (high ? root : -root)) / (gl * x) : 1.f;
    float a = std::atan(tanA);
    return flat * std::cos(a) + up * std::sin(a);
}

LobAim::Shot LobAim::Plan(const ArmController& arm, const BulletManager& gun, const Vec3& target, bool high) {
    Shot s;
    s.pivot = arm.transform().position();
    float tip = glm::distance(gun.transform().position(), s.pivot);  // the projectile leaves this far along the aim
    float mass = 1;
    if (SceneObject* t = gun.bulletTemplate.get()) {
        if (auto* rb = t->GetComponent<Rigidbody>()) mass = std::max(rb->mass(), 1e-3f);
        // A projectile flies unturned: its contact sphere stays where it
        // sits ahead of the origin at the launch.
        if (auto* sc = t->GetComponentInChildren<SphereCollider>()) {
            s.radius = sc->radius();
            s.lead = glm::length(sc->transform().TransformPoint(sc->center()) - t->transform().position());
        }
    }
    // The launch is one physics step of BulletSpeed's force.
    s.speed = gun.BulletSpeed * Time::fixedDeltaTime() / mass;
    s.g = gun.useGravity ? Physics::gravity() : Vec3(0);
    s.dir = unit(target - s.pivot);
    for (int i = 0; i < 3; ++i) s.dir = LaunchDirection(s.pivot + s.dir * tip, target, s.speed, s.g, high);
    s.origin = s.pivot + s.dir * tip;
    return s;
}

Collider* LobAim::FirstHit(const Shot& s, const Vec3& target, int layerMask) {
    Vec3 up = glm::length(s.g) > 1e-6f ? -unit(s.g) : Vec3(0);
    auto flat = [&](const Vec3& d) { return glm::length(d - up * glm::dot(d, up)); };
    // Until the arc is a little beyond the target, so a body's front counts as met.
    float until = flat(target - s.origin) + 0.5f;
    Vec3 v = s.dir * s.speed;
    Vec3 start = s.origin + s.dir * s.lead;
    // The sphere's middle and four points of its rim across the launch.
    Vec3 side = glm::length(glm::cross(s.dir, up)) > 1e-3f ? unit(glm::cross(s.dir, up)) : unit(glm::cross(s.dir, Vec3(1, 0, 0)));
    Vec3 lift = unit(glm::cross(side, s.dir));
    const Vec3 rims[] = {Vec3(0), side * s.radius, -side * s.radius, lift * s.radius, -lift * s.radius};
    Vec3 p = start;
    const float dt = 0.04f;
    for (int i = 1; i <= 200 && flat(p - s.origin) <= until; ++i) {
        float t = dt * float(i);
        Vec3 q = start + v * t + s.g * (0.5f * t * t);
        Vec3 d = q - p;
        float len = glm::length(d);
        p = q;
        if (len <= 1e-5f) continue;
        Collider* first = nullptr;
        float nearest = len;
        for (const Vec3& r : rims) {
            RaycastHit hit;
            if (Physics::Raycast(q - d + r, d / len, hit, nearest, layerMask, QueryTriggerInteraction::Ignore) &&
                hit.distance <= nearest)
                first = hit.collider.get(), nearest = hit.distance;
        }
        if (first) return first;
    }
    return nullptr;
}

bool LobAim::ScreenPoint(const ArmController& arm, const Camera& cam, const Shot& s, const Vec3& target, Vec2& out) {
    float reach = glm::distance(s.pivot, target);
    auto project = [&](const Vec3& d, Vec2& p) {
        Vec3 w = cam.WorldToScreenPoint(s.pivot + d * reach);
        p = Vec2(w.x, w.y);
        return w.z > 0;
    };
    Vec2 want;
    if (!project(s.dir, want)) return false;
    // The aim ray may meet something nearer or farther than the arc's
    // point: nudge the pointer until the arm turns along the shot.
    Vec2 p = want;
    for (int i = 0; i < 4; ++i) {
        Vec3 aimed;
        Vec2 got;
        if (!armAimFor(arm, cam, p, aimed) || !project(unit(aimed - s.pivot), got)) break;
        p += want - got;
    }
    if (p.x < 0 || p.y < 0 || p.x > float(cam.pixelWidth()) || p.y > float(cam.pixelHeight())) return false;
    out = p;
    return true;
}
