#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Position, rotation and scale of a scene object relative to its parent.
// Every object has one, as its first component.
class Transform : public Component {
public:
    Transform();
    static void reflect(Reflector<Transform>&) {}

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return Mathf::EulerAngles(localRotation_); }
    void setLocalEulerAngles(const Vec3& deg) { setLocalRotation(Mathf::Euler(deg)); }

    Vec3 position() const { return Vec3(localToWorldMatrix()[3]); }
    Quat rotation() const {
        localToWorldMatrix();
        return worldRotation_;
    }
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return Mathf::EulerAngles(rotation()); }
    void setEulerAngles(const Vec3& deg) { setRotation(Mathf::Euler(deg)); }
    Vec3 lossyScale() const {
        localToWorldMatrix();
        return worldScale_;
    }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

    // Inline: nothing written anywhere since the last check is the common case.
    const Mat4& localToWorldMatrix() const { return checkedAt_ == s_stamp ? world_ : refreshWorld(); }
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vec3 TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

    void LookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));
    void Translate(const Vec3& d) { setPosition(position() + d); }
    void Rotate(const Vec3& eulerDeg) { setLocalRotation(localRotation_ * Mathf::Euler(eulerDeg)); }

    Transform* parent() const { return parent_; }
    // Keeps the world pose when worldPositionStays (the default).
    void SetParent(Transform* p, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(size_t(i)); }
    Transform* Find(std::string_view path) const;
    Transform* root() const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int i);
    bool IsChildOf(const Transform* t) const;

    // Changes whenever this or any ancestor pose changes; lets followers
    // (physics, rendering) skip unchanged transforms. The newest change
    // stamp along the parent chain: a write stamps one transform, never its
    // subtree, so moving a ragdoll's hips costs the same as moving a hand.
    uint64_t version() const { return versionAt_ == s_stamp ? versionCache_ : refreshVersion(); }
    // Changes whenever any transform anywhere gets a new parent.
    static uint64_t hierarchyEpoch();

private:
    friend class Engine;
    friend struct ContentBuild;
    friend class SceneObject;
    void markDirty();
    const Mat4& refreshWorld() const;
    uint64_t refreshVersion() const;
    // The engine-wide write counter: only grows, so a new stamp is newer
    // than every stamp before it.
    static inline uint64_t s_stamp = 0;
    static void noteReparent();
    // p in the space of an affine world matrix.
    static Vec3 toLocal(const Mat4& world, const Vec3& p);

    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable Mat4 world_{1};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1};
    mutable uint64_t worldStamp_ = 0;  // version() that the three above were built at
    // The engine-wide stamp counter when version() and the world pose were
    // last found current: equal to it now means no write happened since.
    mutable uint64_t versionCache_ = 0, versionAt_ = 0, checkedAt_ = 0;
    uint64_t stamp_;                   // set by markDirty, from one engine-wide counter
};

}  // namespace engine
