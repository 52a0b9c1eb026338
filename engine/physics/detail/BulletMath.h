#pragma once
// Conversions between our math types and Bullet's, and the limits every part
// of the world keeps. Internal to engine/physics.
#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"

namespace engine::detail {

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

constexpr float kMinDim = 1e-4f;   // never scale a shape to 0: a NaN AABB silently disables the body
constexpr float kMaxRay = 1e4f;    // "infinite" rays stop at 10 km: keeps hit distances precise

}  // namespace engine::detail
