#include "ball/FootballHandler.h"

#include <cmath>

#include "ball/BallFlight.h"
#include "ball/BallMotion.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "field/PlayerManager.h"
#include "game/GameHud.h"
#include "game/GameManagerGM.h"

namespace Tolvar::Brisko {

BallFlight FootballHandler::Flight() const {
    return {.origin = startPosition,
            .direction = _direction.xy(),
            .speed = _speed,
            .gravity = engine::Physics2D::gravity.Length()};
}

void FootballHandler::OnCreate() {
    playerManager = ActiveWalkers();
    activeWalkers_.reserve(playerManager.size());
}

void FootballHandler::Start() {
    startPosition = transform()->position();
    engine::GameObject::Destroy(gameObject(), BallFlight::kLifetimeSeconds);
}

void FootballHandler::Update() {
    movedOnCurve_ = false;
    if (move) MoveOnCurve();
    else MoveDeviated();
}

// The walkers are tested once the frame is complete: a walk frame that a
// timed call puts on show after this ball's Update is the one drawn with
// it, and the one the ball is judged against.
void FootballHandler::LateUpdate() {
    if (movedOnCurve_ && move) CheckWalkers();
}

void FootballHandler::DeviateBall() {
    _direction = -_direction;
    move = false;
}

void FootballHandler::MoveOnCurve() {
    const engine::Vec3 p = StepOnCurve(*transform(), Flight(), fTime, engine::Time::deltaTime);

    if (p.y > BallFlight::kFieldTop) {
        if (!isPassThroughPlayer && !turnOff && !isPassThroughCar) {
            turnOff = true;
            if (auto* m = GameManagerGM::Instance.get()) {
                if (GameHud* hud = GameHud::Current()) hud->ShowMissAt(p);
                m->HandleBallOnNutmeg(false, false, false);
            }
        }
        gameObject()->SetActive(false);
        return;
    }
    movedOnCurve_ = true;
}

void FootballHandler::CheckWalkers() {
    if (passCounter > 1 || playerManager.empty()) return;
    // Taken before testing: a nutmeg fades its walker but must not change
    // which walkers this frame looks at.
    std::vector<PlayerManager*>& active = activeWalkers_;
    active.clear();
    for (auto& ref : playerManager)
        if (PlayerManager* w = ref.get(); w && w->gameObject()->activeInHierarchy()) active.push_back(w);

    const engine::Vec3 ball = transform()->position();
    // The window fits the ball as drawn: the collider is the drawn disc.
    const auto* disc = GetComponent<engine::CircleCollider2D>();
    const float drawnRadius = disc ? disc->radius * std::abs(transform()->localScale.x) : 0.0f;
    for (PlayerManager* w : active) {
        if (w->isFadeOut || !w->gameObject()->activeInHierarchy()) continue;
        if (!(ball.z >= w->zHeight && ball.z > w->transform()->position().z)) continue;
        ++passCounter;
        GameManagerGM* manager = GameManagerGM::Instance.get();
        if (!manager) continue;
        engine::Transform* marker = w->transform()->GetChild(2);
        if (!marker) continue;
        const float d = marker->position().x - ball.x;
        const auto [xMin, xMax] = disc ? w->NutmegWindow(drawnRadius) : std::pair{w->xMin, w->xMax};
        if (d < xMin || d > xMax) continue;

        isPassThroughPlayer = true;
        if (GameHud* hud = GameHud::Current()) {
            hud->SetScore();
            hud->ShowNutmegAt(ball);
        }
        w->totalNutmegInOneSidedWalk += 1;
        manager->HandleBallOnNutmeg(true, false, false);
        w->change = true;
        w->isFadeOut = true;
        w->FadeOutCharacter();
    }
}

void FootballHandler::MoveDeviated() { StepDeviated(*transform(), Flight(), dTime, engine::Time::deltaTime); }

}  // namespace Tolvar::Brisko
