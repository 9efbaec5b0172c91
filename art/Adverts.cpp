/*
 * Paints full-screen promotional pictures in code, without loading any artwork. MakeHouseAdvert
 * takes the wording, colours and picture number from GetAdvert, then paints back to front on one
 * Canvas: background, rays, confetti, headline, picture, subline and button. Coordinates are in
 * 1080 x 1920 units, and a scale set at the start fits them to the requested pixel size. The
 * picture helpers work around a centre and a size s, so they can be placed and resized freely.
 */
#include "art/Adverts.h"

#include <cmath>
#include <string>

#include "art/Canvas.h"
#include "art/HudDraw.h"
#include "engine/Geometry.h"

namespace art {

using engine::Color;

namespace {

using engine::kPi;

// Wording and look of one advert. An empty headline2 selects the one-line headline layout, so both
// pointers must be non-null.
struct Advert {
    const char* headline1;
    const char* headline2;
    const char* subline;
    Color top, bottom;
    int picture;  // 0 gift, 1 calendar streak, 2 trophy
};

// Numbers outside 0 to 2 fall through to the first advert.
Advert GetAdvert(int which) {
    switch (which) {
    default:
    case 0: return {"DAILY", "GIFT", "3 free ball bags every day!", Color::Hex(0x3cc46b), Color::Hex(0x1d6b45), 0};
    case 1: return {"STREAK", "REWARDS", "Play every day, win more balls", Color::Hex(0xff8a5f), Color::Hex(0x8a3b6b), 1};
    case 2: return {"MILESTONES", "", "Reach big scores, claim prizes", Color::Hex(0x4f7cd6), Color::Hex(0x1d2b4a), 2};
    }
}

// Builds 20 wedges, each pi/20 (9 degrees) wide and starting 18 degrees after the last, so gaps
// and rays are equally wide.
void Rays(Canvas& c, float cx, float cy, float r) {
    for (int i = 0; i < 20; ++i) {
        float a0 = i * 2 * kPi / 20, a1 = a0 + kPi / 20;
        c.MoveTo(cx, cy);
        c.LineTo(cx + std::cos(a0) * r, cy + std::sin(a0) * r);
        c.LineTo(cx + std::cos(a1) * r, cy + std::sin(a1) * r);
        c.Close();
    }
    // All wedges form one path and are filled once. The gradient reaches zero alpha at r, so the
    // rays fade out instead of ending in a hard edge.
    c.FillRadial(cx, cy, r, {{0, Color(1, 1, 1, 0.28f)}, {1, Color(1, 1, 1, 0)}});
}

// Painted back to front: box, lid, ribbon, bow, then balls. The lid is 0.96 s wide against 0.84 s
// for the box, so it overhangs by 0.06 s on each side.
void Gift(Canvas& c, float cx, float cy, float s) {
    Color box = Color::Hex(0xff5a5f), ribbon = Color::Hex(0xffc93c), edge = Color::Hex(0x9e2a2f);
    c.RoundedRect(cx - s * 0.42f, cy - s * 0.1f, s * 0.84f, s * 0.55f, s * 0.04f);
    // The path is kept so that the stroke after it can outline the same shape.
    c.FillLinear(0, cy - s * 0.1f, 0, cy + s * 0.45f, {{0, box}, {1, Darker(box, 0.2f)}}, true);
    c.Stroke(edge, s * 0.02f);
    c.RoundedRect(cx - s * 0.48f, cy - s * 0.26f, s * 0.96f, s * 0.18f, s * 0.04f);
    c.Fill(Lighter(box, 0.1f), true);
    c.Stroke(edge, s * 0.02f);
    c.Rect(cx - s * 0.07f, cy - s * 0.26f, s * 0.14f, s * 0.71f);
    c.Fill(ribbon);
    // The sign mirrors one loop of the bow to the left and right of the centre.
    for (int side : {-1, 1}) {
        c.MoveTo(cx, cy - s * 0.26f);
        c.CurveTo(cx + side * s * 0.35f, cy - s * 0.6f, cx + side * s * 0.4f, cy - s * 0.25f, cx, cy - s * 0.26f);
        c.Fill(ribbon, true);
        c.Stroke(Darker(ribbon, 0.3f), s * 0.015f);
    }
    hud::DrawBall(c, cx + s * 0.5f, cy + s * 0.35f, s * 0.3f);
    hud::DrawBall(c, cx - s * 0.52f, cy + s * 0.38f, s * 0.24f);
}

void Calendar(Canvas& c, float cx, float cy, float s) {
    c.RoundedRect(cx - s * 0.45f, cy - s * 0.4f, s * 0.9f, s * 0.85f, s * 0.06f);
    c.Fill(Color::White(), true);
    c.Stroke(Color::Hex(0x1d2b4a), s * 0.02f);
    // The clip trims the square red band to the rounded corners of the page. Restore must follow,
    // or the day circles and the ball would be clipped to the band's region as well.
    c.Save();
    c.RoundedRect(cx - s * 0.45f, cy - s * 0.4f, s * 0.9f, s * 0.85f, s * 0.06f);
    c.Clip();
    c.Rect(cx - s * 0.45f, cy - s * 0.4f, s * 0.9f, s * 0.18f);
    c.Fill(Color::Hex(0xff5a5f));
    c.Restore();
    for (int i = 0; i < 7; ++i) {
        // Four circles go in a row. For i = 5 the column is 1 and the row is 1, which gives x = cx
        // - 0.11 s and y = cy + 0.19 s.
        float x = cx - s * 0.33f + (i % 4) * s * 0.22f, y = cy - s * 0.05f + (i / 4) * s * 0.24f;
        c.Circle(x, y, s * 0.08f);
        c.Fill(i < 5 ? Color::Hex(0x3cc46b) : Color::Hex(0xe6eaf0));
        if (i < 5) {
            c.MoveTo(x - s * 0.035f, y);
            c.LineTo(x - s * 0.005f, y + s * 0.03f);
            c.LineTo(x + s * 0.04f, y - s * 0.03f);
            c.Stroke(Color::White(), s * 0.02f);
        }
    }
    hud::DrawBall(c, cx + s * 0.45f, cy + s * 0.4f, s * 0.32f);
}

void Trophy(Canvas& c, float cx, float cy, float s) {
    Color gold = Color::Hex(0xffc93c), edge = Color::Hex(0xb5861a);
    // The handles come first so that the cup covers their inner parts.
    for (int side : {-1, 1}) {
        c.NewPath();
        c.Arc(cx + side * s * 0.3f, cy - s * 0.22f, s * 0.13f, 0, 2 * kPi);
        // The wide dark stroke keeps the path and the narrower gold one goes over it, leaving a
        // rim of (0.06 - 0.035) / 2 = 0.0125 s on either side.
        c.Stroke(edge, s * 0.06f, true);
        c.Stroke(gold, s * 0.035f);
    }
    c.MoveTo(cx - s * 0.32f, cy - s * 0.4f);
    c.LineTo(cx + s * 0.32f, cy - s * 0.4f);
    c.CurveTo(cx + s * 0.3f, cy, cx + s * 0.15f, cy + s * 0.05f, cx + s * 0.06f, cy + s * 0.1f);
    c.LineTo(cx + s * 0.06f, cy + s * 0.22f);
    c.LineTo(cx - s * 0.06f, cy + s * 0.22f);
    c.LineTo(cx - s * 0.06f, cy + s * 0.1f);
    c.CurveTo(cx - s * 0.15f, cy + s * 0.05f, cx - s * 0.3f, cy, cx - s * 0.32f, cy - s * 0.4f);
    c.Close();
    c.FillLinear(cx - s * 0.3f, 0, cx + s * 0.3f, 0, {{0, Lighter(gold, 0.3f)}, {0.5f, gold}, {1, Darker(gold, 0.15f)}}, true);
    c.Stroke(edge, s * 0.02f);
    c.RoundedRect(cx - s * 0.22f, cy + s * 0.22f, s * 0.44f, s * 0.16f, s * 0.03f);
    c.Fill(Color::Hex(0x1d2b4a));
    hud::DrawIcon(c, hud::Icon::Star, cx, cy - s * 0.2f, s * 0.24f, Color::White());
    hud::DrawBall(c, cx + s * 0.42f, cy + s * 0.3f, s * 0.26f);
}

}  // namespace

// Keep this equal to the number of cases in GetAdvert, since MakeHouseAdvert wraps its argument by
// it.
int HouseAdvertCount() { return 3; }

engine::Image MakeHouseAdvert(int which, float scale) {
    int n = HouseAdvertCount();
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 2, so it selects the last advert.
    which = ((which % n) + n) % n;
    const Advert a = GetAdvert(which);
    // A scale of 0.5 gives 540 x 960 pixels. Very small scales still give at least 8 pixels a
    // side.
    int w = std::max(8, int(std::lround(1080 * scale))), h = std::max(8, int(std::lround(1920 * scale)));
    Canvas c(w, h);
    // Each axis is scaled by its rounded pixel size, so the 1080 x 1920 units reach exactly to the
    // image edges.
    c.Scale(float(w) / 1080.0f, float(h) / 1920.0f);
    c.Rect(0, 0, 1080, 1920);
    c.FillLinear(0, 0, 0, 1920, {{0, a.top}, {1, a.bottom}});
    Rays(c, 540, 900, 1100);
    // Confetti of small balls and stars.
    for (int i = 0; i < 14; ++i) {
        // The positions look scattered but are the same on every run. For i = 8, x is 1156 mod
        // 1000 + 40 = 196 and y is 2098 mod 1500 + 200 = 798.
        float x = std::fmod(137.0f * i + 60, 1000) + 40, y = std::fmod(251.0f * i + 90, 1500) + 200;
        // Leaves out pieces whose centre falls in the square around the picture.
        if (std::abs(y - 900) < 380 && std::abs(x - 540) < 380) continue;
        if (i % 2)
            hud::DrawIcon(c, hud::Icon::Star, x, y, 46, Color(1, 1, 1, 0.45f));
        else
            hud::DrawBall(c, x, y, 56);
    }
    // Headline.
    c.TextOutlined(540, 280, a.headline1, a.headline2[0] ? 150 : 120, Color::White(), Color::Hex(0x1d2b4a), 14);
    if (a.headline2[0]) c.TextOutlined(540, 440, a.headline2, 170, Color::Hex(0xffc93c), Color::Hex(0x1d2b4a), 16);
    // Picture in a glowing disc.
    c.Circle(540, 950, 330);
    c.FillRadial(540, 950, 330, {{0, Color(1, 1, 1, 0.35f)}, {0.7f, Color(1, 1, 1, 0.15f)}, {1, Color(1, 1, 1, 0)}});
    if (a.picture == 0)
        Gift(c, 540, 960, 520);
    else if (a.picture == 1)
        Calendar(c, 540, 960, 520);
    else
        Trophy(c, 540, 960, 560);
    // Subline on a panel and a play button.
    c.RoundedRect(90, 1330, 900, 130, 65);
    c.Fill(Color::Hex(0x1d2b4a, 0.7f));
    float size = 58;
    float tw = c.TextWidth(a.subline, size, true);
    if (tw > 820) size *= 820 / tw;
    c.Text(540, 1395, a.subline, size, Color::White(), true, TextAlign::Center, TextBaseline::Middle);
    engine::Image button = hud::RectButton(560, 190, hud::ButtonColor::Gold, hud::Icon::Play, "PLAY NOW", 1.0f);
    // The left edge at 260 plus half of 560 is 540, the middle of the canvas.
    c.DrawImage(button, 260, 1560, 560, 190);
    return c.ToImage();
}

}  // namespace art
