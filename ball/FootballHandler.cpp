#include "ball/FootballHandler.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Physics2D.h"
#include "field/PlayerManager.h"
#include "game/GameManagerGM.h"
#include "screens/GamePlayPanel.h"
#include "screens/GameUIManager.h"

namespace Tolvar::Brisko {

namespace {

// A ball above this height has left the field at the top.
constexpr float fieldTop = 3.5f;
constexpr float lifetimeSeconds = 2.0f;
// Scale change per second, divided by Speed: shrinking on the curve, growing
// when it falls back towards the viewer.
constexpr float shrinkRate = 0.25f * 2.2f;
constexpr float growRate = 0.25f;

void CollectActiveWalkers(engine::Scene* scene, std::vector<engine::Ref<PlayerManager>>& out) {
    if (!scene) return;
    for (auto& obj : scene->objects()) {
        if (!obj->activeInHierarchy()) continue;
        for (PlayerManager* w : obj->GetComponents<PlayerManager>()) out.emplace_back(w);
    }
}

}  // namespace

engine::Vec3 FootballHandler::CurvePoint(engine::Vec3 origin, engine::Vec2 direction, float t, float g) {
    const float a = direction.Length();
    const float theta = std::atan2(direction.y, direction.x);
    const float x = origin.x - a * t * std::cos(theta);
    const float y = origin.y - (a * t * std::sin(theta) - 0.5f * g * t * t);
    return {x, y, y};
}

void FootballHandler::OnCreate() {
    playerManager.clear();
    CollectActiveWalkers(engine::SceneManager::ActiveScene(), playerManager);
    engine::Scene* persistent = engine::SceneManager::PersistentScene();
    if (persistent != engine::SceneManager::ActiveScene()) CollectActiveWalkers(persistent, playerManager);
}

void FootballHandler::Start() {
    startPosition = transform()->position();
    engine::GameObject::Destroy(gameObject(), lifetimeSeconds);
}

void FootballHandler::Update() {
    if (move) MoveOnCurve();
    else MoveDeviated();
}

void FootballHandler::DeviateBall() {
    _direction = -_direction;
    move = false;
}

void FootballHandler::MoveOnCurve() {
    const float dt = engine::Time::deltaTime;
    fTime += dt * _speed;
    engine::Vec3 p = CurvePoint(startPosition, _direction.xy(), fTime, engine::Physics2D::gravity.Length());
    engine::Transform& tr = *transform();
    const float shrink = shrinkRate * dt / _speed;
    tr.localScale = {tr.localScale.x - shrink, tr.localScale.y - shrink, tr.localScale.z - shrink};
    tr.SetPosition(p);

    if (p.y > fieldTop) {
        if (!isPassThroughPlayer && !turnOff && !isPassThroughCar) {
            turnOff = true;
            if (auto* m = GameManagerGM::Instance.get()) m->HandleBallOnNutmeg(false, false, false);
        }
        gameObject()->SetActive(false);
        return;
    }
    CheckWalkers();
}

void FootballHandler::CheckWalkers() {
    if (passCounter > 1 || playerManager.empty()) return;
    // Taken before testing: a nutmeg fades its walker but must not change
    // which walkers this frame looks at.
    std::vector<PlayerManager*> active;
    for (auto& ref : playerManager)
        if (PlayerManager* w = ref.get(); w && w->gameObject()->activeInHierarchy()) active.push_back(w);

    const engine::Vec3 ball = transform()->position();
    for (PlayerManager* w : active) {
        if (w->isFadeOut || !w->gameObject()->activeInHierarchy()) continue;
        if (!(ball.z >= w->zHeight && ball.z > w->transform()->position().z)) continue;
        ++passCounter;
        GameManagerGM* manager = GameManagerGM::Instance.get();
        if (!manager) continue;
        engine::Transform* marker = w->transform()->GetChild(2);
        if (!marker) continue;
        const float d = marker->position().x - ball.x;
        if (d < w->xMin || d > w->xMax) continue;

        isPassThroughPlayer = true;
        if (auto* ui = GameUIManager::Instance.get())
            if (auto* panel = ui->gamePlayPanel.get()) panel->SetScore();
        w->totalNutmegInOneSidedWalk += 1;
        manager->HandleBallOnNutmeg(true, false, false);
        w->change = true;
        w->isFadeOut = true;
        w->FadeOutCharacter();
    }
}

void FootballHandler::MoveDeviated() {
    const float dt = engine::Time::deltaTime;
    dTime += dt;
    const float t = dTime;
    const float a = _direction.xy().Length();
    const float theta = std::atan2(_direction.y, _direction.x);
    const float k = a / 5.0f;
    const float g = engine::Physics2D::gravity.Length();
    const float dx = k * t * std::cos(theta);
    const float dy = k * t * std::sin(theta) - 0.5f * g * t * t;
    engine::Transform& tr = *transform();
    engine::Vec3 p = tr.position();
    tr.SetPosition({p.x + dx, p.y + dy, -dy});
    const float grow = growRate * dt / _speed;
    tr.localScale = {tr.localScale.x + grow, tr.localScale.y + grow, tr.localScale.z + grow};
}

}  // namespace Tolvar::Brisko
