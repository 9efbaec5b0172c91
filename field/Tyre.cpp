/*
 * Spins a wheel in step with the way its vehicle faces and handles a ball touching it. Update
 * turns the wheel by elapsed time, while OnTriggerEnter deflects the ball, reports the contact to
 * the game manager and flashes both wheel and vehicle red. The parent taken in OnCreate supplies
 * the facing and the vehicle's sprite.
 */
#include "field/Tyre.h"

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiTweens.h"
#include "field/FieldBall.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"
#include "game/SoundManager.h"

void Tyre::OnCreate() { parent = transform()->parent(); }

void Tyre::Update() {
    const bool facingLeft = parent && parent->eulerAngles().y == 180.0f;
    const float s = facingLeft ? 360.0f : -360.0f;
    // Zero stops the spin and must be caught before the division below.
    if (speed == 0) return;
    // With speed 2 and a step of 0.02 seconds, a wheel facing right turns -3.6 degrees.
    const float worldDegrees = engine::Time::deltaTime * s / speed;
    // A turn about the world's view axis: under a mirrored parent the local
    // angle runs the other way.
    engine::Transform* t = transform();
    const bool mirrored = t->parent() && t->parent()->LocalToWorld().Determinant() < 0;
    t->localEulerAngles.z += mirrored ? -worldDegrees : worldDegrees;
}

void Tyre::PlaySound() {
    if (!SoundManager::Sound() || !audioSource || !audioStorage.audio) return;
    audioStorage.PlayOn(*audioSource);
}

void Tyre::OnTriggerEnter(engine::Collider2D& other) {
    engine::GameObject* ball = other.gameObject();
    if (!ball || !ball->CompareTag("Football")) return;
    auto* h = ball->GetComponent<FieldBall>();
    // Only game balls meet vehicles.
    if (!h) return;
    PlaySound();
    // The ball's collider is switched off so that it cannot touch another wheel or a walker
    // afterwards.
    other.SetEnabled(false);
    if (auto* sprite = ball->GetComponent<engine::SpriteRenderer>()) sprite->sortingOrder = 4;
    h->DeviateBall();
    // A ball that passes through players is still deflected, but its contact is not reported to
    // the manager.
    if (auto* gm = GameManagerGM::Instance.get(); gm && !h->IsPassThroughPlayer())
        gm->HandleBallOnNutmeg(false, false, true);
    if (GameConstants::Vibration()) engine::Platform::device().Vibrate();
    if (auto* wheel = GetComponent<engine::SpriteRenderer>())
        engine::DOColor(wheel, engine::Color::Red(), 0.5f).OnComplete([wheel] {
            engine::DOColor(wheel, engine::Color::White(), 0.2f);
        });
    // The vehicle's own sprite flashes along with the wheel and returns to white a little faster.
    if (parent)
        if (auto* body = parent->gameObject()->GetComponent<engine::SpriteRenderer>())
            engine::DOColor(body, engine::Color::Red(), 0.5f).OnComplete([body] {
                engine::DOColor(body, engine::Color::White(), 0.1f);
            });
}
