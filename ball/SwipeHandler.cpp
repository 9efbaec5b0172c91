#include "ball/SwipeHandler.h"

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Values.h"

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

void SwipeHandler::OnEnable() {
    engine::Values::Publish(
        "swipe",
        [this] {
            return nlohmann::json{{"CanSwipe", CanSwipe()},
                                  {"startPosition", {startPosition.x, startPosition.y, startPosition.z}}};
        },
        this);
}

void SwipeHandler::OnDisable() { engine::Values::UnpublishOwner(this); }

void SwipeHandler::Update() {
    if (!CanSwipe()) return;
    engine::Vec3 p;
    if (engine::Input::GetPointerDown()) {
        if (!WorldPointer(p)) return;
        startPosition = p;
        OnSwipeStarted.Raise(p);
    } else if (engine::Input::GetPointer()) {
        if (!WorldPointer(p)) return;
        engine::Vec3 v = startPosition - p;
        if (v.SqrLength() >= zeroSqr) OnSwipe.Raise(v);
    } else if (engine::Input::GetPointerUp()) {
        if (!WorldPointer(p)) return;
        OnSwipeEnded.Raise(startPosition - p);
    }
}

}  // namespace Tolvar::Brisko
