#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    static void reflect(Reflector<BoxCollider>& r);
    Vec3 size() const { return size_; }
    void setSize(const Vec3& s);
    ColliderShape shape() const override;

private:
    Vec3 size_{1};  // edge lengths before scaling, metres
};

}  // namespace engine
