#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

/// Orthographic camera. The view is always 9:16 (the window letterboxes), so
/// the world rectangle is 2*orthographicSize high and aspect times that wide.
class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor = Color::Hex(0x202830);

    /// The main camera: the first enabled camera tagged "MainCamera", else the first enabled camera.
    static Camera* main();
    static constexpr float aspect = 1080.0f / 1920.0f;
    static constexpr float canvasWidth = 1080.0f;
    static constexpr float canvasHeight = 1920.0f;

    /// Screen point (canvas units, origin top-left, y down; z = depth from the
    /// camera plane) to world point. The result has the camera's z plus screen z.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// World rectangle seen by the camera.
    Rect WorldRect() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
