/*
 * Converts quaternions to Euler angles and directions to rotations, with a fallback where the
 * plain formula breaks down.
 */
#include "engine/core/Math.h"

namespace engine::Mathf {

Vec3 EulerAngles(const Quat& q) {
    // Inverse of Euler(): rotation = Ry * Rx * Rz.
    Mat4 m = glm::mat4_cast(glm::normalize(q));
    float sx = -m[2][1];  // row 1, column 2
    sx = Clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near 90 degrees of pitch, yaw and roll turn about the same axis, so roll becomes 0 and
        // yaw carries both.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float d) {
        d = std::fmod(d, 360.f);
        if (d < 0) d += 360.f;
        // Rounding can turn -0.00001 into 359.99999, which is reported as 0.
        if (d >= 360.f - 1e-4f) d = 0;
        return d;
    };
    return {wrap(x * Rad2Deg), wrap(y * Rad2Deg), wrap(z * Rad2Deg)};
}

Quat LookRotation(const Vec3& dir, const Vec3& up) {
    float len = glm::length(dir);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = dir / len;
    Vec3 r = glm::cross(up, f);
    // When up is parallel to f the cross product vanishes, so another axis stands in.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine::Mathf
