/*
 * Turns the camera's settings and its transform into view and projection matrices, and maps points
 * between world, viewport and screen. The perspective paths share verticalFieldOfView(), so
 * picking and drawing agree on narrow screens. The point conversions undo or apply the transform
 * by hand, without the matrices, and take their aspect from Screen. Enabling and disabling the
 * component registers it with the Renderer, which main() asks for the current camera.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace engine {

void Camera::reflect(Reflector<Camera>& r) {
    r.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth);
}

Camera* Camera::main() {
    Engine* e = Engine::currentOrNull();
    if (!e) return nullptr;
    return e->service<Renderer>().mainCamera();
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
// A screen without height counts as square, which avoids a division by zero.
float Camera::aspect() const { return pixelHeight() > 0 ? float(pixelWidth()) / float(pixelHeight()) : 1.f; }

float Camera::verticalFieldOfView(float a) const {
    // Wide enough screens, a fitAspect of 0 and a bad aspect all keep the plain field of view; the
    // negated tests also catch NaN.
    if (!(fitAspect > 0) || !(a > 0) || a >= fitAspect) return fieldOfView;
    // Half the width seen at distance 1 is tan(fov / 2) * fitAspect; dividing by the narrower
    // aspect gives the half height that keeps it. With 60 degrees at 0.5625, an aspect of 0.45
    // gives 0.577 * 1.25 = 0.722, so about 71.6 degrees.
    float th = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f) * fitAspect / a;
    return 2 * std::atan(th) * Mathf::Rad2Deg;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Mat4 camToWorld = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    // Our camera space is x right, y up, z forward; GL's eye space looks down -z.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix(float a) const {
    if (orthographic) {
        float h = orthographicSize, w = h * a;
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(verticalFieldOfView(a) * Mathf::Deg2Rad, a, nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
    float w = float(pixelWidth()), h = float(pixelHeight());
    // Pixels to -1..1 across the screen: x = 270 of 1080 gives -0.5.
    float nx = screen.x / w * 2 - 1, ny = screen.y / h * 2 - 1;
    const Transform& t = transform();
    Quat rot = t.rotation();
    Ray r;
    if (orthographic) {
        float hh = orthographicSize;
        Vec3 local(nx * hh * aspect(), ny * hh, nearClipPlane);
        r.origin = t.position() + rot * local;
        // Orthographic rays are parallel: the pixel moves the origin, not the direction.
        r.direction = rot * Vec3(0, 0, 1);
        return r;
    }
    float th = std::tan(verticalFieldOfView(aspect()) * Mathf::Deg2Rad * 0.5f);
    Vec3 dir(nx * th * aspect(), ny * th, 1);
    // dir has z = 1 before it is normalised, so scaling it by nearClipPlane lands exactly on the
    // near plane.
    r.origin = t.position() + rot * (dir * nearClipPlane);
    r.direction = glm::normalize(rot * dir);
    return r;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Transform& t = transform();
    Vec3 q = glm::inverse(t.rotation()) * (world - t.position());
    if (orthographic) {
        float hh = orthographicSize;
        return {q.x / (hh * aspect()) * 0.5f + 0.5f, q.y / hh * 0.5f + 0.5f, q.z};
    }
    float th = std::tan(verticalFieldOfView(aspect()) * Mathf::Deg2Rad * 0.5f);
    // Keeps the division finite for points in the camera's own plane; the returned z is still the
    // real one.
    float z = std::fabs(q.z) < 1e-6f ? 1e-6f : q.z;
    return {q.x / (z * th * aspect()) * 0.5f + 0.5f, q.y / (z * th) * 0.5f + 0.5f, q.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * float(pixelWidth()), v.y * float(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    float w = float(pixelWidth()), h = float(pixelHeight());
    float nx = screen.x / w * 2 - 1, ny = screen.y / h * 2 - 1;
    const Transform& t = transform();
    Vec3 local;
    if (orthographic) local = {nx * orthographicSize * aspect(), ny * orthographicSize, screen.z};
    else {
        float th = std::tan(verticalFieldOfView(aspect()) * Mathf::Deg2Rad * 0.5f);
        local = {nx * th * aspect() * screen.z, ny * th * screen.z, screen.z};
    }
    return t.position() + t.rotation() * local;
}

void Camera::OnEnable() { engine().service<Renderer>().addCamera(this); }
void Camera::OnDisable() {
    if (Renderer* r = engine().findService<Renderer>()) r->removeCamera(this);
}

}  // namespace engine
