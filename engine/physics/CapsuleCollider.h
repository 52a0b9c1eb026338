#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis; height counts the caps (a height below
// twice the radius makes a sphere).
class CapsuleCollider : public Collider {
public:
    static void reflect(Reflector<CapsuleCollider>& r);
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }  // 0 x, 1 y, 2 z
    void setDirection(int axis);
    ColliderShape shape() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

}  // namespace engine
