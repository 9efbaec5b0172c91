/*
 * Each picture is painted on a canvas of its own, from shapes placed as fractions of its size, and
 * returned as an image. Px fixes the whole-pixel size first and positions follow from that rounded
 * size, so the proportions hold at any scale. Shapes are laid down back to front, which makes the
 * order of the fills the layering. The crown is drawn by one helper for both the standalone
 * picture and the mark, so a change to it shows in both.
 */
#include "art/Title.h"

#include <algorithm>
#include <cmath>

#include "art/Canvas.h"
#include "art/HudDraw.h"
#include "engine/Geometry.h"

namespace art::title {

using engine::Color;

namespace {

// The floor of 2 pixels keeps a usable canvas when the requested size or scale is tiny or zero.
int Px(float units, float scale) { return std::max(2, int(std::lround(units * scale))); }

// A crown in the box (x, y, w, h), pixels, y down: a band with three points,
// a jewel on each point and three set in the band.
void DrawCrown(Canvas& c, float x, float y, float w, float h) {
    const Color gold = Color::Hex(0xffc93c), deep = Color::Hex(0xd9961a), rim = Color::Hex(0x8a5a0c);
    // The body ends at 0.94 of the height, leaving room below for the shadow.
    const float band = y + h * 0.66f, base = y + h * 0.94f;
    // Shadow, then the body.
    c.Ellipse(x + w * 0.5f, base + h * 0.02f, w * 0.44f, h * 0.05f);
    c.Fill(Color(0, 0, 0, 0.25f));
    c.MoveTo(x + w * 0.08f, base);
    c.LineTo(x + w * 0.02f, y + h * 0.22f);
    c.LineTo(x + w * 0.3f, y + h * 0.5f);
    c.LineTo(x + w * 0.5f, y + h * 0.08f);
    c.LineTo(x + w * 0.7f, y + h * 0.5f);
    c.LineTo(x + w * 0.98f, y + h * 0.22f);
    c.LineTo(x + w * 0.92f, base);
    c.Close();
    // The path is kept after the fill, so the stroke below outlines the same shape.
    c.FillLinear(0, y, 0, base, {{0, Color::Hex(0xffe48a)}, {0.55f, gold}, {1, deep}}, true);
    c.SetLineJoin(LineJoin::Round);
    c.Stroke(rim, std::max(1.0f, w * 0.025f));
    // The band across the bottom.
    c.RoundedRect(x + w * 0.07f, band, w * 0.86f, base - band, h * 0.05f);
    c.FillLinear(0, band, 0, base, {{0, Color::Hex(0xffd35a)}, {1, Color::Hex(0xc98310)}}, true);
    c.Stroke(rim, std::max(1.0f, w * 0.02f));
    // A shine down the left side of the middle point.
    c.MoveTo(x + w * 0.44f, y + h * 0.24f);
    c.LineTo(x + w * 0.36f, y + h * 0.56f);
    c.LineTo(x + w * 0.4f, y + h * 0.58f);
    c.Close();
    c.Fill(Color(1, 1, 1, 0.45f));
    // Jewels: pearls on the points, red and green stones in the band.
    for (float px : {0.02f, 0.5f, 0.98f}) {
        // The outer tips lie at 0.02 and 0.98, but their pearls are moved in to 0.06 and 0.94:
        // with a radius of 0.05 they then stay inside the box.
        const float cx = x + w * std::clamp(px, 0.06f, 0.94f), cy = y + h * (px == 0.5f ? 0.08f : 0.22f);
        c.Circle(cx, cy, w * 0.05f);
        c.FillRadial(cx - w * 0.015f, cy - w * 0.015f, w * 0.06f, {{0, Color::White()}, {1, Color::Hex(0xd8dde6)}}, true);
        c.Stroke(rim, std::max(1.0f, w * 0.012f));
    }
    const float jy = (band + base) / 2;
    const Color stones[3] = {Color::Hex(0xff5a5f), Color::Hex(0x3cc46b), Color::Hex(0xff5a5f)};
    for (int i = 0; i < 3; ++i) {
        // The stones sit at 0.28, 0.50 and 0.72 of the width, symmetric about the middle.
        const float cx = x + w * (0.28f + 0.22f * float(i));
        c.Ellipse(cx, jy, w * 0.05f, (base - band) * 0.3f);
        c.Fill(stones[i], true);
        c.Stroke(rim, std::max(1.0f, w * 0.01f));
        c.Circle(cx - w * 0.015f, jy - (base - band) * 0.1f, w * 0.012f);
        c.Fill(Color(1, 1, 1, 0.7f));
    }
}

}  // namespace

engine::Image Crown(float width, float height, float scale) {
    const int w = Px(width, scale), h = Px(height, scale);
    Canvas c(w, h);
    // The 4% margin leaves room for the outlines and for the shadow, which reaches slightly below
    // the crown's box.
    DrawCrown(c, float(w) * 0.04f, float(h) * 0.04f, float(w) * 0.92f, float(h) * 0.92f);
    return c.ToImage();
}

engine::Image Ball(float size, float scale) {
    const int px = Px(size, scale);
    Canvas c(px, px);
    const float s = float(px);
    // Drawn before the ball, whose bottom edge at 0.89 covers the shadow's top.
    c.Ellipse(s * 0.5f, s * 0.93f, s * 0.34f, s * 0.05f);
    c.Fill(Color(0, 0, 0, 0.3f));
    hud::DrawBall(c, s * 0.5f, s * 0.46f, s * 0.86f);
    // A soft floodlight shine on the top left.
    c.Circle(s * 0.5f, s * 0.46f, s * 0.43f);
    c.FillRadial(s * 0.36f, s * 0.3f, s * 0.5f, {{0, Color(1, 1, 1, 0.28f)}, {1, Color(1, 1, 1, 0)}});
    return c.ToImage();
}

engine::Image Backdrop(float width, float height, float scale) {
    const int w = Px(width, scale), h = Px(height, scale);
    Canvas c(w, h);
    const float fw = float(w), fh = float(h);
    c.Rect(0, 0, fw, fh);
    c.FillLinear(0, 0, 0, fh, {{0, Color::Hex(0x0f1930)}, {0.55f, Color::Hex(0x1d2b4a)}, {1, Color::Hex(0x2c4270)}});
    // Floodlight glow and its beams.
    c.Rect(0, 0, fw, fh);
    c.FillRadial(fw * 0.5f, -fh * 0.05f, fh * 0.6f, {{0, Color(1, 0.95f, 0.75f, 0.35f)}, {1, Color(1, 0.95f, 0.75f, 0)}});
    for (int i = 0; i < 7; ++i) {
        // Angles are measured from straight down, from -0.48 to 0.48 radians in steps of 0.16. At
        // a length of 1.2 heights even the outermost beams end below the picture, and the pavement
        // drawn later hides their feet.
        const float a = (float(i) - 3) * 0.16f;
        c.MoveTo(fw * 0.5f, -fh * 0.05f);
        c.LineTo(fw * 0.5f + std::sin(a - 0.035f) * fh * 1.2f, std::cos(a - 0.035f) * fh * 1.2f);
        c.LineTo(fw * 0.5f + std::sin(a + 0.035f) * fh * 1.2f, std::cos(a + 0.035f) * fh * 1.2f);
        c.Close();
        c.Fill(Color(1, 1, 1, 0.035f));
    }
    // A few stars in the dark corners.
    for (int i = 0; i < 40; ++i) {
        // Multiples of irrational steps scatter the stars evenly without a random generator, so
        // they are the same on every call. Star 2 lands at 0.236 across and 0.378 down.
        const float sx = std::fmod(float(i) * 0.618034f, 1.0f), sy = std::fmod(float(i) * 0.414214f, 0.45f);
        // The middle 44% of the width is left empty for the glow.
        if (std::abs(sx - 0.5f) < 0.22f) continue;
        c.Circle(fw * sx, fh * sy, std::max(0.6f, fw * 0.0022f * float(1 + i % 3)));
        c.Fill(Color(1, 1, 1, 0.25f + 0.2f * float(i % 3)));
    }
    // The pavement and the kerb along the bottom.
    const float kerb = fh * 0.86f;
    c.Rect(0, kerb, fw, fh - kerb);
    c.FillLinear(0, kerb, 0, fh, {{0, Color::Hex(0x3a4d78)}, {1, Color::Hex(0x22335a)}});
    // The strip runs from 0.848 to 0.862 of the height, overlapping the pavement slightly so no
    // sky shows between them.
    c.Rect(0, kerb - fh * 0.012f, fw, fh * 0.014f);
    c.Fill(Color::Hex(0x8aa0c8, 0.8f));
    for (float sx = 0; sx < fw; sx += fw / 6) {
        c.Rect(sx, kerb + fh * 0.045f, fw / 12, fh * 0.012f);
        c.Fill(Color(1, 1, 1, 0.3f));
    }
    return c.ToImage();
}

engine::Image Mark(float width, float height, float scale) {
    const int w = Px(width, scale), h = Px(height, scale);
    Canvas c(w, h);
    const float fw = float(w), fh = float(h);
    // The ball in the middle, the crown resting on its top, the name below.
    const float d = std::min(fw, fh) * 0.42f, ballY = fh * 0.52f;
    hud::DrawBall(c, fw * 0.5f, ballY, d);
    const float crownW = d * 1.05f, crownH = crownW * 0.62f;
    // A fifth of the crown's height overlaps the ball, so it must be drawn after it. In a 100 x
    // 100 picture the ball's top is at 31 and the crown spans about 9 to 36.5.
    DrawCrown(c, fw * 0.5f - crownW / 2, ballY - d / 2 - crownH * 0.8f, crownW, crownH);
    c.TextOutlined(fw * 0.5f, fh * 0.9f, "Tunnel Street", fh * 0.13f, Color::Hex(0xffc93c), hud::Navy(),
                   fh * 0.012f, true, TextAlign::Center);
    return c.ToImage();
}

}  // namespace art::title
