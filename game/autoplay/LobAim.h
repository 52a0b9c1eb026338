#pragma once
// Where a finger has to aim so a shot that falls under gravity lands on a
// point: the launch direction of one of the two arcs through it, what the
// arc meets on its way, and the screen point whose aim ray turns the arm
// along it.
#include "engine/Prelude.h"
#include "engine/render/Camera.h"

class ArmController;
class BulletManager;

class LobAim {
public:
    struct Shot {
        Vec3 pivot{0};   // the arm's pivot: the aim turns about it
        Vec3 origin{0};  // where the projectile leaves
        Vec3 dir{0};     // unit launch direction
        float speed = 0;
        Vec3 g{0};
        float radius = 0;  // the projectile's contact sphere...
        float lead = 0;    // ...this far ahead of its origin along the launch
    };
    // The unit launch direction from origin at speed that passes through
    // target under gravity g: the lower arc, or the higher one; out of
    // range, the widest arc.
    static Vec3 LaunchDirection(const Vec3& origin, const Vec3& target, float speed, const Vec3& g, bool high = false);
    // The shot gun's projectile flies to land on target.
    static Shot Plan(const ArmController& arm, const BulletManager& gun, const Vec3& target, bool high);
    // The first solid collider (in the arm's aim layers) the projectile's
    // sphere meets on the arc before it passes target; null when the way is
    // clear. Triggers are flown through.
    static Collider* FirstHit(const Shot& s, const Vec3& target, int layerMask);
    // The screen point to hold the pointer at for that shot; false when it
    // falls outside the screen.
    static bool ScreenPoint(const ArmController& arm, const Camera& cam, const Shot& s, const Vec3& target, Vec2& out);
};
