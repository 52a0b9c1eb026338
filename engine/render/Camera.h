#pragma once
// A perspective (or orthographic) camera. Screen points are in pixels with
// the origin at the bottom left of Screen (1080 x 1920 headless); world
// space is y up, and the camera looks along its transform's forward (+z)
// with +x to the right of the picture.
#include "engine/core/Component.h"
#include "engine/core/Math.h"


namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    float fieldOfView = 60;       // vertical, degrees, at fitAspect
    // Screens narrower than this width/height keep its horizontal field of
    // view (the vertical one opens up instead), so a tall phone sees the
    // whole width of a level framed at 9:16. 0 keeps the vertical one always.
    float fitAspect = 9.f / 16.f;
    float nearClipPlane = 0.3f;   // metres
    float farClipPlane = 500;
    bool orthographic = false;
    float orthographicSize = 5;   // half height in metres
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0;              // cameras draw in ascending depth

    static void reflect(Reflector<Camera>& r);

    // The enabled camera tagged "MainCamera", else the first enabled one; null if none.
    static Camera* main();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    // The vertical field of view used at this aspect (see fitAspect), degrees.
    float verticalFieldOfView(float aspect) const;

    // World to view (GL convention: the camera looks down -z in view space).
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    Mat4 projectionMatrix() const { return projectionMatrix(aspect()); }

    // A ray from the near plane through the pixel (z is ignored).
    Ray ScreenPointToRay(const Vec3& screen) const;
    // x, y in pixels; z the distance in front of the camera along its forward.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The inverse: a pixel and a distance in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // Like WorldToScreenPoint with x, y in 0..1 of the screen.
    Vec3 WorldToViewportPoint(const Vec3& world) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

KB_ENUM(engine::CameraClearFlags, {engine::CameraClearFlags::Skybox, "Skybox"},
        {engine::CameraClearFlags::SolidColor, "SolidColor"}, {engine::CameraClearFlags::Depth, "Depth"},
        {engine::CameraClearFlags::Nothing, "Nothing"});
