/*
 * Keeps a list of enabled cameras for main() to search, and maps points between the world and a
 * 1080 by 1920 canvas. The two point conversions derive the view size in the same way and undo
 * each other, so they must change together. orthographicSize must not be zero, as
 * WorldToScreenPoint divides by it.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

namespace {
std::vector<Camera*> gCameras;  // enabled cameras in the order they were enabled
}

void Camera::OnEnable() { gCameras.push_back(this); }
void Camera::OnDisable() { std::erase(gCameras, this); }

Camera* Camera::main() {
    for (Camera* c : gCameras)
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return gCameras.empty() ? nullptr : gCameras.front();
}

Rect Camera::WorldRect() const {
    Vec3 p = transform()->position();
    float h = 2 * orthographicSize;
    float w = h * aspect;
    return {p.x - w / 2, p.y - h / 2, w, h};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    Vec3 p = transform()->position();
    float h = 2 * orthographicSize;
    float w = h * aspect;
    // With orthographicSize 5 the view is 5.625 by 10, so screen (0, 0) lands 2.8125 left of the
    // camera and 5 above it.
    return {p.x + (s.x / canvasWidth - 0.5f) * w, p.y + (0.5f - s.y / canvasHeight) * h, p.z + s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 p = transform()->position();
    float h = 2 * orthographicSize;
    float w = h * aspect;
    return {((world.x - p.x) / w + 0.5f) * canvasWidth, (0.5f - (world.y - p.y) / h) * canvasHeight, world.z - p.z};
}

}  // namespace engine
