/*
 * Draws small panel pictures from vector shapes. Each function works on a fresh Canvas of its own
 * and returns it as an Image, so nothing is shared and calls may come in any order. Px turns sizes
 * into whole pixels, and shapes are then placed as fractions of that pixel size, which keeps the
 * proportions as the scale changes. Canvas y runs downwards here, and later shapes cover earlier
 * ones, so the order of the steps is part of the picture.
 */
#include "art/Retention.h"

#include <algorithm>
#include <cmath>

#include "art/Canvas.h"
#include "art/HudDraw.h"

namespace art::retention {
namespace {

using engine::Color;

// Rounds to the nearest pixel but gives at least 2, so a tiny or zero size still yields a canvas:
// 0.4 units at scale 2 is 0.8, rounds to 1 and becomes 2.
int Px(float units, float scale) { return std::max(2, int(std::lround(units * scale))); }

}  // namespace

engine::Image DayCell(float width, float height, bool rewardDay, float scale) {
    const int w = Px(width, scale), h = Px(height, scale);
    Canvas c(w, h);
    // Corner and margin follow the shorter side. For 100 x 120 pixels the margin is 5: the card
    // spans 5 to 112.5 down and its shadow 10 to 117.5, both inside the image.
    const float fw = float(w), fh = float(h), r = std::min(fw, fh) * 0.18f, edge = std::min(fw, fh) * 0.05f;
    // Shadow, then the card with a soft top light.
    c.RoundedRect(edge, edge * 2, fw - edge * 2, fh - edge * 2.5f, r);
    c.Fill(Color(0, 0, 0, 0.25f));
    c.RoundedRect(edge, edge, fw - edge * 2, fh - edge * 2.5f, r);
    c.FillLinear(0, 0, 0, fh, {{0, Color::Hex(0x35507f)}, {1, Color::Hex(0x22365c)}}, true);
    // The gold stroke reaches 0.6 of the margin outwards from the card, so the image border does
    // not cut it.
    c.Stroke(rewardDay ? Color::Hex(0xffc93c) : Color(1, 1, 1, 0.35f), edge * (rewardDay ? 1.2f : 0.7f));
    // An empty socket where the day's ball goes.
    c.Circle(fw * 0.5f, fh * 0.56f, std::min(fw, fh) * 0.3f);
    c.Fill(Color(0, 0, 0, 0.22f));
    return c.ToImage();
}

engine::Image DayBall(float size, float scale) {
    const int px = Px(size, scale);
    Canvas c(px, px);
    hud::DrawBall(c, px * 0.5f, px * 0.5f, px * 0.94f);
    return c.ToImage();
}

engine::Image GiftBag(float size, float scale) {
    const int px = Px(size, scale);
    Canvas c(px, px);
    const float s = float(px);
    // The sack: a rounded body narrowing to a tied neck, then a frilled top.
    c.MoveTo(s * 0.36f, s * 0.34f);
    c.CurveTo(s * 0.06f, s * 0.46f, s * 0.04f, s * 0.94f, s * 0.5f, s * 0.95f);
    c.CurveTo(s * 0.96f, s * 0.94f, s * 0.94f, s * 0.46f, s * 0.64f, s * 0.34f);
    c.Close();
    c.FillLinear(0, s * 0.3f, s, s, {{0, Color::Hex(0xffffff)}, {1, Color::Hex(0xd6d6d6)}}, true);
    c.Stroke(Color::Hex(0x1d2b4a, 0.55f), s * 0.025f);
    // The frill starts and ends at the body's two neck points, 0.36 and 0.64 across; move one
    // shape and the other must follow.
    c.MoveTo(s * 0.36f, s * 0.34f);
    c.CurveTo(s * 0.2f, s * 0.2f, s * 0.26f, s * 0.08f, s * 0.38f, s * 0.14f);
    c.CurveTo(s * 0.44f, s * 0.04f, s * 0.56f, s * 0.04f, s * 0.62f, s * 0.14f);
    c.CurveTo(s * 0.74f, s * 0.08f, s * 0.8f, s * 0.2f, s * 0.64f, s * 0.34f);
    c.Close();
    c.Fill(Color::Hex(0xf2f2f2), true);
    c.Stroke(Color::Hex(0x1d2b4a, 0.55f), s * 0.025f);
    // Gold string with a bow and a star on the front.
    c.RoundedRect(s * 0.3f, s * 0.31f, s * 0.4f, s * 0.07f, s * 0.035f);
    c.Fill(Color::Hex(0xffc93c), true);
    c.Stroke(Color::Hex(0xb5861a), s * 0.012f);
    c.Circle(s * 0.5f, s * 0.345f, s * 0.05f);
    c.Fill(Color::Hex(0xf5b31f), true);
    c.Stroke(Color::Hex(0xb5861a), s * 0.012f);
    hud::DrawIcon(c, hud::Icon::Star, s * 0.5f, s * 0.66f, s * 0.3f, Color::Hex(0xffc93c));
    return c.ToImage();
}

engine::Image SliderTrack(float width, float height, float scale) {
    const int w = Px(width, scale), h = Px(height, scale);
    Canvas c(w, h);
    c.RoundedRect(0, 0, float(w), float(h), h * 0.5f);
    c.Fill(Color::Hex(0x0f1a30, 0.9f), true);
    c.Stroke(Color(1, 1, 1, 0.3f), h * 0.08f);
    return c.ToImage();
}

engine::Image SliderFill(float width, float height, float scale) {
    const int w = Px(width, scale), h = Px(height, scale);
    Canvas c(w, h);
    // With h at 50 the bar starts at 6 and is 38 tall with radius 19, half its height, so the ends
    // are round. At equal sizes it lies inside the track's rim.
    c.RoundedRect(h * 0.12f, h * 0.12f, w - h * 0.24f, h * 0.76f, h * 0.38f);
    c.FillLinear(0, 0, 0, float(h), {{0, Color::Hex(0xffe07a)}, {1, Color::Hex(0xf5a623)}});
    return c.ToImage();
}

engine::Image ClaimedMark(float size, float scale) {
    const int px = Px(size, scale);
    Canvas c(px, px);
    const float s = float(px);
    // Radius 0.46 plus half of the 0.06 rim is 0.49, just inside the image's half-size of 0.5.
    c.Circle(s * 0.5f, s * 0.5f, s * 0.46f);
    c.Fill(Color::Hex(0x3cc46b), true);
    c.Stroke(Color::White(), s * 0.06f);
    c.MoveTo(s * 0.28f, s * 0.52f);
    c.LineTo(s * 0.44f, s * 0.68f);
    c.LineTo(s * 0.74f, s * 0.36f);
    c.Stroke(Color::White(), s * 0.1f);
    return c.ToImage();
}

engine::Image Trophy(float size, float scale) {
    const int px = Px(size, scale);
    Canvas c(px, px);
    const float s = float(px);
    const Color gold = Color::Hex(0xffc93c), dark = Color::Hex(0xb5861a), line = Color::Hex(0x1d2b4a, 0.6f);
    // Handles first, so the cup covers their inner ends.
    for (const float side : {-1.0f, 1.0f}) {
        c.Circle(s * (0.5f + side * 0.27f), s * 0.33f, s * 0.1f);
        c.Stroke(dark, s * 0.05f);
    }
    c.MoveTo(s * 0.24f, s * 0.16f);
    c.LineTo(s * 0.76f, s * 0.16f);
    c.CurveTo(s * 0.76f, s * 0.46f, s * 0.64f, s * 0.6f, s * 0.5f, s * 0.6f);
    c.CurveTo(s * 0.36f, s * 0.6f, s * 0.24f, s * 0.46f, s * 0.24f, s * 0.16f);
    c.Close();
    c.FillLinear(s * 0.24f, 0, s * 0.76f, 0, {{0, Color::Hex(0xffe07a)}, {0.6f, gold}, {1, dark}}, true);
    c.Stroke(line, s * 0.025f);
    // Stem and plinth.
    c.RoundedRect(s * 0.45f, s * 0.58f, s * 0.1f, s * 0.16f, s * 0.02f);
    c.Fill(dark, true);
    c.RoundedRect(s * 0.3f, s * 0.72f, s * 0.4f, s * 0.12f, s * 0.03f);
    c.Fill(Color::Hex(0x35507f), true);
    c.Stroke(line, s * 0.025f);
    hud::DrawIcon(c, hud::Icon::Star, s * 0.5f, s * 0.33f, s * 0.2f, Color::White());
    return c.ToImage();
}

}  // namespace art::retention
