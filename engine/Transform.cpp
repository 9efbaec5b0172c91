/*
 * Turns an object's local position, angles and scale into 2D affine maps and keeps the parent and
 * child links in step. World values are not stored: each query walks the parent chain up to the
 * root, so a changed parent shows at once in its descendants, at a cost that grows with depth.
 * Setters that take world values undo the parent's part and store the local rest.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Internal.h"

namespace engine {

Affine Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    r.tz = o.tz + tz;
    return r;
}

Affine Affine::Inverse() const {
    float det = Determinant();
    Affine r;
    // A zero scale or an edge-on turn leaves nothing to invert, and 1 / det would blow up; the
    // fallback undoes the translation only.
    if (std::fabs(det) < 1e-20f) {
        r.tx = -tx;
        r.ty = -ty;
        r.tz = -tz;
        return r;
    }
    float inv = 1.0f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    r.tz = -tz;
    return r;
}

Affine Transform::LocalMatrix() const {
    // Rotations about x and y are seen edge-on by the orthographic camera: they
    // only squash (cos) the other axis, so 180 degrees is a mirror.
    float rz = localEulerAngles.z * Deg2Rad;
    float fx = std::cos(localEulerAngles.y * Deg2Rad);
    float fy = std::cos(localEulerAngles.x * Deg2Rad);
    // The float cosine of 90 degrees is a tiny nonzero number; zeroing it makes an edge-on object
    // exactly flat.
    if (std::fabs(fx) < 1e-6f) fx = 0;
    if (std::fabs(fy) < 1e-6f) fy = 0;
    float cs = std::cos(rz), sn = std::sin(rz);
    float sx = localScale.x, sy = localScale.y;
    Affine m;
    // M = Mirror(fx, fy) * Rot(rz) * Scale(sx, sy)
    m.a = fx * cs * sx;
    m.b = fy * sn * sx;
    m.c = -fx * sn * sy;
    m.d = fy * cs * sy;
    m.tx = localPosition.x;
    m.ty = localPosition.y;
    m.tz = localPosition.z;
    return m;
}

Affine Transform::LocalToWorld() const {
    Affine m = LocalMatrix();
    // The parent goes on the left, so a point passes through the child's map first and the root's
    // last.
    for (const Transform* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

void Transform::SetPosition(Vec3 world) {
    localPosition = parent_ ? parent_->LocalToWorld().Inverse().Apply(world) : world;
}

Vec3 Transform::eulerAngles() const {
    Vec3 e = localEulerAngles;
    for (const Transform* p = parent_; p; p = p->parent_) {
        e.x += p->localEulerAngles.x;
        e.y += p->localEulerAngles.y;
        e.z += p->localEulerAngles.z;
    }
    return e;
}

void Transform::SetEulerAngles(Vec3 world) {
    Vec3 parentE = parent_ ? parent_->eulerAngles() : Vec3{};
    // Angles add up along the chain, so subtraction undoes them: a world value of 90 under a
    // parent at 30 stores 60.
    localEulerAngles = world - parentE;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (const Transform* p = parent_; p; p = p->parent_) {
        s.x *= p->localScale.x;
        s.y *= p->localScale.y;
        s.z *= p->localScale.z;
    }
    return s;
}

// The path is matched one segment at a time: "A/B" looks for B only inside the first child named
// A, and a later child A is not tried.
Transform* Transform::Find(const std::string& childName) const {
    auto slash = childName.find('/');
    std::string head = childName.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject() && c->gameObject()->name == head) {
            if (slash == std::string::npos) return c;
            return c->Find(childName.substr(slash + 1));
        }
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    sib.push_back(this);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    // position() walks parent_, so it has to be read before the links change.
    Vec3 world = position();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    core::HierarchyChanged();
    if (worldPositionStays) SetPosition(world);
    if (owner_) core::RefreshTree(owner_);
}

}  // namespace engine
