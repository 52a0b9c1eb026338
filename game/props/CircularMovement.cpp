/*
 * Start derives the centre and the starting angle from where the object was placed; Update then
 * sets the position from the angle before advancing it.
 */
#include "game/props/CircularMovement.h"

#include <cmath>

void CircularMovement::reflect(Reflector<CircularMovement>& r) {
    r.field("radius", &CircularMovement::radius).field("speed", &CircularMovement::speed);
}

void CircularMovement::Start() {
    Vec3 p = transform().position();
    center = p - Vec3(radius, 0, 0);
    angle = std::atan2(p.z - center.z, p.x - center.x);
}

void CircularMovement::Update() {
    constexpr float kTwoPi = 6.2831855f;
    Vec3 p = transform().position();
    float s = std::sin(angle), c = std::cos(angle);
    transform().setPosition({center.x + c * radius, p.y, center.z + s * radius});
    // The direction is the circle's tangent: at angle 0 the object sits at +x and faces +z.
    transform().setRotation(Mathf::LookRotation({-s, 0, c}, {0, 1, 0}));
    angle += speed * Time::deltaTime();
    if (angle >= kTwoPi) angle -= kTwoPi;
}
