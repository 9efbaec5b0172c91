#pragma once
#include "engine/Component.h"
#include "game/AudioStorage.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

/// A wheel of a vehicle: spins while the vehicle drives, and deflects a ball
/// that touches it, which costs the player a hand ball.
class Tyre : public engine::Component {
public:
    /// Seconds for one full turn.
    float speed = 1.0f;
    /// Plays the contact sound.
    engine::AudioSource* audioSource = nullptr;
    AudioStorage audioStorage;
    /// The vehicle that carries the wheel; taken on creation.
    engine::Transform* parent = nullptr;

    void PlaySound();

    void OnCreate() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider2D& other) override;
};
