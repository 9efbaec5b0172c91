/*
 * Resolves a UI element's size and placement by walking up its ancestors. Size and ToCanvasUp
 * recurse to the root on each call and cache nothing, so a changed ancestor takes effect at once.
 * The maths runs with y up, relative to the pivot; y is flipped only where points enter or leave
 * in canvas coordinates.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
constexpr Vec2 kCanvasSize = {Camera::canvasWidth, Camera::canvasHeight};

// A root that carries a Canvas always covers the whole canvas, whatever its
// fields say, so panels under it can stretch to the screen.
bool IsCanvasRoot(const RectTransform& rt) {
    // A Canvas below another rect fails the first test and is laid out like an ordinary element.
    return !rt.ParentRect() && rt.gameObject() && rt.gameObject()->GetComponent<Canvas>();
}
}  // namespace

void RectTransform::Stretch(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {-2 * inset, -2 * inset};
}

RectTransform* RectTransform::ParentRect() const {
    GameObject* go = gameObject();
    if (!go) return nullptr;
    for (Transform* t = go->transform.parent(); t; t = t->parent())
        if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) return rt;
    return nullptr;
}

Vec2 RectTransform::Size() const {
    if (IsCanvasRoot(*this)) return kCanvasSize;
    RectTransform* parent = ParentRect();
    Vec2 ps = parent ? parent->Size() : kCanvasSize;
    // Anchors 0.25 to 0.75 in a parent 400 wide span 200; a sizeDelta of 20 makes the width 220.
    return {(anchorMax.x - anchorMin.x) * ps.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * ps.y + sizeDelta.y};
}

Rect RectTransform::LocalRect() const {
    Vec2 s = Size();
    return {-s.x * pivot.x, -s.y * pivot.y, s.x, s.y};
}

RectTransform::Frame RectTransform::ToCanvasUp() const {
    if (IsCanvasRoot(*this)) {
        Frame f;
        // The local origin is the pivot, so a centred one sits at half the canvas size. The root's
        // own scale and rotation are not applied.
        f.tx = kCanvasSize.x * pivot.x;
        f.ty = kCanvasSize.y * pivot.y;
        return f;
    }
    RectTransform* parent = ParentRect();
    Frame pf;
    Rect pr = {0, 0, kCanvasSize.x, kCanvasSize.y};
    if (parent) {
        pf = parent->ToCanvasUp();
        pr = parent->LocalRect();
    }
    // Measured from the parent's pivot, the origin of its frame: in a parent 400 wide with a
    // centred pivot, pr.x is -200, so anchors at 1 and an offset of -10 give x = 190.
    Vec2 pos = {pr.x + Lerp(anchorMin.x, anchorMax.x, pivot.x) * pr.width + anchoredPosition.x,
                pr.y + Lerp(anchorMin.y, anchorMax.y, pivot.y) * pr.height + anchoredPosition.y};
    Vec3 scale = {1, 1, 1};
    float angle = 0;
    if (GameObject* go = gameObject()) {
        scale = go->transform.localScale;
        angle = go->transform.localEulerAngles.z * Deg2Rad;
    }
    const float cs = std::cos(angle), sn = std::sin(angle);
    // Local = translate(pos) * rotate * scale.
    Frame l;
    l.a = cs * scale.x;
    l.b = sn * scale.x;
    l.c = -sn * scale.y;
    l.d = cs * scale.y;
    l.tx = pos.x;
    l.ty = pos.y;
    // Compose parent * local.
    Frame f;
    // The local step applies first, so the parent's scale and turn also move the child's position.
    f.a = pf.a * l.a + pf.c * l.b;
    f.b = pf.b * l.a + pf.d * l.b;
    f.c = pf.a * l.c + pf.c * l.d;
    f.d = pf.b * l.c + pf.d * l.d;
    f.tx = pf.a * l.tx + pf.c * l.ty + pf.tx;
    f.ty = pf.b * l.tx + pf.d * l.ty + pf.ty;
    return f;
}

Vec2 RectTransform::LocalToCanvas(Vec2 local) const {
    Vec2 up = ToCanvasUp().Apply(local);
    return {up.x, kCanvasSize.y - up.y};
}

Vec2 RectTransform::CanvasToLocal(Vec2 canvas) const {
    Frame f = ToCanvasUp();
    Vec2 up = {canvas.x - f.tx, (kCanvasSize.y - canvas.y) - f.ty};
    float det = f.a * f.d - f.b * f.c;
    // A zero scale here or in an ancestor flattens the frame, which then has no inverse.
    if (std::fabs(det) < 1e-12f) return {0, 0};
    return {(f.d * up.x - f.c * up.y) / det, (-f.b * up.x + f.a * up.y) / det};
}

void RectTransform::CanvasCorners(Rect r, Vec2 out[4]) const {
    Frame f = ToCanvasUp();
    auto map = [&](float x, float y) {
        Vec2 up = f.Apply({x, y});
        return Vec2{up.x, kCanvasSize.y - up.y};
    };
    out[0] = map(r.x, r.y + r.height);
    out[1] = map(r.x + r.width, r.y + r.height);
    out[2] = map(r.x + r.width, r.y);
    out[3] = map(r.x, r.y);
}

Rect RectTransform::WorldRect() const {
    Vec2 c[4];
    CanvasCorners(LocalRect(), c);
    // Takes the extremes of all four corners, since a turn can make any of them outermost: 200 x
    // 100 turned by 90 degrees gives 100 x 200.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsCanvasPoint(Vec2 canvas) const {
    Rect r = LocalRect();
    if (r.width < 0 || r.height < 0) return false;
    // Testing in the local frame keeps the rectangle axis-aligned whatever the turn.
    return r.Contains(CanvasToLocal(canvas));
}

}  // namespace engine
