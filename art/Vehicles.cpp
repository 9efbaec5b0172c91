/*
 * A vehicle is built from one table row: MakeVehicle turns the kind into a BodyPlan, derives the
 * measurements and the gap between the tyres, and has Silhouette make the outlines. Those outlines
 * are returned to the caller and also serve as fill, clip and final stroke of the body picture, so
 * picture and outline cannot drift apart. Coordinates are in units with x = 0 at mid-length, y = 0
 * on the ground, y up and the front towards +x. The wheels are left out of the body picture and
 * come as one separate image with two positions. Many details use fixed coordinates fitted to the
 * present plans, so changing a plan's size means checking Silhouette and DrawDetails as well.
 */
#include "art/Vehicles.h"

#include <algorithm>
#include <cmath>

#include "art/Canvas.h"
#include "engine/Geometry.h"

namespace art {

using engine::Color;
using engine::Vec2;

namespace {

using engine::kPi;
// Room for the outer half of the outline stroke, which lies outside the silhouette.
constexpr float kMargin = 0.06f;
// The contact shadow reaches 0.05 below the ground line and has to fit in here.
constexpr float kBelowGround = 0.07f;

// Builds a silhouette as a point list (y up) so the drawing and the
// collision outline are the very same shape.
struct Shape {
    std::vector<Vec2> pts;
    void Point(float x, float y) { pts.push_back({x, y}); }
    // Arc from angle a0 to a1 in degrees (counter-clockwise when a1 > a0).
    void Arc(float cx, float cy, float r, float a0, float a1) {
        // About one segment per 10 degrees and at least three: a quarter circle becomes 9
        // segments, or 10 points.
        int n = std::max(3, int(std::abs(a1 - a0) / 10));
        for (int i = 0; i <= n; ++i) {
            float a = (a0 + (a1 - a0) * float(i) / float(n)) * kPi / 180;
            pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
    }
    // A wheel arch cut into the bottom edge at height gapTop, walking +x.
    void WheelArch(float wx, float r, float gapTop) {
        // The arch is centred on the wheel and 0.055 larger than the tyre, which leaves a visible
        // clearance.
        float ra = r + 0.055f;
        float dy = gapTop - r;
        // The angle at which the arch meets the bottom edge. For the car, (0.40 - 0.24) / 0.295
        // gives about 33 degrees, so the arc runs from 147 over the top to 33. The clamp keeps
        // asin defined when the edge lies above or below the whole arch.
        float alpha = std::asin(std::clamp(dy / ra, -1.0f, 1.0f)) * 180 / kPi;
        Arc(wx, r, ra, 180 - alpha, alpha);
    }
};

// Rows in GetBodyPlan fill these fields by position, so a new or moved field changes the meaning
// of every row.
struct BodyPlan {
    float length, height, wheelR, gapTop;
    float rearWheel, frontWheel;  // x of the wheel centres
    Color paint;
    int style;  // 0 car, 1 van, 2 bus, 3 taxi
};

BodyPlan GetBodyPlan(int kind) {
    switch (kind) {
    default:
    // The car and the taxi share all measurements and differ only in paint and style, so a change
    // to one usually belongs in the other.
    case 0: return {2.0f, 1.13f, 0.24f, 0.40f, -0.62f, 0.62f, Color::Hex(0xff5a5f), 0};
    case 1: return {2.5f, 1.45f, 0.26f, 0.44f, -0.78f, 0.8f, Color::Hex(0xf4f6f8), 1};
    case 2: return {2.6f, 1.5f, 0.25f, 0.42f, -0.78f, 0.86f, Color::Hex(0xffc93c), 2};
    case 3: return {2.0f, 1.13f, 0.24f, 0.40f, -0.62f, 0.62f, Color::Hex(0xffd43b), 3};
    }
}

// Points run counter-clockwise: rear corner, both arches, front corner, up the front and back
// along the roof. Pieces added out of this order would make the outline cross itself. The first
// polygon is always the body; the taxi adds its sign as a second.
std::vector<std::vector<Vec2>> Silhouette(const BodyPlan& s) {
    // Here h is half the length, not the height.
    const float h = s.length / 2, gt = s.gapTop;
    Shape b;
    b.Arc(-h + 0.1f, gt + 0.1f, 0.1f, 180, 270);
    b.WheelArch(s.rearWheel, s.wheelR, gt);
    b.WheelArch(s.frontWheel, s.wheelR, gt);
    b.Arc(h - 0.1f, gt + 0.1f, 0.1f, 270, 360);
    std::vector<std::vector<Vec2>> out;
    if (s.style == 0 || s.style == 3) {
        b.Arc(h - 0.14f, 0.62f, 0.14f, 0, 90);
        b.Point(0.42f, 0.77f);
        b.Point(0.1f, 1.06f);
        // The roof arcs peak at 1.0 + 0.13 = 1.13, which has to agree with the plan's height.
        b.Arc(-0.02f, 1.0f, 0.13f, 30, 90);
        b.Arc(-0.6f, 1.0f, 0.13f, 90, 150);
        b.Point(-0.86f, 0.8f);
        b.Arc(-h + 0.14f, 0.64f, 0.14f, 90, 180);
        out.push_back(b.pts);
        if (s.style == 3) {  // the roof sign
            Shape sign;
            // The sign spans x from -0.48 to -0.08 and y from 1.12 to 1.26, the same box
            // DrawDetails paints. Its bottom lies 0.01 below the roof line, so sign and roof join
            // without a gap.
            sign.Arc(-0.12f, 1.16f, 0.04f, 270, 360);
            sign.Arc(-0.12f, 1.22f, 0.04f, 0, 90);
            sign.Arc(-0.44f, 1.22f, 0.04f, 90, 180);
            sign.Arc(-0.44f, 1.16f, 0.04f, 180, 270);
            for (auto& p : sign.pts) p.y = std::max(p.y, 1.1f);
            out.push_back(sign.pts);
        }
    } else if (s.style == 1) {
        b.Arc(h - 0.15f, 0.72f, 0.15f, 0, 90);
        b.Point(0.9f, 0.9f);
        b.Point(0.56f, 1.28f);
        b.Arc(0.42f, 1.24f, 0.08f, 60, 90);
        b.Point(0.3f, 1.32f);
        // Steps up from the cab roof at 1.32 to the load box, whose top at 1.37 + 0.08 = 1.45
        // equals the plan's height.
        b.Arc(0.2f, 1.37f, 0.08f, 0, 90);
        b.Arc(-h + 0.1f, 1.35f, 0.1f, 90, 180);
        out.push_back(b.pts);
    } else {
        b.Point(h, 1.2f);
        b.Arc(h - 0.16f, s.height - 0.16f, 0.16f, 0, 90);
        b.Arc(-h + 0.12f, s.height - 0.12f, 0.12f, 90, 180);
        out.push_back(b.pts);
    }
    return out;
}

// The polygon must not be empty and should start at its front bottom corner, because the streak is
// placed from that point. y0 is the bottom and y1 the top of the glass.
void Glass(Canvas& c, const std::vector<Vec2>& poly, float y0, float y1) {
    c.Polygon(poly);
    c.FillLinear(0, y0, 0, y1, {{0, Color::Hex(0x7fb4d8)}, {1, Color::Hex(0xcdeaf8)}}, true);
    c.Stroke(Color::Hex(0x2f3a4f), 0.02f);
    // Reflection streak.
    float x = poly[0].x;
    // The clip cuts the streak to the pane; without the restore it would also limit everything
    // drawn afterwards.
    c.Save();
    c.Polygon(poly);
    c.Clip();
    c.MoveTo(x - 0.3f, y0);
    c.LineTo(x - 0.1f, y1);
    c.Stroke(Color(1, 1, 1, 0.4f), 0.06f);
    c.Restore();
}

void Lamp(Canvas& c, float x, float y, float rx, float ry, Color color) {
    c.Ellipse(x, y, rx, ry);
    c.Fill(color, true);
    c.Stroke(Darker(color, 0.4f), 0.012f);
}

// The canvas runs y up; text must be drawn through a flip to read upright.
void UprightText(Canvas& c, float x, float y, const char* text, float size, Color color) {
    c.Save();
    c.Scale(1, -1);
    // The flip negates y for everything inside it, so the position is negated as well to land at
    // the requested height.
    c.Text(x, -y, text, size, color, true, TextAlign::Center, TextBaseline::Middle);
    c.Restore();
}

void Bumper(Canvas& c, float x, float y, float w) {
    c.RoundedRect(x, y, w, 0.08f, 0.035f);
    c.Fill(Color::Hex(0x5d6675), true);
    c.Stroke(Color::Hex(0x2f3a4f), 0.012f);
}

// Called under the silhouette clip set by MakeVehicle, so shapes may run past the body and are
// trimmed. Later shapes cover earlier ones.
void DrawDetails(Canvas& c, const BodyPlan& s) {
    const float h = s.length / 2, gt = s.gapTop;
    Color ink = Color::Hex(0x2f3a4f);
    // Rocker band along the bottom and the wheel wells' darker trim.
    c.Rect(-h, gt, s.length, 0.09f);
    c.Fill(Darker(s.paint, 0.22f));
    for (float wx : {s.rearWheel, s.frontWheel}) {
        // 0.1 beyond the tyre against 0.055 for the arch, so a ring 0.045 wide stays visible
        // around each opening.
        c.Circle(wx, s.wheelR, s.wheelR + 0.1f);
        c.Fill(Darker(s.paint, 0.35f));
    }
    if (s.style == 0 || s.style == 3) {
        Glass(c, {{0.36f, 0.8f}, {0.08f, 1.03f}, {-0.6f, 1.04f}, {-0.8f, 0.8f}}, 0.8f, 1.04f);
        // Painted over the glass in body colour, splitting one pane into two windows.
        c.Rect(-0.24f, 0.76f, 0.06f, 0.3f);  // pillar
        c.Fill(s.paint);
        // Door seams, handles and mirror.
        c.MoveTo(-0.21f, 0.78f);
        c.LineTo(-0.21f, gt + 0.1f);
        c.MoveTo(0.42f, 0.78f);
        c.CurveTo(0.48f, 0.6f, 0.44f, 0.5f, 0.36f, gt + 0.1f);
        c.Stroke(Darker(s.paint, 0.35f), 0.014f);
        for (float x : {-0.1f, 0.28f}) {
            c.RoundedRect(x - 0.05f, 0.66f, 0.1f, 0.028f, 0.014f);
            c.Fill(Darker(s.paint, 0.4f));
        }
        c.Ellipse(0.4f, 0.82f, 0.05f, 0.035f);
        c.Fill(Darker(s.paint, 0.15f), true);
        c.Stroke(ink, 0.012f);
        Lamp(c, h - 0.06f, 0.64f, 0.07f, 0.05f, Color::Hex(0xfff3b0));
        Lamp(c, -h + 0.04f, 0.66f, 0.05f, 0.06f, Color::Hex(0xff3b3b));
        Bumper(c, h - 0.16f, gt + 0.05f, 0.2f);
        // Bumpers reach 0.04 past either end of the body; the clip cuts them flush.
        Bumper(c, -h - 0.04f, gt + 0.05f, 0.2f);
        if (s.style == 3) {
            // Checker band and the roof sign.
            for (int i = 0; i < 16; ++i)
                for (int row = 0; row < 2; ++row)
                    if ((i + row) % 2 == 0) {
                        // Adding the row number shifts the second row by one square. The 16
                        // columns of 0.105 run from -0.86 to 0.82.
                        c.Rect(-0.86f + i * 0.105f, 0.54f + row * 0.05f, 0.105f, 0.05f);
                        c.Fill(Color::Hex(0x1d2b4a));
                    }
            c.RoundedRect(-0.48f, 1.12f, 0.4f, 0.14f, 0.04f);
            c.Fill(Color::Hex(0xfaf6ee), true);
            c.Stroke(ink, 0.015f);
            UprightText(c, -0.28f, 1.19f, "TAXI", 0.085f, Color::Hex(0x1d2b4a));
        } else {
            c.Rect(-h, 0.6f, s.length, 0.03f);
            c.Fill(Lighter(s.paint, 0.35f));
        }
    } else if (s.style == 1) {
        Glass(c, {{0.85f, 0.92f}, {0.55f, 1.24f}, {0.36f, 1.24f}, {0.36f, 0.92f}}, 0.92f, 1.24f);
        c.MoveTo(0.3f, 1.3f);
        c.LineTo(0.3f, gt + 0.1f);
        c.MoveTo(-0.95f, 1.36f);
        c.LineTo(-0.95f, gt + 0.1f);
        c.Stroke(Darker(s.paint, 0.25f), 0.016f);
        c.RoundedRect(0.42f, 0.78f, 0.1f, 0.03f, 0.015f);
        c.Fill(Darker(s.paint, 0.5f));
        // Side livery: a green swoosh and a ball badge.
        c.MoveTo(-h, 0.62f);
        // Forward along the upper curve and back along the lower one, closing at the rear edge:
        // the band is 0.12 high there and 0.16 at its front end.
        c.CurveTo(-0.6f, 0.85f, -0.1f, 0.55f, 0.28f, 0.78f);
        c.LineTo(0.28f, 0.62f);
        c.CurveTo(-0.1f, 0.42f, -0.6f, 0.7f, -h, 0.5f);
        c.Close();
        c.Fill(Color::Hex(0x3cc46b));
        c.Circle(-0.4f, 1.08f, 0.17f);
        c.Fill(Color::Hex(0x3cc46b), true);
        c.Stroke(Color::Hex(0x23944d), 0.02f);
        c.Circle(-0.4f, 1.08f, 0.09f);
        c.Fill(Color::White(), true);
        c.Stroke(Color::Hex(0x1d2b4a), 0.015f);
        c.Circle(-0.4f, 1.08f, 0.03f);
        c.Fill(Color::Hex(0x1d2b4a));
        Lamp(c, h - 0.05f, 0.74f, 0.06f, 0.06f, Color::Hex(0xfff3b0));
        Lamp(c, -h + 0.04f, 0.7f, 0.05f, 0.09f, Color::Hex(0xff3b3b));
        Bumper(c, h - 0.18f, gt + 0.05f, 0.22f);
        Bumper(c, -h - 0.04f, gt + 0.05f, 0.2f);
    } else {
        // Bus: a row of windows, the door and the destination board.
        Color frame = Color::Hex(0x2f3a4f);
        c.RoundedRect(-h + 0.08f, 0.9f, s.length - 0.16f, 0.44f, 0.06f);
        c.Fill(frame);
        for (int i = 0; i < 4; ++i) {
            // Panes are 0.34 wide at a pitch of 0.4, so the dark panel shows as 0.06 posts. With h
            // = 1.3 the last one ends at 0.37, clear of the door at 0.45.
            float x = -h + 0.13f + i * 0.4f;
            c.RoundedRect(x, 0.95f, 0.34f, 0.34f, 0.04f);
            c.FillLinear(0, 0.95f, 0, 1.29f, {{0, Color::Hex(0x7fb4d8)}, {1, Color::Hex(0xcdeaf8)}});
        }
        c.RoundedRect(h - 0.38f, 0.95f, 0.3f, 0.34f, 0.04f);
        c.FillLinear(0, 0.95f, 0, 1.29f, {{0, Color::Hex(0x7fb4d8)}, {1, Color::Hex(0xcdeaf8)}});
        c.RoundedRect(h - 0.5f, 1.37f, 0.36f, 0.09f, 0.02f);
        c.Fill(Color::Hex(0x1d2b4a));
        UprightText(c, h - 0.32f, 1.415f, "12", 0.07f, Color::Hex(0xffc93c));
        // From 0.48 to 1.34 in height, so the door's top is level with that of the window panel.
        c.RoundedRect(0.45f, gt + 0.06f, 0.3f, 0.86f, 0.03f);
        c.Fill(frame);
        c.Rect(0.48f, gt + 0.1f, 0.11f, 0.78f);
        c.Rect(0.61f, gt + 0.1f, 0.11f, 0.78f);
        c.Fill(Color::Hex(0x9fcbe6));
        c.Rect(-h, 0.68f, s.length, 0.07f);
        c.Fill(Color::Hex(0xff5a5f));
        c.Rect(-h, 0.78f, s.length, 0.03f);
        c.Fill(Color::Hex(0xfaf6ee));
        Lamp(c, h - 0.05f, 0.62f, 0.05f, 0.06f, Color::Hex(0xfff3b0));
        Lamp(c, -h + 0.04f, 0.62f, 0.04f, 0.08f, Color::Hex(0xff3b3b));
        Bumper(c, h - 0.2f, gt + 0.04f, 0.24f);
        Bumper(c, -h - 0.04f, gt + 0.04f, 0.22f);
    }
    // Soft light from above, shade towards the bottom.
    c.Rect(-h - 0.1f, gt, s.length + 0.2f, s.height + 0.2f);
    c.FillLinear(0, s.height + 0.1f, 0, gt,
                 {{0, Color(1, 1, 1, 0.18f)}, {0.45f, Color(1, 1, 1, 0)}, {1, Color(0.05f, 0.08f, 0.2f, 0.18f)}});
}

engine::Image DrawWheel(float r, float ppu) {
    // The small margin keeps the tyre's edge off the picture's border. The wheel is centred, so
    // turning the image about its middle spins it without wobble.
    int size = std::max(6, int(std::ceil(2 * (r + 0.01f) * ppu)));
    Canvas c(size, size);
    float s = float(size);
    c.Translate(s / 2, s / 2);
    // No flip here: y runs down, unlike in the body picture, so negative y offsets are towards the
    // top.
    c.Scale(ppu);
    c.Circle(0, 0, r);
    c.FillRadial(0, 0, r, {{0, Color::Hex(0x3a404c)}, {0.8f, Color::Hex(0x2b2f38)}, {1, Color::Hex(0x1d2027)}});
    // Tread blocks around the edge make the spin visible.
    for (int i = 0; i < 18; ++i) {
        c.Save();
        c.Rotate(i * 2 * kPi / 18);
        // Blocks reach from 0.86 to 0.98 of the radius and so stay within the tyre.
        c.RoundedRect(r * 0.86f, -r * 0.06f, r * 0.12f, r * 0.12f, r * 0.03f);
        c.Fill(Color::Hex(0x14161b));
        c.Restore();
    }
    c.Circle(0, 0, r * 0.58f);
    c.FillRadial(-r * 0.15f, -r * 0.2f, 0, 0, 0, r * 0.58f,
                 {{0, Color::Hex(0xf1f4f8)}, {0.8f, Color::Hex(0xc5ccd6)}, {1, Color::Hex(0x8d96a5)}}, true);
    c.Stroke(Color::Hex(0x1d2027), r * 0.05f);
    for (int i = 0; i < 5; ++i) {
        // The quarter turn back puts the first of the five at the top, the others following 72
        // degrees apart.
        float a = i * 2 * kPi / 5 - kPi / 2;
        c.Circle(std::cos(a) * r * 0.34f, std::sin(a) * r * 0.34f, r * 0.09f);
        c.Fill(Color::Hex(0x6b7484));
    }
    c.Circle(0, 0, r * 0.13f);
    c.Fill(Color::Hex(0x8d96a5), true);
    c.Stroke(Color::Hex(0x4b5362), r * 0.03f);
    // A painted mark on the rim, so one turn reads as one turn.
    c.Arc(0, 0, r * 0.72f, -0.5f, 0.5f);
    c.Stroke(Color(1, 1, 1, 0.35f), r * 0.06f);
    return c.ToImage();
}

}  // namespace

// Must match the cases in GetBodyPlan: MakeVehicle wraps by this number, so a new case stays
// unreachable until it is raised.
int VehicleCount() { return 4; }

VehicleArt MakeVehicle(int kind, float pixelsPerUnit) {
    int n = VehicleCount();
    // The second modulo handles negative kinds, whose remainder is negative in C++: -1 becomes 3,
    // and 5 becomes 1.
    kind = ((kind % n) + n) % n;
    const BodyPlan s = GetBodyPlan(kind);
    VehicleArt v;
    v.pixelsPerUnit = pixelsPerUnit;
    v.length = s.length;
    // The taxi's sign tops out at 1.26, above the plan's 1.13. The canvas height comes from this
    // value, so the plan's height would cut the sign off.
    v.height = s.style == 3 ? 1.26f : s.height;
    v.wheelRadius = s.wheelR;
    v.gapTop = s.gapTop;
    v.wheelPositions = {{s.rearWheel, s.wheelR}, {s.frontWheel, s.wheelR}};
    // The facing edges of the two tyres. For the car they are at -0.38 and 0.38, leaving a gap of
    // 0.76.
    float rearInner = s.rearWheel + s.wheelR, frontInner = s.frontWheel - s.wheelR;
    v.nutmegMarker = {(rearInner + frontInner) / 2, s.gapTop / 2};
    // The ball's centre must stay a radius (and a little) away from both tyres.
    float half = (frontInner - rearInner) / 2 - kVehicleBallDiameter / 2 - 0.03f;
    v.gapXMin = -half;
    v.gapXMax = half;
    v.bodyOutline = Silhouette(s);

    const float top = v.height + kMargin, wUnits = s.length + 2 * kMargin + 0.1f;
    int w = std::max(8, int(std::ceil(wUnits * pixelsPerUnit)));
    int hpx = std::max(8, int(std::ceil((top + kBelowGround) * pixelsPerUnit)));
    Canvas c(w, hpx);
    float groundRow = top * pixelsPerUnit;
    // The pivot marks the ground line at mid-length, with y as a fraction from the bottom. It uses
    // the real pixel height because that was rounded up; for the car at 100 pixels per unit it is
    // near 0.06.
    v.bodyPivot = {0.5f, 1.0f - groundRow / float(hpx)};
    c.Translate(w / 2.0f, groundRow);
    // From here on drawing is in units with y up and the origin on the ground, which the outlines
    // and DrawDetails depend on.
    c.Scale(pixelsPerUnit, -pixelsPerUnit);

    // Faint contact shadow on the road (kept low so the gap stays readable).
    c.Ellipse(0, 0.0f, s.length * 0.5f, 0.05f);
    c.FillRadial(0, 0, 0, 0, 0, s.length * 0.5f,
                 {{0, Color(0, 0, 0, 0.28f)}, {0.8f, Color(0, 0, 0, 0.16f)}, {1, Color(0, 0, 0, 0)}});

    const auto& body = v.bodyOutline[0];
    c.Polygon(body);
    c.FillLinear(0, s.gapTop, 0, s.height, {{0, Darker(s.paint, 0.1f)}, {1, Lighter(s.paint, 0.12f)}});
    c.Save();
    c.Polygon(body);
    // The sign joins the clip path; otherwise its details would be cut off at the roof.
    if (v.bodyOutline.size() > 1) c.Polygon(v.bodyOutline[1]);
    c.Clip();
    DrawDetails(c, s);
    // The clip has to end before the outlines, or the outer half of each stroke would be lost.
    c.Restore();
    for (const auto& poly : v.bodyOutline) {
        c.Polygon(poly);
        c.Stroke(Darker(s.paint, 0.55f), 0.022f);
    }
    v.body = c.ToImage();
    v.wheel = DrawWheel(s.wheelR, pixelsPerUnit);
    return v;
}

}  // namespace art
