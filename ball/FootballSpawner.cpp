#include "ball/FootballSpawner.h"

#include "ball/FootballHandler.h"
#include "ball/SwipeHandler.h"
#include "ball/TrajectoryHandler.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Values.h"
#include "game/CameraTools.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"
#include "field/PlayerManager.h"

namespace Tolvar::Brisko {

namespace {

// The launcher keeps this far from the screen's side edges.
constexpr float edgeMargin = 1.0f;

// Every ball in flight (active), for state dumps.
nlohmann::json BallsInFlight() {
    nlohmann::json out = nlohmann::json::array();
    engine::Scene* scene = engine::SceneManager::ActiveScene();
    if (!scene) return out;
    for (auto& obj : scene->objects()) {
        if (!obj->activeInHierarchy()) continue;
        auto* b = obj->GetComponent<FootballHandler>();
        if (!b) continue;
        engine::Vec3 p = obj->transform.position();
        out.push_back({{"x", p.x},
                       {"y", p.y},
                       {"z", p.z},
                       {"scale", obj->transform.localScale.x},
                       {"move", b->move},
                       {"isPassThroughPlayer", b->isPassThroughPlayer},
                       {"isPassThroughCar", b->isPassThroughCar},
                       {"turnOff", b->turnOff},
                       {"passCounter", b->passCounter}});
    }
    return out;
}

// The walkers a ball kicked now would test, with their nutmeg windows in
// world x (marker x - xMax .. marker x - xMin is where the ball must pass)
// and the windows of their other walk frames.
nlohmann::json KickTargets() {
    nlohmann::json out = nlohmann::json::array();
    engine::Scene* scene = engine::SceneManager::ActiveScene();
    if (!scene) return out;
    for (auto& obj : scene->objects()) {
        if (!obj->activeInHierarchy()) continue;
        auto* w = obj->GetComponent<PlayerManager>();
        if (!w) continue;
        engine::Transform* marker = obj->transform.GetChild(2);
        if (!marker) continue;
        const engine::Vec3 m = marker->position();
        // The leg gap of every walk frame, as world offsets from the walker.
        nlohmann::json frames = nlohmann::json::array();
        const engine::Affine toWorld = obj->transform.LocalToWorld();
        const float x = obj->transform.position().x;
        for (const PlayerManager::FrameWindow& f : w->frameWindows)
            frames.push_back({{"markerOffset", toWorld.Apply({f.markerX, 0, 0}).x - x}, {"xMin", f.xMin}, {"xMax", f.xMax}});
        out.push_back({{"name", obj->name},
                       {"x", x},
                       {"frame", w->currentColliderIndex},
                       {"frames", frames},
                       {"index", w->index},
                       {"markerX", m.x},
                       {"y", obj->transform.position().y},
                       {"zHeight", w->zHeight},
                       {"xMin", w->xMin},
                       {"xMax", w->xMax},
                       {"isFadeOut", w->isFadeOut}});
    }
    return out;
}

}  // namespace

void FootballSpawner::OnEnable() {
    TrajectoryHandler::OnEndFiring.RemoveOwner(this);
    TrajectoryHandler::OnEndFiring.Add([this](engine::Vec3 d) { SpawnPlayer(d); }, this);
    engine::Values::Publish("balls", BallsInFlight, this);
    engine::Values::Publish("kickTargets", KickTargets, this);
}

void FootballSpawner::OnDisable() {
    TrajectoryHandler::OnEndFiring.RemoveOwner(this);
    engine::Values::UnpublishOwner(this);
}

void FootballSpawner::Start() { cameraRect = CameraTools::GetCameraSize(); }

void FootballSpawner::OnDown() {
    if (swipeEnum) {
        StopRoutine(swipeEnum);
        swipeEnum.Reset();
    }
    SwipeHandler::SetCanSwipe(false);
}

void FootballSpawner::OnDrag() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::Vec2 p = engine::Input::PointerPosition();
    float x = cam->ScreenToWorldPoint({p.x, p.y, 0}).x;
    x = engine::Clamp(x, cameraRect.xMin() + edgeMargin, cameraRect.xMax() - edgeMargin);
    engine::Vec3 pos = transform()->position();
    transform()->SetPosition({x, pos.y, pos.z});
}

void FootballSpawner::OnUp() { swipeEnum = StartRoutine(EnableSwipe()); }

engine::Routine FootballSpawner::EnableSwipe() {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    SwipeHandler::SetCanSwipe(true);
}

void FootballSpawner::SpawnPlayer(engine::Vec3 direction) {
    if (GameConstants::pause) {
        // A release that closed the pause screen under the finger is no kick.
        GameConstants::pause = false;
        return;
    }
    GameManagerGM* manager = GameManagerGM::Instance.get();
    if (!manager || !manager->IsBallAvailableToThrow() || !PlayerPrefab) return;
    engine::GameObject* ball = engine::Instantiate(PlayerPrefab, transform()->position());
    if (!ball) return;
    if (auto* handler = ball->GetComponent<FootballHandler>()) {
        handler->SetDirection(direction);
        handler->SetSpeed(PlayerSpeed);
    }
}

}  // namespace Tolvar::Brisko
