/*
 * Runs one vehicle's crossings: the engine loop while it is enabled, the judging of ball contacts
 * and the handover to the next vehicle. A ball's trigger starts a routine that compares its
 * horizontal offset with the nutmeg window; a hit scores, sets `change` and fades the vehicle, and
 * the end of the fade resets it and calls ChangeMe. Reaching the end of the path also calls
 * ChangeMe, then reports an escape if the crossing's nutmeg count is zero.
 */
#include "field/CarManager.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiTweens.h"
#include "field/FieldBall.h"
#include "field/MoveObjects.h"
#include "game/GameHud.h"
#include "game/GameManagerGM.h"
#include "game/RosterLinks.h"
#include "game/SoundManager.h"

CarManager::CarManager() {
    RosterLinks::vehicle = [](CarManager* c) -> engine::Component* { return c; };
}

void CarManager::OnCreate() {
    if (!moveObjects) moveObjects = GetComponent<MoveObjects>();
    // Gathered once, so a collider added later is not switched by SetCollidersEnabled.
    collider2Ds = gameObject()->GetComponentsInChildren<engine::Collider2D>(true);
}

void CarManager::OnEnable() {
    // Registered with `this` as owner so that OnDisable can remove it; otherwise each enabling
    // would add one more handler and arrivals would be reported repeatedly.
    if (moveObjects) moveObjects->OnReachEndPosition.Add([this] { MoveObjects_OnReachEndPosition(); }, this);
    if (SoundManager::Sound() && audioSource && audioStorage.audio) {
        audioSource->loop = true;
        audioStorage.PlayOn(*audioSource);
    }
}

void CarManager::OnDisable() {
    if (moveObjects) moveObjects->OnReachEndPosition.RemoveOwner(this);
    if (audioSource) audioSource->Stop();
}

void CarManager::MoveObjects_OnReachEndPosition() {
    ChangeMe();
    // The count starts at -1, so the first arrival reports nothing; it then becomes 0, and a later
    // crossing without a nutmeg counts as an escape.
    if (totalNutmegInOneSidedWalk == 0)
        if (auto* gm = GameManagerGM::Instance.get()) gm->HandleBallOnNutmeg(false, true, true);
    totalNutmegInOneSidedWalk = 0;
}

void CarManager::ChangeMe() {
    auto* gm = GameManagerGM::Instance.get();
    // Without a game manager `change` stays set, so a later call can still make the swap.
    if (!change || !gm) return;
    gm->ActivateNewVehicle();
    change = false;
    gameObject()->SetActive(false);
}

std::pair<float, float> CarManager::NutmegWindow(float ballRadius, float ballY) const {
    if (wheelCentres.empty()) return {xMin, xMax};
    // Symmetric, so that it holds with the vehicle facing either way.
    float half = 1e9f;
    const float reach = wheelRadius + ballRadius + wheelClearance;
    for (engine::Vec2 w : wheelCentres) {
        const float dy = ballY - (transform()->position().y + w.y);
        // Horizontal distance at which the ball just clears the wheel at this height. With reach
        // 0.5 and dy 0.3 it is 0.4, so a wheel at x 1.0 leaves a half width of 0.6.
        const float beside = std::fabs(dy) < reach ? std::sqrt(reach * reach - dy * dy) : 0.0f;
        half = std::min(half, std::fabs(w.x) - beside);
    }
    // Wheels too close together give the window 0..0, which the strict comparisons in
    // OnCheckAfterTrigger never accept.
    half = std::max(0.0f, half);
    return {-half, half};
}

void CarManager::OnTriggerEnter(engine::Collider2D& other) {
    if (other.gameObject() && other.gameObject()->CompareTag("Football")) StartRoutine(OnCheckAfterTrigger(&other));
}

void CarManager::SetCollidersEnabled(bool value) {
    for (engine::Collider2D* c : collider2Ds) c->SetEnabled(value);
}

engine::Routine CarManager::OnCheckAfterTrigger(engine::Collider2D* ball) {
    auto* h = ball->GetComponent<FieldBall>();
    // A tyre that met the ball first has switched its collider off already.
    if (ball->enabled()) {
        // Whatever the outcome, the ball causes no further contacts.
        ball->SetEnabled(false);
        const float d = transform()->position().x - ball->transform()->position().x;
        // The window fits the ball as drawn: its collider is the drawn disc.
        const auto* disc = dynamic_cast<const engine::CircleCollider2D*>(ball);
        // The collider's radius is scaled to world units; a ball whose collider is not a circle is
        // judged by xMin and xMax.
        const auto [dMin, dMax] = disc ? NutmegWindow(disc->radius * std::abs(ball->transform()->localScale.x),
                                                      ball->transform()->position().y)
                                       : std::pair{xMin, xMax};
        if (dMin < d && d < dMax) {
            if (h) h->SetPassThroughCar();
            if (GameHud* hud = GameHud::Current()) {
                hud->SetScore();
                hud->ShowNutmegAt(ball->transform()->position());
            }
            // Set now but acted on when the fade ends or the vehicle arrives, whichever calls
            // ChangeMe first.
            change = true;
            totalNutmegInOneSidedWalk += 1;
            if (auto* gm = GameManagerGM::Instance.get()) gm->HandleBallOnNutmeg(true, false, true);

            // The wheels fade with the body; the body's tween drives the steps.
            auto renderers = gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(true);
            auto* body = GetComponent<engine::SpriteRenderer>();
            for (engine::SpriteRenderer* r : renderers)
                if (r != body) engine::DOFade(r, 0.0f, 0.5f);
            // Without a renderer on the vehicle itself there is no fade to finish, and the swap
            // waits for the arrival.
            if (body) {
                engine::DOFade(body, 0.0f, 0.5f)
                    .OnStart([this] { SetCollidersEnabled(false); })
                    .OnComplete([this, renderers] {
                        // Position, alpha, count and colliders are restored before ChangeMe hides
                        // the object, so it is ready when it is next activated.
                        if (moveObjects) moveObjects->BackToStartPosition();
                        for (engine::SpriteRenderer* r : renderers) {
                            engine::Color c = r->color;
                            c.a = 1;
                            r->color = c;
                        }
                        totalNutmegInOneSidedWalk = 0;
                        SetCollidersEnabled(true);
                        ChangeMe();
                    });
            }
        }
    }
    co_await engine::NextFrame{};
}
