/*
 * Polls the primary pointer each frame and raises a press, drag or release event in world space,
 * provided swiping is on and there is a main camera.
 */
#include "ball/SwipeHandler.h"

#include "engine/Camera.h"
#include "engine/Input.h"

namespace Tolvar::Brisko {

namespace {

bool WorldPointer(engine::Vec3& out) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    engine::Vec2 p = engine::Input::PointerPosition();
    out = cam->ScreenToWorldPoint({p.x, p.y, 0});
    return true;
}

constexpr float zeroSqr = 1e-10f;

}  // namespace

void SwipeHandler::Update() {
    if (!CanSwipe()) return;
    engine::Vec3 p;
    if (engine::Input::GetPointerDown()) {
        if (!WorldPointer(p)) return;
        startPosition = p;
        OnSwipeStarted.Raise(p);
    } else if (engine::Input::GetPointer()) {
        if (!WorldPointer(p)) return;
        // A press at (1, 1) dragged up to (1, 4) gives (0, -3).
        engine::Vec3 v = startPosition - p;
        // A pointer resting on its press point raises nothing.
        if (v.SqrLength() >= zeroSqr) OnSwipe.Raise(v);
    } else if (engine::Input::GetPointerUp()) {
        if (!WorldPointer(p)) return;
        OnSwipeEnded.Raise(startPosition - p);
    }
}

}  // namespace Tolvar::Brisko
