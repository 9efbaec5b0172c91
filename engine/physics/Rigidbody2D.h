#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

/// Marks an object (and the colliders on it and below it) as a physics body.
/// Bodies here never integrate forces: every body follows its transform, and
/// kinematic movement is requested with MovePosition and applied in the next
/// fixed step. The body type decides which pairs report contacts (see
/// Physics2D.cpp): give moving triggers that must hit kinematic or static
/// colliders (balls) a Dynamic body with gravityScale 0.
class Rigidbody2D : public Component {
public:
    enum class BodyType { Dynamic, Kinematic, Static };

    BodyType bodyType = BodyType::Dynamic;
    /// Kept as a setting; bodies are transform-driven, so gravity never moves them.
    float gravityScale = 1.0f;

    /// Where the body will be after the next fixed step (world units). The
    /// object's transform is moved there when the step applies it. Ignored
    /// while the object is inactive.
    void MovePosition(Vec2 worldPosition);
    /// Moves the body and its transform at once and drops a pending
    /// MovePosition, so an object can be stopped exactly on a boundary.
    void SetPosition(Vec2 worldPosition);
    /// The body's world position: its transform's, until a pending move applies.
    Vec2 position() const;
    bool hasPendingMove() const { return hasTarget_; }

    Rigidbody2D();
    ~Rigidbody2D() override;

private:
    friend struct PhysicsAccess;
    void OnDisable() override;

    Vec2 target_;
    bool hasTarget_ = false;
};

}  // namespace engine
