#pragma once
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Rigidbody2D;
struct ColliderState;

/// A trigger area that follows its object's world transform (position,
/// rotation about the view axis, scale and mirrors). While the collider is
/// enabled and its object active it takes part in the physics step; a contact
/// that begins calls OnTriggerEnter on every component of both colliders'
/// objects. Switching it off ends its contacts at once.
class Collider2D : public Component {
public:
    bool isTrigger = true;
    /// Shape offset in the object's local space (scaled with it).
    Vec2 offset;

    /// The Rigidbody2D on this object or the nearest ancestor, else null
    /// (such a collider is static).
    Rigidbody2D* attachedRigidbody() const;
    /// True while the collider takes part in the physics step with a shape.
    bool inWorld() const;

    ~Collider2D() override;

protected:
    /// Which of the three shapes: the physics step asks every collider every
    /// step, and a tag is cheaper than a cast.
    enum class Shape : unsigned char { Circle, Box, Polygon };
    explicit Collider2D(Shape shape);

private:
    friend struct PhysicsAccess;
    void OnEnable() override;
    void OnDisable() override;

    std::unique_ptr<ColliderState> state_;
    Shape shape_;
    bool live_ = false;  // between OnEnable and OnDisable
};

/// A circle around the offset. Scaled by the larger of the object's x and y scale.
class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() : Collider2D(Shape::Circle) {}
    float radius = 0.5f;
};

/// An axis-aligned box (in the object's local space) around the offset.
class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() : Collider2D(Shape::Box) {}
    Vec2 size{1, 1};
};

/// One closed outline in the object's local space, concave allowed. It is
/// split into convex pieces; degenerate slivers are dropped and an outline
/// with no usable area has no shape at all.
class PolygonCollider2D : public Collider2D {
public:
    PolygonCollider2D() : Collider2D(Shape::Polygon) {}
    /// The outline; the convex pieces are rebuilt in the next step whenever it changes.
    std::vector<Vec2> points;
    /// Sets the outline and makes its convex pieces now (or takes them from
    /// those kept for the process), so that the frame on which the collider
    /// is first switched on makes none.
    void SetPoints(std::vector<Vec2> outline);
};

}  // namespace engine
