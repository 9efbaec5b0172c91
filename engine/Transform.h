#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;

/// A 2D affine map with a depth: world = M * local. Rotation about the view
/// axis, plus mirrors for the 180-degree turns about the vertical (y) and
/// horizontal (x) axes.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1;  ///< [a c; b d]
    float tx = 0, ty = 0, tz = 0;
    Vec3 Apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine operator*(const Affine& o) const;
    Affine Inverse() const;
    float Determinant() const { return a * d - b * c; }
};

/// Position, rotation (Euler degrees) and scale of an object, relative to its
/// parent, and the ordered list of its children.
class Transform {
public:
    Vec3 localPosition;
    Vec3 localEulerAngles;  ///< degrees; only z rotates, y = 180 mirrors left-right, x = 180 mirrors up-down
    Vec3 localScale = {1, 1, 1};

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    /// Re-parents; with worldPositionStays the world position is kept.
    void SetParent(Transform* newParent, bool worldPositionStays = false);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int i) const { return (i >= 0 && i < childCount()) ? children_[i] : nullptr; }
    Transform* Find(const std::string& childName) const;
    int GetSiblingIndex() const;
    void SetAsLastSibling();

    Vec3 position() const { return LocalToWorld().Apply({0, 0, 0}); }
    void SetPosition(Vec3 world);
    /// Euler angles composed through the parents (z summed, mirrors combined).
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 world);
    /// Absolute scale through the parents (x and y; z copied).
    Vec3 lossyScale() const;

    Affine LocalMatrix() const;
    Affine LocalToWorld() const;
    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().Apply(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return LocalToWorld().Inverse().Apply(world); }

private:
    friend class GameObject;
    friend struct ObjectAccess;
    GameObject* owner_ = nullptr;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
