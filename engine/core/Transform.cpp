#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Contract.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineInternals.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
uint64_t g_hierarchyEpoch = 0;
}

uint64_t Transform::hierarchyEpoch() { return g_hierarchyEpoch; }
void Transform::noteReparent() { ++g_hierarchyEpoch; }

Transform::Transform() : stamp_(++s_stamp) {}

// The new stamp is the newest anywhere, so it is this transform's version
// too: reading it right after a write (the physics write-back) walks nothing.
void Transform::markDirty() {
    stamp_ = ++s_stamp;
    versionCache_ = stamp_;
    versionAt_ = s_stamp;
}

// Reads between two writes anywhere (a physics pass over every body, a
// render pass) reuse what they found: each transform walks its chain once.
uint64_t Transform::refreshVersion() const {
    versionCache_ = parent_ ? std::max(stamp_, parent_->version()) : stamp_;
    versionAt_ = s_stamp;
    return versionCache_;
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markDirty();
}

// Something was written since the last check. The parent's first:
// afterwards its worldStamp_ is its version(), so this one's version is
// known without walking the chain again.
const Mat4& Transform::refreshWorld() const {
    if (parent_) parent_->localToWorldMatrix();
    uint64_t v = parent_ ? std::max(stamp_, parent_->worldStamp_) : stamp_;
    if (worldStamp_ != v) {
        // T * R * S, built directly: the rotation's columns scaled, then the translation.
        Mat4 local = glm::mat4_cast(localRotation_);
        local[0] *= localScale_.x;
        local[1] *= localScale_.y;
        local[2] *= localScale_.z;
        local[3] = Vec4(localPosition_, 1);
        if (parent_) {
            // Both are affine: three columns and a translation are enough.
            const Mat4& p = parent_->world_;
            for (int i = 0; i < 3; ++i) world_[i] = p[0] * local[i].x + p[1] * local[i].y + p[2] * local[i].z;
            world_[3] = p[0] * local[3].x + p[1] * local[3].y + p[2] * local[3].z + p[3];
            worldRotation_ = parent_->worldRotation_ * localRotation_;
            worldScale_ = parent_->worldScale_ * localScale_;
        } else {
            world_ = local;
            worldRotation_ = localRotation_;
            worldScale_ = localScale_;
        }
        worldStamp_ = v;
    }
    checkedAt_ = s_stamp;
    return world_;
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return toLocal(localToWorldMatrix(), p); }

// A point in the space of an affine matrix: A^-1 (p - t), a 3x3 inverse
// instead of a 4x4 one.
Vec3 Transform::toLocal(const Mat4& m, const Vec3& p) { return glm::inverse(glm::mat3(m)) * (p - Vec3(m[3])); }

void Transform::setPosition(const Vec3& p) {
    if (!parent_) return setLocalPosition(p);
    setLocalPosition(toLocal(parent_->localToWorldMatrix(), p));
}

void Transform::setRotation(const Quat& q) {
    if (!parent_) return setLocalRotation(q);
    setLocalRotation(glm::inverse(parent_->rotation()) * q);
}

// Writes both fields under one stamp, where the two separate setters would invalidate the caches
// twice.
void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    if (!parent_) {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
        markDirty();
        return;
    }
    localPosition_ = toLocal(parent_->localToWorldMatrix(), p);
    localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    markDirty();
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(d) < 1e-6f) return;
    setRotation(Mathf::LookRotation(d, up));
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    if (p && (p == this || p->IsChildOf(this))) {
        Log::warningf("{}: cannot be parented under its own child", gameObject().path());
        return;
    }
    if (!KB_CONTRACT(!p || &p->engine() == &engine(), "{}: cannot be parented under {} of another engine", gameObject().path(),
                     p->gameObject().path()))
        return;
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    auto& in = engine().internals();
    in.attach(&gameObject(), p, p ? p->gameObject().scene() : gameObject().scene());
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = toLocal(parent_->localToWorldMatrix(), wp);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            Vec3 ps = parent_->lossyScale();
            localScale_ = Vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    markDirty();
    in.refreshActive(&gameObject());
}

// Names need not be unique: for "Arm/Crosshair", a first Arm without a Crosshair is passed over
// and the next Arm is tried. Inactive children are found too.
Transform* Transform::Find(std::string_view path) const {
    if (path.empty() || path == ".") return const_cast<Transform*>(this);
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject().name() == head) {
            if (slash == std::string_view::npos) return c;
            if (Transform* t = c->Find(path.substr(slash + 1))) return t;
        }
    }
    return nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i] == this) return int(i);
    return 0;
}

void Transform::SetSiblingIndex(int i) {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    i = std::clamp(i, 0, int(v.size()));
    v.insert(v.begin() + i, this);
    ++engine().internals().structureEpoch;
}

bool Transform::IsChildOf(const Transform* t) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == t) return true;
    return false;
}

}  // namespace engine
