/*
 * A collider made of one sphere, whose radius starts at 0.5 and is handed out through shape().
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    static void reflect(Reflector<SphereCollider>& r);
    float radius() const { return radius_; }
    void setRadius(float r);
    ColliderShape shape() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
