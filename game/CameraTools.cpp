/*
 * Turns the main camera's centre and half-height into a corner-based rectangle: orthographic size
 * 5 and aspect 2 at the origin give {-10, -5, 20, 10}.
 */
#include "game/CameraTools.h"

#include "engine/Camera.h"
#include "engine/Transform.h"

engine::Rect CameraTools::GetCameraSize() {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return {};
    const float h = 2.0f * camera->orthographicSize;
    const float w = h * engine::Camera::aspect;
    const engine::Vec3 p = camera->transform()->position();
    return {p.x - w / 2.0f, p.y - h / 2.0f, w, h};
}
