/*
 * Paints one posed figure into an image. Render maps world units to pixels, then Drawer reads the
 * look, body and pose and turns them into capsules, circles and polygons, which Painter outlines
 * and shades. Depth comes only from painting order, so the sequence in Drawer::All and inside each
 * drawing method decides what hides what. Torso and head details are placed in frames that lean
 * with the pose, while hanging items such as bags use world axes.
 */
#include "art/WalkerPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "art/Canvas.h"
#include "engine/Geometry.h"

namespace art::walkers {

using engine::Color;
using engine::Vec2;
using engine::kPi;

namespace {

// A part of one colour: any mix of tapered capsules, circles and polygons,
// filled together over one shared outline.
struct Shape {
    // A circle has no kind of its own: it is a capsule whose two ends coincide.
    enum Kind { Capsule, Poly } kind;
    // The ends and their radii serve capsules only; polygons use pts alone.
    Vec2 a, b;
    float ra = 0, rb = 0;
    std::vector<Vec2> pts;
};

// These helpers fill Shape by position, so they depend on its field order.
Shape Cap(Vec2 a, Vec2 b, float ra, float rb) { return {Shape::Capsule, a, b, ra, rb, {}}; }
// Zero length sends this into the plain circle branch of ShapePath.
Shape Circ(Vec2 c, float r) { return {Shape::Capsule, c, c, r, r, {}}; }
Shape Poly(std::vector<Vec2> pts) { return {Shape::Poly, {}, {}, 0, 0, std::move(pts)}; }

// Corner cutting: soft rounded versions of the hand-placed polygons.
std::vector<Vec2> Smooth(std::vector<Vec2> pts, int iterations = 2) {
    // Each pass doubles the point count, so 4 corners become 8 and then 16. The shape shrinks
    // slightly as its corners are cut, which is why hand-placed points lie a little outside the
    // visible edge.
    for (int it = 0; it < iterations; ++it) {
        std::vector<Vec2> out;
        out.reserve(pts.size() * 2);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            // The index wraps, so the points are treated as a closed polygon even when they come
            // from an open arc.
            Vec2 p = pts[i], q = pts[(i + 1) % pts.size()];
            // The edge from (0,0) to (4,0) yields (1,0) and (3,0).
            out.push_back(p * 0.75f + q * 0.25f);
            out.push_back(p * 0.25f + q * 0.75f);
        }
        pts = std::move(out);
    }
    return pts;
}

// Rectangle between two corners with rounded corners, as a polygon.
std::vector<Vec2> RoundedBox(Vec2 a, Vec2 b, float r) {
    // The corners may come in either order; Briefcase passes the upper one first. The radius must
    // not exceed half the shorter side, or the corner centres cross over.
    float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    std::vector<Vec2> pts;
    const Vec2 centres[4] = {{x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}, {x0 + r, y0 + r}};
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= 4; ++i) {
            // Each corner sweeps a quarter turn in 22.5 degree steps, starting at -90 degrees for
            // the lower right one. That gives 20 points running counter-clockwise with y up.
            float ang = (q - 1) * kPi * 0.5f + i * kPi / 8;
            pts.push_back(centres[q] + Vec2(std::cos(ang), std::sin(ang)) * r);
        }
    return pts;
}

// Only builds the path; the caller fills or strokes it. Painter::Group calls it twice per shape
// for that reason.
void ShapePath(Canvas& c, const Shape& s) {
    c.NewPath();
    if (s.kind == Shape::Poly) {
        c.Polygon(s.pts);
        return;
    }
    Vec2 d = s.b - s.a;
    float len = d.Length();
    // If one end circle lies inside the other there are no common tangents, so the larger circle
    // is the whole shape. The small margin also covers coinciding ends.
    if (len <= std::fabs(s.ra - s.rb) + 1e-5f) {
        Vec2 cc = s.ra >= s.rb ? s.a : s.b;
        c.Circle(cc.x, cc.y, std::max(s.ra, s.rb));
        return;
    }
    float ang = std::atan2(d.y, d.x);
    // Angle between the axis and the points where the straight sides touch the end circles. Radii
    // 3 and 1 at distance 4 give acos(0.5), 60 degrees, so the first end gets a 240 degree arc and
    // the second 120. Equal radii give two half circles. The clamp keeps rounding from pushing
    // acos out of its domain.
    float th = std::acos(std::clamp((s.ra - s.rb) / len, -1.0f, 1.0f));
    // The canvas' arcs run with increasing angle, which in the flipped
    // world transform is counter-clockwise.
    c.Arc(s.a.x, s.a.y, s.ra, ang + th, ang + 2 * kPi - th);
    // This arc starts on the side where the first one ended, and closing the path supplies the
    // other straight side.
    c.Arc(s.b.x, s.b.y, s.rb, ang - th, ang + th);
    c.Close();
}

struct Painter {
    Canvas& c;
    float outline;  // world units

    // Works in two passes over the whole list: first every shape dark and stroked, then every
    // shape filled on top. The second pass covers the dark lines where parts overlap, leaving an
    // outline only around their union. Parts passed in separate calls therefore show a line
    // between them.
    void Group(const std::vector<Shape>& shapes, Color fill, float shade = 0.14f) {
        if (shapes.empty()) return;
        Color dark = Darker(fill, 0.5f);
        for (const Shape& s : shapes) {
            ShapePath(c, s);
            c.Fill(dark, true);
            // The width is doubled because the second pass paints over the inner half of the
            // stroke.
            c.Stroke(dark, 2 * outline);
        }
        // Soft light from the upper front.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        // The bounds cover the whole group, so that all its parts share one gradient.
        for (const Shape& s : shapes) {
            auto grow = [&](Vec2 p, float r) {
                x0 = std::min(x0, p.x - r);
                x1 = std::max(x1, p.x + r);
                y0 = std::min(y0, p.y - r);
                y1 = std::max(y1, p.y + r);
            };
            if (s.kind == Shape::Poly)
                for (Vec2 p : s.pts) grow(p, 0);
            else {
                grow(s.a, s.ra);
                grow(s.b, s.rb);
            }
        }
        // The shade value sets both ends: at the default 0.14 the lit corner is lightened by 0.098
        // and the far one darkened by 0.14, with the plain fill at 45 percent.
        std::vector<GradientStop> stops = {{0, Lighter(fill, shade * 0.7f)}, {0.45f, fill},
                                           {1, Darker(fill, shade)}};
        for (const Shape& s : shapes) {
            ShapePath(c, s);
            // The same end points are used for each shape, so colours match where two parts meet,
            // for example at a knee.
            c.FillLinear(x1, y1, x0, y0, stops);
        }
    }
    // An open stroke with neither outline nor shading, meant for details on top of a group. Fewer
    // than two points draw nothing.
    void Line(std::vector<Vec2> pts, Color col, float width) {
        if (pts.size() < 2) return;
        c.NewPath();
        c.MoveTo(pts[0].x, pts[0].y);
        for (std::size_t i = 1; i < pts.size(); ++i) c.LineTo(pts[i].x, pts[i].y);
        c.Stroke(col, width);
    }
    void Disc(Vec2 p, float r, Color col) {
        c.NewPath();
        c.Circle(p.x, p.y, r);
        c.Fill(col);
    }
};

Vec2 Lerp2(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

// Holds references only, so the look, body, pose and painter must outlive it.
struct Drawer {
    const Look& look;
    const Body& b;
    const Pose& p;
    Painter& pt;

    // Starts at the hip; f runs forward and u up along the torso, both in world units. Points
    // given this way follow the lean of the body.
    Vec2 T(float f, float u) const { return p.hip + p.fwd * f + p.up * u; }  // torso frame
    // Here f and u count in head radii from the head centre, so (1, 0) is the front of the face
    // and (0, 1) the crown.
    Vec2 Hd(float f, float u) const {                                           // head frame
        // The forward axis is the up axis turned a quarter clockwise: up (0,1) gives (1,0).
        Vec2 up = Rot(p.up, -p.headTilt), fw{up.y, -up.x};
        return p.head + fw * (f * b.headR) + up * (u * b.headR);
    }
    // Angles start at the front of the face and grow over the crown: 0 is front, pi/2 top, pi
    // back. Returns n + 1 points, with r and off in head radii.
    std::vector<Vec2> HeadArc(float r, float a0, float a1, int n, Vec2 off = {}) const {
        std::vector<Vec2> pts;
        for (int i = 0; i <= n; ++i) {
            float a = a0 + (a1 - a0) * i / n;
            pts.push_back(Hd(off.x + r * std::cos(a), off.y + r * std::sin(a)));
        }
        return pts;
    }

    void DrawLeg(const Leg& leg, bool nearSide) {
        // The far limb is darkened to set it apart from the near one.
        float sh = nearSide ? 0 : 0.16f;
        Color skin = Darker(look.skin, sh), bottom = Darker(look.bottom, sh), shoes = Darker(look.shoes, sh);
        // Thigh and shin meet at the knee with the same radius, so the leg has no step there.
        std::vector<Shape> limb = {Cap(leg.hip, leg.knee, b.thighR, b.kneeR),
                                   Cap(leg.knee, leg.ankle, b.kneeR, b.ankleR)};
        // Shoes go first, so that the leg or trouser end overlaps the ankle.
        pt.Group({Cap(leg.heel, leg.toe, b.shoeR, b.shoeR * 0.95f), Circ(leg.ankle, b.ankleR * 1.05f)}, shoes);
        // Under a skirt the legs are bare.
        if (look.bottomKind == Bottom::Skirt) {
            pt.Group(limb, skin);
        } else {
            pt.Group(limb, look.bottomKind == Bottom::Leggings ? bottom : bottom);
            if (look.topKind == Top::Tracksuit && nearSide)
                pt.Line({Lerp2(leg.hip, leg.knee, 0.25f), leg.knee, Lerp2(leg.knee, leg.ankle, 0.85f)},
                        look.accent, 0.014f * b.k);
        }
        // Shoe sole line.
        pt.Line({leg.heel + Vec2(0, -b.shoeR * 0.55f), leg.toe + Vec2(0, -b.shoeR * 0.5f)},
                Darker(shoes, 0.35f), 0.008f * b.k);
    }

    void ArmDraw(const Arm& arm, bool nearSide) {
        float sh = nearSide ? 0 : 0.16f;
        Color top = Darker(look.top, sh), skin = Darker(look.skin, sh);
        // The hand is painted before the arm so that the sleeve or wrist overlaps it.
        pt.Group({Circ(arm.hand, b.handR)}, skin);
        bool sleeveToWrist = !look.shortSleeves;
        if (sleeveToWrist) {
            // The long sleeve stops at 80 percent of the forearm, which leaves the wrist end to
            // the hand.
            pt.Group({Cap(arm.shoulder, arm.elbow, b.armR * 1.1f, b.armR),
                      Cap(arm.elbow, Lerp2(arm.elbow, arm.hand, 0.8f), b.armR, b.wristR * 1.1f)},
                     top);
        } else {
            // With short sleeves the whole arm is skin first; the sleeve then covers 55 percent of
            // the upper arm with a larger radius, so its edge stands out.
            pt.Group({Cap(arm.shoulder, arm.elbow, b.armR * 0.9f, b.armR * 0.85f),
                      Cap(arm.elbow, arm.hand, b.armR * 0.85f, b.wristR)},
                     skin);
            pt.Group({Cap(arm.shoulder, Lerp2(arm.shoulder, arm.elbow, 0.55f), b.armR * 1.15f, b.armR * 1.05f)},
                     top);
        }
        if (look.topKind == Top::Tracksuit && nearSide)
            pt.Line({Lerp2(arm.shoulder, arm.elbow, 0.15f), arm.elbow, Lerp2(arm.elbow, arm.hand, 0.7f)},
                    look.accent, 0.012f * b.k);
    }

    // Expects the near arm to be painted already. The case is laid out along world axes from the
    // hand, so it hangs upright however the arm swings.
    void Briefcase(const Arm& arm) {
        Vec2 h = arm.hand;
        float w = 0.26f * b.k, hh = 0.18f * b.k;
        // Upper left corner of the case: centred on the hand and a little below it, leaving room
        // for the handle.
        Vec2 tl = h + Vec2(-w * 0.5f, -0.03f * b.k);
        Color leather = H(0x7a4a2a);
        pt.Line({tl + Vec2(w * 0.35f, 0), h + Vec2(0, 0.01f), tl + Vec2(w * 0.65f, 0)}, Darker(leather, 0.3f),
                0.016f * b.k);
        pt.Group({Poly(RoundedBox(tl, tl + Vec2(w, -hh), 0.025f * b.k))}, leather);
        pt.Line({tl + Vec2(0.02f, -hh * 0.3f), tl + Vec2(w - 0.02f, -hh * 0.3f)}, Darker(leather, 0.3f), 0.006f);
        pt.Disc(tl + Vec2(w * 0.5f, -hh * 0.3f), 0.014f * b.k, H(0xd9b25b));
        // Painting the hand again puts the fist over the handle and the case.
        pt.Group({Circ(h, b.handR)}, look.skin);
    }

    std::vector<Vec2> TorsoPoints() const {
        float wh = b.hipDepth * 0.5f, wc = b.chestDepth * 0.5f, tl = b.torsoLen;
        // Only builds above 1.2 get a belly; in the current catalogue that is the hoodie look at
        // 1.3. The chest point takes 40 percent of the same bulge, so the front curves rather than
        // steps.
        float belly = look.build > 1.2f ? 0.05f * b.k : 0;
        // Negative values lie below the hip, so a larger one means a longer garment.
        float hem = -0.07f * b.k;
        if (look.topKind == Top::Suit) hem = -0.12f * b.k;
        if (look.topKind == Top::Raincoat) hem = -0.13f * b.k;
        if (look.topKind == Top::Cardigan) hem = -0.11f * b.k;
        float flare = (look.topKind == Top::Raincoat) ? 0.035f * b.k : 0;
        // The points run from the back hem to the front hem, up the chest, over the neck and down
        // the back. Keep that order when adding one, or the polygon crosses itself.
        return Smooth({T(-wh - flare, hem), T(wh + flare, hem), T(wh + belly, tl * 0.35f),
                       T(wc + belly * 0.4f, tl * 0.72f), T(wc * 0.75f, tl + 0.01f), T(0, tl + 0.035f * b.k),
                       T(-wc * 0.85f, tl * 0.96f), T(-wc, tl * 0.6f)},
                      2);
    }

    void Torso() {
        float tl = b.torsoLen, wc = b.chestDepth * 0.5f;
        // Pelvis in the bottom colour joins the legs under the top.
        Color bottom = look.bottomKind == Bottom::Skirt ? look.top : look.bottom;
        // The pelvis goes beneath the garment painted later and fills the gap between the two
        // hips. With a skirt it takes the top colour, as dress and skirt are one piece.
        pt.Group({Cap(T(-b.hipDepth * 0.12f, 0.03f), T(b.hipDepth * 0.12f, 0.03f), b.hipDepth * 0.42f,
                      b.hipDepth * 0.42f)},
                 bottom);
        if (look.bottomKind == Bottom::Skirt) {
            // A world height, not a torso coordinate: the waist leans with the body while the hem
            // stays level. A height of 1.32 puts it at about 0.49.
            float hemY = look.height * 0.37f;
            Vec2 w0 = T(-b.hipDepth * 0.5f, 0.12f), w1 = T(b.hipDepth * 0.5f, 0.12f);
            // Moves both hem corners the same way, so the skirt swings without changing its width.
            float swing = 0.03f * p.sway * b.k;
            pt.Group({Poly(Smooth({w0, w1, Vec2(w1.x + 0.11f * b.k + swing, hemY),
                                   Vec2(w0.x - 0.11f * b.k + swing, hemY)},
                                  1))},
                     look.top);
        }
        if (look.topKind == Top::Hoodie)  // hood lying on the back
            pt.Group({Circ(T(-wc * 0.7f, tl - 0.02f), 0.085f * b.k)}, Darker(look.top, 0.08f));
        // Covers the upper edge of the skirt and the front of the hood, which is why both are
        // painted earlier.
        pt.Group({Poly(TorsoPoints())}, look.top);
        Color line = Darker(look.top, 0.3f);
        float lw = 0.008f * b.k;
        switch (look.topKind) {
            case Top::Suit: {
                // Shirt, tie and lapel.
                pt.c.NewPath();
                pt.c.Polygon({T(wc * 0.55f, tl + 0.01f), T(wc * 0.95f, tl * 0.78f), T(wc * 0.2f, tl * 0.93f)});
                pt.c.Fill(H(0xf7f7f2));
                pt.c.NewPath();
                // Only the three lower points of the tie move with the sway; the one at the collar
                // stays put.
                float sw = 0.02f * p.sway * b.k;
                pt.c.Polygon({T(wc * 0.75f, tl * 0.95f), T(wc * 0.95f + sw, tl * 0.55f),
                              T(wc * 0.85f + sw, tl * 0.45f), T(wc * 0.65f + sw, tl * 0.6f)});
                // For a puff-haired look in trousers the tie gets the shirt's own colour and
                // disappears into it. Other suits show it in the accent colour.
                pt.c.Fill(look.bottomKind == Bottom::Trousers && look.hair == Hair::Puff ? H(0xf7f7f2)
                                                                                          : look.accent);
                pt.Line({T(wc * 0.2f, tl * 0.93f), T(wc * 0.7f, tl * 0.55f), T(wc * 0.85f, -0.1f * b.k)}, line,
                        lw);
                pt.Disc(T(wc * 0.8f, tl * 0.25f), 0.012f * b.k, line);
                break;
            }
            case Top::Hoodie:
                pt.Line({T(wc * 0.1f, tl * 0.1f), T(wc * 0.95f, tl * 0.1f)}, line, lw);
                pt.Line({T(wc * 0.1f, tl * 0.1f), T(wc * 0.25f, tl * 0.4f), T(wc * 1.0f, tl * 0.4f)}, line, lw);
                pt.Line({T(wc * 0.8f, tl * 0.95f), T(wc * 0.9f, tl * 0.62f)}, H(0xf0f0f0), lw * 1.3f);
                break;
            case Top::Cardigan:
                pt.Line({T(wc * 0.7f, tl * 0.98f), T(wc * 0.95f, -0.1f * b.k)}, line, lw);
                // Three buttons at 20, 42 and 64 percent of the torso length.
                for (int i = 0; i < 3; ++i) pt.Disc(T(wc * 0.82f, tl * (0.2f + 0.22f * i)), 0.013f * b.k, H(0xf3e2c0));
                break;
            case Top::Tracksuit:
                pt.Line({T(wc * 0.9f, tl * 0.98f), T(wc * 0.98f, -0.05f * b.k)}, Darker(look.top, 0.25f), lw);
                pt.Line({T(-wc * 0.2f, tl * 0.98f), T(-wc * 0.5f, tl * 0.1f)}, look.accent, 0.014f * b.k);
                break;
            case Top::Raincoat:
                for (int i = 0; i < 3; ++i) pt.Disc(T(wc * 0.75f, tl * (0.05f + 0.25f * i)), 0.014f * b.k, line);
                pt.Line({T(wc * 0.2f, tl * 0.2f), T(wc * 0.6f, tl * 0.2f)}, line, lw);
                break;
            case Top::Sports:
                pt.Line({T(-wc * 0.5f, tl * 0.85f), T(wc * 0.8f, tl * 0.3f)}, Lighter(look.top, 0.45f), lw * 2);
                break;
            case Top::Dress:
                // Uses the same two points as the upper edge of the skirt, so the band sits where
                // skirt and bodice meet.
                pt.Line({T(-b.hipDepth * 0.5f, 0.12f), T(b.hipDepth * 0.5f, 0.12f)}, Darker(look.top, 0.25f),
                        lw * 2);
                break;
        }
    }

    // Runs before Torso so that the back overlaps the inner edge of the backpack. The other bags
    // are left to BagFront and Briefcase.
    void BagBehind() {
        float tl = b.torsoLen, wc = b.chestDepth * 0.5f;
        if (look.bag == Bag::Backpack) {
            Vec2 a = T(-wc - 0.1f * b.k, tl * 0.95f), c = T(-wc + 0.02f, tl * 0.15f);
            pt.Group({Poly(Smooth({a, T(-wc + 0.02f, tl * 0.98f), c, T(-wc - 0.11f * b.k, tl * 0.12f)}, 2))},
                     look.accent);
        }
    }

    // Runs after Torso, as these straps cross the chest. For a backpack only the strap remains to
    // be drawn.
    void BagFront() {
        float tl = b.torsoLen, wc = b.chestDepth * 0.5f, wh = b.hipDepth * 0.5f;
        if (look.bag == Bag::Shoulder) {
            pt.Line({T(wc * 0.6f, tl * 0.98f), T(-wh * 0.9f, tl * 0.05f)}, Darker(look.accent, 0.3f), 0.016f * b.k);
            // The bag's centre follows the torso, but its corners are offset along world axes, so
            // it does not tilt with the lean.
            Vec2 c = T(-wh * 1.0f, -0.01f);
            pt.Group({Poly(Smooth({c + Vec2(-0.09f, 0.07f) * b.k, c + Vec2(0.07f, 0.07f) * b.k,
                                   c + Vec2(0.08f, -0.07f) * b.k, c + Vec2(-0.1f, -0.07f) * b.k},
                                  2))},
                     look.accent);
        } else if (look.bag == Bag::Tote) {
            Vec2 c = T(-wh * 0.7f, 0.02f);
            pt.Line({T(-wc * 0.3f, tl * 0.98f), c + Vec2(-0.04f, 0.09f) * b.k}, Darker(look.accent, 0.4f),
                    0.014f * b.k);
            pt.Group({Poly(Smooth({c + Vec2(-0.1f, 0.09f) * b.k, c + Vec2(0.06f, 0.09f) * b.k,
                                   c + Vec2(0.08f, -0.1f) * b.k, c + Vec2(-0.12f, -0.1f) * b.k},
                                  1))},
                     look.accent);
        } else if (look.bag == Bag::Backpack) {
            pt.Line({T(wc * 0.4f, tl * 0.98f), T(wc * 0.1f, tl * 0.3f)}, Darker(look.accent, 0.3f), 0.02f * b.k);
        }
    }

    void HairBehind() {
        Color hc = look.hairColor;
        if (look.hair == Hair::Long)
            pt.Group({Poly(Smooth({Hd(-0.9f, 0.6f), Hd(0.2f, 0.9f), Hd(-0.2f, -1.6f), Hd(-1.25f, -1.9f),
                                   Hd(-1.2f, -0.6f)},
                                  2))},
                     hc);
        if (look.hair == Hair::Ponytail) {
            // The sway becomes a swing of up to 0.35 radians per unit around the root of the
            // ponytail.
            float s = 0.35f * p.sway;
            Vec2 root = Hd(-0.85f, 0.45f);
            // The direction is down and back in world axes, so the ponytail hangs the same way
            // whatever the head tilt.
            Vec2 tip = root + Rot(Vec2(-0.9f, -0.9f), s) * b.headR;
            // Two tapering capsules meet at a midpoint raised slightly, which gives a bend instead
            // of a straight spike.
            pt.Group({Cap(root, Lerp2(root, tip, 0.5f) + Vec2(0, 0.02f), b.headR * 0.3f, b.headR * 0.26f),
                      Cap(Lerp2(root, tip, 0.5f) + Vec2(0, 0.02f), tip, b.headR * 0.26f, b.headR * 0.1f)},
                     hc);
        }
        if (look.hair == Hair::Puff) pt.Group({Circ(Hd(-0.55f, 0.75f), b.headR * 0.72f)}, hc);
    }

    // Paints from the skull outwards: skin, hair, beard, ear, face, hat, headphones. Each step
    // relies on the earlier ones being in place, so a hat hides the hair under it.
    void Head() {
        Color skin = look.skin, hc = look.hairColor;
        float R = b.headR;
        // Neck, head, ear and nose share one outline.
        pt.Group({Cap(p.neckBase - p.up * 0.02f, Hd(-0.1f, -0.7f), b.armR * 1.05f, b.armR), Circ(p.head, R),
                  Circ(Hd(0.93f, -0.08f), R * 0.17f), Circ(Hd(0.55f, -0.62f), R * 0.35f)},
                 skin, 0.1f);
        // Hair over the top and back of the head.
        auto cover = [&](float a0, float a1, float r, std::vector<Vec2> inner) {
            // The arc runs from the forehead over the crown to the back of the head. The inner
            // points must then lead from the back to the front along the hairline, or the polygon
            // folds over itself.
            std::vector<Vec2> pts = HeadArc(r, a0, a1, 10, {-0.03f, 0.04f});
            for (Vec2 q : inner) pts.push_back(q);
            pt.Group({Poly(Smooth(pts, 1))}, hc, 0.12f);
        };
        switch (look.hair) {
            case Hair::Short:
            case Hair::Ponytail:
                cover(0.35f, 3.6f, 1.08f, {Hd(-0.75f, -0.35f), Hd(-0.3f, 0.1f), Hd(0.3f, 0.45f), Hd(0.8f, 0.5f)});
                break;
            case Hair::Long:
                cover(0.3f, 3.9f, 1.1f, {Hd(-0.6f, -0.6f), Hd(-0.2f, 0.2f), Hd(0.5f, 0.5f), Hd(0.85f, 0.45f)});
                break;
            case Hair::Puff:
                cover(0.4f, 3.7f, 1.07f, {Hd(-0.7f, -0.4f), Hd(-0.25f, 0.2f), Hd(0.35f, 0.5f), Hd(0.8f, 0.55f)});
                break;
            case Hair::Fringe:
                // Starting at 2.2 radians, about 126 degrees, leaves the crown bare and covers
                // only the back of the head.
                cover(2.2f, 3.75f, 1.06f, {Hd(-0.7f, -0.45f), Hd(-0.45f, 0.1f), Hd(-0.55f, 0.55f)});
                break;
            case Hair::Bun:
                break;
        }
        if (look.beard)
            pt.Group({Poly(Smooth({Hd(-0.35f, -0.45f), Hd(0.0f, -0.62f), Hd(0.45f, -0.62f), Hd(0.92f, -0.5f),
                                   Hd(0.85f, -0.8f), Hd(0.4f, -1.08f), Hd(-0.15f, -0.95f)},
                                  2))},
                     look.hairColor, 0.1f);
        // Ear.
        pt.Group({Circ(Hd(-0.12f, -0.12f), R * 0.2f)}, Darker(skin, 0.05f), 0.05f);
        // Face.
        Color eye = H(0x1d1d24);
        pt.c.NewPath();
        pt.c.Ellipse(Hd(0.52f, 0.05f).x, Hd(0.52f, 0.05f).y, R * 0.085f, R * 0.12f);
        pt.c.Fill(eye);
        // A small highlight, set slightly up and forward of the eye's centre.
        pt.Disc(Hd(0.55f, 0.1f), R * 0.03f, Color::White());
        pt.Line({Hd(0.35f, 0.3f), Hd(0.7f, 0.32f)}, Darker(hc, 0.1f), R * 0.07f);
        pt.Line({Hd(0.55f, -0.45f), Hd(0.75f, -0.42f)}, Darker(skin, 0.45f), R * 0.06f);
        pt.c.NewPath();
        pt.c.Circle(Hd(0.32f, -0.25f).x, Hd(0.32f, -0.25f).y, R * 0.16f);
        // Mostly transparent, so the cheek tints the skin instead of covering it.
        pt.c.Fill(WithAlpha(H(0xff7a7a), 0.3f));
        // Headwear.
        switch (look.hat) {
            case Hat::Cap:
                pt.Group({Poly(Smooth(HeadArc(1.1f, 0.05f, 3.3f, 10, {-0.02f, 0.1f}), 1))}, look.accent);
                // The peak is a separate group, so it gets its own outline against the dome.
                pt.Group({Cap(Hd(0.4f, 0.45f), Hd(1.5f, 0.32f), R * 0.12f, R * 0.1f)}, Darker(look.accent, 0.1f));
                break;
            case Hat::FlatCap:
                pt.Group({Poly(Smooth({Hd(-1.1f, 0.3f), Hd(-0.8f, 0.95f), Hd(0.1f, 1.2f), Hd(0.9f, 0.9f),
                                       Hd(1.35f, 0.45f), Hd(0.9f, 0.35f)},
                                      2))},
                         look.accent);
                break;
            case Hat::Headband:
                pt.Group({Poly(Smooth({Hd(-1.05f, 0.25f), Hd(-0.95f, 0.55f), Hd(0.95f, 0.62f), Hd(1.0f, 0.32f)}, 1))},
                         look.accent, 0.08f);
                break;
            case Hat::None:
                break;
        }
        if (look.headphones) {
            std::vector<Vec2> band = HeadArc(1.16f, 0.2f, 1.9f, 10, {-0.1f, 0.0f});
            // The darker, wider line under the accent one leaves a rim of 0.035 head radii on
            // either side, standing in for the outline that Line does not draw.
            pt.Line(band, Darker(look.accent, 0.45f), R * 0.16f);
            pt.Line(band, look.accent, R * 0.09f);
            pt.Group({Circ(Hd(-0.18f, -0.08f), R * 0.27f)}, look.accent);
        }
    }

    // The order runs from the far side to the near side. Hair and bag parts that belong behind the
    // body come before Torso, which also covers the tops of both legs, and the near arm comes
    // after the head so that it passes in front of everything but the briefcase.
    void All() {
        ArmDraw(p.farArm, false);
        HairBehind();
        BagBehind();
        DrawLeg(p.farLeg, false);
        DrawLeg(p.nearLeg, true);
        Torso();
        BagFront();
        Head();
        if (look.bag == Bag::Briefcase) {
            ArmDraw(p.nearArm, true);
            Briefcase(p.nearArm);
        } else {
            ArmDraw(p.nearArm, true);
        }
    }
};

}  // namespace

engine::Image Render(const Look& look, const Body& body, const Pose& pose, const Box& box, float ppu, int w,
                     int h) {
    Canvas canvas(w, h);
    // Moves the upper left corner of the box to pixel (0, 0). The shift is in pixels, so it has to
    // come before the scale. With x0 = -0.5, y1 = 1.5 and ppu 100, the point (0, 1) lands on pixel
    // (50, 50); TraceOutline applies the inverse.
    canvas.Translate(-box.x0 * ppu, box.y1 * ppu);
    // The negative factor turns y up; the arc directions in ShapePath count on this flip.
    canvas.Scale(ppu, -ppu);
    // Thin outline that stays about one device pixel or more at small sizes.
    Painter painter{canvas, std::max(0.011f * body.k, 1.1f / ppu)};
    Drawer d{look, body, pose, painter};
    d.All();
    return canvas.ToImage();
}

}  // namespace art::walkers
