/*
 * Draws the menu and HUD pictures as vector shapes, each on a canvas of its own that is turned
 * into an image at the end. The picture functions work alike: Px turns canvas units into whole
 * pixels, and the shapes are placed as fractions of that pixel size, so a picture keeps its
 * proportions at any scale. Both button functions take their colours from FaceOf, draw the body
 * with ButtonFace and put the content on top. DrawIcon and DrawBall draw into a canvas the caller
 * owns. Later shapes cover earlier ones, so the order of the drawing calls is part of each
 * picture.
 */
#include "art/Hud.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "art/Canvas.h"
#include "art/HudDraw.h"
#include "art/Scenery.h"
#include "engine/Geometry.h"

namespace art::hud {

using engine::Color;

namespace {

using engine::kPi;

// Rounds to the nearest pixel but gives at least 2, so a tiny size or scale still makes a canvas:
// 10 units at scale 0.04 would round to 0 and become 2.
int Px(float units, float scale) { return std::max(2, int(std::lround(units * scale))); }

// Colours of one button style. FaceOf fills the fields by position, so a change in their order
// must be made there too. The ink is used for both the icon and the label.
struct Face {
    Color top, bottom, rim, shadow, ink;
};

// Navy shares its branch with default, so a value outside the enum also gets a navy button.
Face FaceOf(ButtonColor c) {
    switch (c) {
    case ButtonColor::Green: return {Color::Hex(0x5fdc8a), Color::Hex(0x2fae5a), Color::Hex(0x23944d), Color(0, 0.2f, 0.1f, 0.35f), Color::White()};
    case ButtonColor::Gold: return {Color::Hex(0xffdc6b), Color::Hex(0xf5b31f), Color::Hex(0xd9961a), Color(0.3f, 0.2f, 0, 0.35f), Color::White()};
    case ButtonColor::Red: return {Color::Hex(0xff7d81), Color::Hex(0xf2474d), Color::Hex(0xd13a40), Color(0.3f, 0, 0, 0.35f), Color::White()};
    case ButtonColor::White: return {Color::White(), Color::Hex(0xe6eaf0), Color::Hex(0xc3cad6), Color(0, 0.05f, 0.2f, 0.3f), Color::Hex(0x1d2b4a)};
    case ButtonColor::Navy:
    default: return {Color::Hex(0x34497a), Color::Hex(0x1d2b4a), Color::Hex(0x131d33), Color(0, 0, 0.1f, 0.4f), Color::White()};
    }
}

// The face of a button in the box (x, y, w, h): shadow below, rim, a
// gradient face and a glossy highlight on the top half.
void ButtonFace(Canvas& c, float x, float y, float w, float h, float radius, const Face& f) {
    // The face is h - drop tall and the shadow is the same shape moved down by drop, so the shadow
    // ends exactly at y + h. With h = 100 the face covers 0 to 92 and the shadow 8 to 100.
    float drop = h * 0.08f;
    float fh = h - drop;
    c.RoundedRect(x, y + drop, w, fh, radius);
    c.Fill(f.shadow);
    c.RoundedRect(x, y, w, fh, radius);
    c.Fill(f.rim);
    // The rim stays at least one pixel wide on small buttons. It is thinner above than below: with
    // fh = 92 the inset is 4.6, which leaves 0.6 * 4.6 = 2.8 pixels at the top and 1.2 * 4.6 = 5.5
    // at the bottom, as if the button were lit from above.
    float inset = std::max(1.0f, fh * 0.05f);
    // The radius shrinks by the inset so that the inner corners follow the outer ones. The clamp
    // keeps it from going negative when the inset is larger than the radius.
    c.RoundedRect(x + inset, y + inset * 0.6f, w - 2 * inset, fh - inset * 1.8f, std::max(0.0f, radius - inset));
    c.FillLinear(0, y, 0, y + fh, {{0, f.top}, {1, f.bottom}});
    // The highlight starts 2.2 insets in from either side, hence 4.4 off the width, which keeps it
    // clear of the rim.
    c.RoundedRect(x + inset * 2.2f, y + inset * 1.4f, w - 4.4f * inset, fh * 0.36f, std::max(0.0f, radius - inset * 2));
    c.Fill(Color(1, 1, 1, 0.22f));
}

}  // namespace

Color Navy() { return Color::Hex(0x1d2b4a); }
Color Gold() { return Color::Hex(0xffc93c); }
Color Green() { return Color::Hex(0x3cc46b); }
Color Red() { return Color::Hex(0xff5a5f); }

// Icon shapes use coordinates relative to the centre, with s as half the box. Strokes add half
// their width outside the path, so points near 1.0 * s would paint beyond the box. The transform,
// caps and joins set here are undone by the final Restore, so the caller's canvas settings
// survive.
void DrawIcon(Canvas& c, Icon icon, float cx, float cy, float size, Color color) {
    float s = size / 2;  // the icon lives in [-s, s]
    float line = size * 0.12f;
    c.Save();
    c.Translate(cx, cy);
    c.SetLineCap(LineCap::Round);
    c.SetLineJoin(LineJoin::Round);
    auto speaker = [&] {
        c.MoveTo(-0.85f * s, -0.3f * s);
        c.LineTo(-0.5f * s, -0.3f * s);
        c.LineTo(-0.05f * s, -0.7f * s);
        c.LineTo(-0.05f * s, 0.7f * s);
        c.LineTo(-0.5f * s, 0.3f * s);
        c.LineTo(-0.85f * s, 0.3f * s);
        c.Close();
        // Keeping the path lets the stroke follow the same outline. Its round joins soften the
        // corners and it grows the shape by half the stroke width, here 0.03 of the size. Many
        // icons below use the same pair of calls.
        c.Fill(color, true);
        c.Stroke(color, line * 0.5f);
    };
    auto note = [&] {
        c.Ellipse(-0.45f * s, 0.5f * s, 0.26f * s, 0.2f * s);
        c.Ellipse(0.45f * s, 0.35f * s, 0.26f * s, 0.2f * s);
        c.Fill(color);
        // The stems run down the right side of each head: the left head reaches -0.45 + 0.26 =
        // -0.19 and its stem stands at -0.22. One path makes both stems and the top beam; the
        // lower beam is a second stroke.
        c.MoveTo(-0.22f * s, 0.5f * s);
        c.LineTo(-0.22f * s, -0.6f * s);
        c.LineTo(0.68f * s, -0.75f * s);
        c.LineTo(0.68f * s, 0.35f * s);
        c.Stroke(color, line * 0.9f);
        c.MoveTo(-0.22f * s, -0.35f * s);
        c.LineTo(0.68f * s, -0.5f * s);
        c.Stroke(color, line * 0.9f);
    };
    // Runs from the upper left to the lower right in the same colour as the icon, so it must be
    // drawn after the shape it crosses out.
    auto slash = [&] {
        c.MoveTo(-0.8f * s, -0.8f * s);
        c.LineTo(0.8f * s, 0.8f * s);
        c.Stroke(color, line);
    };
    switch (icon) {
    // An empty icon paints nothing, but still passes through the Restore after the switch, so Save
    // and Restore stay paired. A new case must leave with break, not return.
    case Icon::None: break;
    case Icon::Play:
        c.MoveTo(-0.45f * s, -0.7f * s);
        c.LineTo(0.75f * s, 0);
        c.LineTo(-0.45f * s, 0.7f * s);
        c.Close();
        c.Fill(color, true);
        c.Stroke(color, line * 0.6f);
        break;
    case Icon::Pause:
        c.RoundedRect(-0.55f * s, -0.7f * s, 0.38f * s, 1.4f * s, 0.1f * s);
        c.RoundedRect(0.17f * s, -0.7f * s, 0.38f * s, 1.4f * s, 0.1f * s);
        c.Fill(color);
        break;
    case Icon::Home:
        c.MoveTo(-0.85f * s, -0.05f * s);
        c.LineTo(0, -0.8f * s);
        c.LineTo(0.85f * s, -0.05f * s);
        c.Stroke(color, line);
        // The outline steps in and up around the doorway between -0.15 and 0.15, so the door is a
        // gap that shows the background instead of a shape in a second colour.
        c.MoveTo(-0.58f * s, -0.2f * s);
        c.LineTo(-0.58f * s, 0.75f * s);
        c.LineTo(-0.15f * s, 0.75f * s);
        c.LineTo(-0.15f * s, 0.25f * s);
        c.LineTo(0.15f * s, 0.25f * s);
        c.LineTo(0.15f * s, 0.75f * s);
        c.LineTo(0.58f * s, 0.75f * s);
        c.LineTo(0.58f * s, -0.2f * s);
        c.LineTo(0, -0.62f * s);
        c.Close();
        c.Fill(color);
        break;
    case Icon::Replay: {
        c.NewPath();
        // The angles are -63 and 234 degrees, a sweep of 297, which leaves a gap of 63 degrees at
        // the top.
        c.Arc(0, 0, 0.62f * s, -kPi * 0.35f, kPi * 1.3f);
        c.Stroke(color, line);
        float a = -kPi * 0.35f;
        // The point where the arc starts, about (0.28 s, -0.55 s). The arrowhead's corners are
        // offsets from it, so a new start angle or radius has to be changed here as well as in the
        // Arc call.
        float ex = std::cos(a) * 0.62f * s, ey = std::sin(a) * 0.62f * s;
        c.MoveTo(ex + 0.38f * s, ey - 0.05f * s);
        c.LineTo(ex - 0.12f * s, ey - 0.38f * s);
        c.LineTo(ex - 0.05f * s, ey + 0.3f * s);
        c.Close();
        c.Fill(color, true);
        c.Stroke(color, line * 0.4f);
        break;
    }
    case Icon::PlayVideo:
        c.RoundedRect(-0.85f * s, -0.6f * s, 1.7f * s, 1.2f * s, 0.25f * s);
        c.Stroke(color, line);
        c.MoveTo(-0.25f * s, -0.35f * s);
        c.LineTo(0.4f * s, 0);
        c.LineTo(-0.25f * s, 0.35f * s);
        c.Close();
        c.Fill(color, true);
        c.Stroke(color, line * 0.4f);
        break;
    case Icon::Close:
        c.MoveTo(-0.55f * s, -0.55f * s);
        c.LineTo(0.55f * s, 0.55f * s);
        c.MoveTo(0.55f * s, -0.55f * s);
        c.LineTo(-0.55f * s, 0.55f * s);
        // Both bars are in one path and stroked once, so a translucent colour doesn't get darker
        // where they cross.
        c.Stroke(color, line * 1.3f);
        break;
    case Icon::SoundOn:
        speaker();
        // Cairo joins an arc to the current point with a straight line if there is one, so the
        // path has to be empty here.
        c.NewPath();
        c.Arc(0.05f * s, 0, 0.4f * s, -kPi / 4, kPi / 4);
        c.Stroke(color, line * 0.8f);
        // The Stroke just before used up the first arc. Without it, a line would join the end of
        // that wave to the start of this one.
        c.Arc(0.05f * s, 0, 0.75f * s, -kPi / 4, kPi / 4);
        c.Stroke(color, line * 0.8f);
        break;
    case Icon::SoundOff:
        speaker();
        c.MoveTo(0.25f * s, -0.35f * s);
        c.LineTo(0.85f * s, 0.35f * s);
        c.MoveTo(0.85f * s, -0.35f * s);
        c.LineTo(0.25f * s, 0.35f * s);
        c.Stroke(color, line * 0.8f);
        break;
    case Icon::Music: note(); break;
    case Icon::MusicOff:
        note();
        slash();
        break;
    case Icon::Share:
        c.MoveTo(0.5f * s, -0.55f * s);
        c.LineTo(-0.5f * s, 0);
        c.LineTo(0.5f * s, 0.55f * s);
        c.Stroke(color, line * 0.7f);
        // The dots come after the lines and cover their ends and the bend.
        c.Circle(0.5f * s, -0.55f * s, 0.25f * s);
        c.Circle(-0.5f * s, 0, 0.25f * s);
        c.Circle(0.5f * s, 0.55f * s, 0.25f * s);
        c.Fill(color);
        break;
    case Icon::Gift:
        c.RoundedRect(-0.7f * s, -0.2f * s, 1.4f * s, 0.95f * s, 0.08f * s);
        c.RoundedRect(-0.82f * s, -0.45f * s, 1.64f * s, 0.32f * s, 0.08f * s);
        c.Fill(color);
        c.Ellipse(-0.28f * s, -0.62f * s, 0.28f * s, 0.16f * s);
        c.Ellipse(0.28f * s, -0.62f * s, 0.28f * s, 0.16f * s);
        c.Stroke(color, line * 0.7f);
        break;
    case Icon::Star: {
        std::vector<engine::Vec2> pts;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, starting straight up; even ones are tips at 0.9 s and
            // odd ones notches at 0.4 s. The lower tips reach only 0.9 * cos 36 = 0.73 s down, so
            // the shift of 0.08 s centres the star in its box: about -0.82 s to 0.81 s.
            float a = -kPi / 2 + i * kPi / 5;
            float r = (i % 2 ? 0.4f : 0.9f) * s;
            pts.push_back({std::cos(a) * r, std::sin(a) * r + 0.08f * s});
        }
        c.Polygon(pts);
        c.Fill(color, true);
        c.Stroke(color, line * 0.4f);
        break;
    }
    case Icon::Plus:
        c.MoveTo(-0.6f * s, 0);
        c.LineTo(0.6f * s, 0);
        c.MoveTo(0, -0.6f * s);
        c.LineTo(0, 0.6f * s);
        c.Stroke(color, line * 1.5f);
        break;
    case Icon::Settings:
        // A ring with eight teeth; the hole shows what lies beneath.
        c.NewPath();
        // A stroke 0.34 s wide on a radius of 0.48 s covers 0.31 s to 0.65 s. The teeth below span
        // 0.5 s to 0.9 s from the centre, so they overlap the ring and leave no seam.
        c.Circle(0, 0, 0.48f * s);
        c.Stroke(color, 0.34f * s);
        for (int i = 0; i < 8; ++i) {
            // Saved for each tooth because rotations add up; without the Restore the second tooth
            // would be right but the third would stand at 45 + 90 = 135 degrees instead of 90.
            c.Save();
            c.Rotate(i * kPi / 4);
            c.RoundedRect(-0.16f * s, -0.9f * s, 0.32f * s, 0.4f * s, 0.06f * s);
            c.Fill(color);
            c.Restore();
        }
        break;
    case Icon::Help:
        c.NewPath();
        c.Arc(0, -0.3f * s, 0.38f * s, -kPi, kPi * 0.35f);
        // No MoveTo here: the line goes on from the end of the arc, at 63 degrees or about (0.17
        // s, 0.04 s), so the hook and the stem are stroked as one shape.
        c.LineTo(0, 0.2f * s);
        c.LineTo(0, 0.32f * s);
        c.Stroke(color, line * 1.25f);
        c.Circle(0, 0.7f * s, line * 0.85f);
        c.Fill(color);
        break;
    case Icon::Shirt: {
        // The points go round the outline and mirror each other left and right, so a change to one
        // side needs the same change on the other. The last point has no partner; it is the dip of
        // the neckline.
        std::vector<engine::Vec2> body = {
            {-0.3f * s, -0.78f * s}, {-0.9f * s, -0.45f * s}, {-0.68f * s, 0.02f * s}, {-0.48f * s, -0.08f * s},
            {-0.48f * s, 0.8f * s},  {0.48f * s, 0.8f * s},   {0.48f * s, -0.08f * s}, {0.68f * s, 0.02f * s},
            {0.9f * s, -0.45f * s},  {0.3f * s, -0.78f * s},  {0, -0.6f * s},
        };
        c.Polygon(body);
        c.Fill(color, true);
        c.Stroke(color, line * 0.35f);
        break;
    }
    case Icon::Bell:
        c.MoveTo(-0.7f * s, 0.45f * s);
        c.CurveTo(-0.45f * s, 0.2f * s, -0.55f * s, -0.2f * s, -0.5f * s, -0.25f * s);
        c.CurveTo(-0.45f * s, -0.75f * s, 0.45f * s, -0.75f * s, 0.5f * s, -0.25f * s);
        c.CurveTo(0.55f * s, -0.2f * s, 0.45f * s, 0.2f * s, 0.7f * s, 0.45f * s);
        c.Close();
        c.Fill(color, true);
        c.Stroke(color, line * 0.5f);
        c.Circle(0, 0.62f * s, 0.17f * s);
        c.Circle(0, -0.76f * s, 0.1f * s);
        c.Fill(color);
        break;
    case Icon::Vibrate:
        c.RoundedRect(-0.3f * s, -0.75f * s, 0.6f * s, 1.5f * s, 0.14f * s);
        c.Fill(color);
        // The side mirrors x, so one zigzag serves both sides of the phone.
        for (int side : {-1, 1}) {
            c.MoveTo(side * 0.52f * s, -0.4f * s);
            c.LineTo(side * 0.66f * s, -0.2f * s);
            c.LineTo(side * 0.52f * s, 0);
            c.LineTo(side * 0.66f * s, 0.2f * s);
            c.LineTo(side * 0.52f * s, 0.4f * s);
            c.Stroke(color, line * 0.6f);
        }
        break;
    case Icon::Person:
        // y runs down: the head above, the shoulders' arc below.
        c.Circle(0, -0.38f * s, 0.32f * s);
        c.Fill(color);
        c.MoveTo(-0.72f * s, 0.82f * s);
        c.CurveTo(-0.72f * s, 0.12f * s, 0.72f * s, 0.12f * s, 0.72f * s, 0.82f * s);
        c.Close();
        c.Fill(color);
        break;
    case Icon::Shield:
        c.MoveTo(0, -0.85f * s);
        c.LineTo(0.7f * s, -0.55f * s);
        c.CurveTo(0.7f * s, 0.2f * s, 0.4f * s, 0.6f * s, 0, 0.85f * s);
        c.CurveTo(-0.4f * s, 0.6f * s, -0.7f * s, 0.2f * s, -0.7f * s, -0.55f * s);
        c.Close();
        c.Stroke(color, line);
        c.MoveTo(-0.28f * s, 0);
        c.LineTo(-0.05f * s, 0.25f * s);
        c.LineTo(0.32f * s, -0.22f * s);
        c.Stroke(color, line * 0.9f);
        break;
    case Icon::Scarf:
        // A band hanging over the neck, its two ends striped and fringed.
        c.MoveTo(-0.55f * s, -0.6f * s);
        c.CurveTo(-0.2f * s, -0.95f * s, 0.2f * s, -0.95f * s, 0.55f * s, -0.6f * s);
        c.Stroke(color, line * 1.6f);
        for (int side : {-1, 1}) {
            const float x = side * 0.38f * s;
            c.RoundedRect(x - 0.17f * s, -0.62f * s, 0.34f * s, 1.22f * s, 0.06f * s);
            c.Fill(color);
            for (int k = 0; k < 4; ++k) {
                // The four threads lie 0.087 s apart, from -0.13 s to about +0.13 s around the
                // middle of the end, inside its half width of 0.17 s.
                const float fx = x - 0.13f * s + k * 0.087f * s;
                c.MoveTo(fx, 0.62f * s);
                c.LineTo(fx, 0.85f * s);
            }
            c.Stroke(color, line * 0.35f);
        }
        break;
    }
    c.Restore();
}

void DrawBall(Canvas& c, float cx, float cy, float d) {
    // The same ball as on the field; drawn at the size it will appear.
    float ppu = std::max(8.0f, d * 2);  // MakeBall(ppu) is 0.5 * ppu wide
    // With d = 30, ppu is 60 and the ball picture is 30 pixels wide, so it is drawn without
    // scaling. Below d = 4 the minimum of 8 applies and a picture 4 pixels wide is scaled down.
    c.DrawImage(MakeBall(ppu), cx - d / 2, cy - d / 2, d, d);
}

// --- Counters ---

engine::Image BallBag(float size, float scale) {
    int px = Px(size, scale);
    Canvas c(px, px);
    float s = float(px);
    // Balls peeking out of the sack's mouth, then the net sack over them.
    DrawBall(c, s * 0.36f, s * 0.3f, s * 0.34f);
    DrawBall(c, s * 0.62f, s * 0.27f, s * 0.32f);
    std::vector<engine::Vec2> sack;
    c.MoveTo(s * 0.2f, s * 0.36f);
    c.CurveTo(s * 0.02f, s * 0.6f, s * 0.08f, s * 0.94f, s * 0.5f, s * 0.94f);
    c.CurveTo(s * 0.92f, s * 0.94f, s * 0.98f, s * 0.6f, s * 0.8f, s * 0.36f);
    c.Close();
    // Saved so that the clip to the sack can be lifted again; the Restore after the net does that.
    c.Save();
    // The one sack path serves three calls: fill and outline keep it, and Clip uses it up. The
    // outline is stroked before clipping, since the clip would cut off its outer half.
    c.FillLinear(0, s * 0.36f, 0, s * 0.94f, {{0, Color::Hex(0x4fd07c, 0.5f)}, {1, Color::Hex(0x23944d, 0.7f)}}, true);
    c.Stroke(Color::Hex(0x17663a), s * 0.03f, true);
    c.Clip();
    // Balls seen through the net.
    DrawBall(c, s * 0.32f, s * 0.62f, s * 0.3f);
    DrawBall(c, s * 0.66f, s * 0.6f, s * 0.3f);
    DrawBall(c, s * 0.5f, s * 0.8f, s * 0.3f);
    // Reaches only the inside of the sack because of the clip. It tints the balls just drawn
    // green, so they seem to lie behind the net.
    c.Paint(Color::Hex(0x3cc46b, 0.2f));
    // Each step adds two diagonals, 0.7 s across and 0.7 s down. The range is wider than the
    // picture so that both directions cover the whole sack; the clip trims the rest.
    for (float k = -1.0f; k < 2.0f; k += 0.17f) {
        c.MoveTo(s * k, s * 0.3f);
        c.LineTo(s * (k + 0.7f), s);
        c.MoveTo(s * (k + 0.7f), s * 0.3f);
        c.LineTo(s * k, s);
    }
    // Stroking the whole net at once keeps the crossings as translucent as the threads.
    c.Stroke(Color(1, 1, 1, 0.6f), s * 0.016f);
    // The clip has to end before the drawstring: the band covers 0.32 s to 0.40 s while the sack
    // starts at 0.36 s, so its upper half would be lost.
    c.Restore();
    // Drawstring and knot.
    c.RoundedRect(s * 0.17f, s * 0.32f, s * 0.66f, s * 0.08f, s * 0.04f);
    c.Fill(Color::Hex(0xffc93c), true);
    c.Stroke(Color::Hex(0xb5861a), s * 0.015f);
    c.Circle(s * 0.5f, s * 0.36f, s * 0.055f);
    c.Fill(Color::Hex(0xf5b31f), true);
    c.Stroke(Color::Hex(0xb5861a), s * 0.015f);
    return c.ToImage();
}

engine::Image HandBall(float size, float scale) {
    int px = Px(size, scale);
    Canvas c(px, px);
    float s = float(px);
    // The ball's lowest point is 0.4 + 0.31 = 0.71 s, just above the glove's inner edge at 0.72 s,
    // so the ball seems to rest in it. Moving or resizing one means adjusting the other.
    DrawBall(c, s * 0.5f, s * 0.4f, s * 0.62f);
    // A cartoon glove cupping the ball from below.
    Color glove = Color::Hex(0xffc93c), edge = Color::Hex(0xb5861a);
    c.MoveTo(s * 0.1f, s * 0.5f);
    c.CurveTo(s * 0.12f, s * 0.8f, s * 0.3f, s * 0.95f, s * 0.55f, s * 0.95f);
    c.CurveTo(s * 0.8f, s * 0.95f, s * 0.92f, s * 0.78f, s * 0.92f, s * 0.58f);
    c.CurveTo(s * 0.8f, s * 0.66f, s * 0.7f, s * 0.72f, s * 0.5f, s * 0.72f);
    c.CurveTo(s * 0.32f, s * 0.72f, s * 0.2f, s * 0.62f, s * 0.1f, s * 0.5f);
    c.Close();
    c.FillLinear(0, s * 0.5f, 0, s * 0.95f, {{0, Lighter(glove, 0.3f)}, {1, glove}}, true);
    c.Stroke(edge, s * 0.03f);
    // Thumb over the side.
    c.Ellipse(s * 0.16f, s * 0.52f, s * 0.08f, s * 0.13f);
    c.Fill(glove, true);
    c.Stroke(edge, s * 0.03f);
    for (float x : {0.42f, 0.58f, 0.72f}) {
        c.MoveTo(s * x, s * 0.78f);
        c.LineTo(s * (x + 0.02f), s * 0.9f);
    }
    c.Stroke(WithAlpha(edge, 0.7f), s * 0.02f);
    return c.ToImage();
}

engine::Image BallStack(float size, float scale) {
    int px = Px(size, scale);
    Canvas c(px, px);
    float s = float(px), d = s * 0.36f;
    c.Ellipse(s * 0.5f, s * 0.92f, s * 0.42f, s * 0.05f);
    c.Fill(Color(0, 0, 0, 0.2f));
    DrawBall(c, s * 0.5f - d * 0.95f, s * 0.92f - d / 2, d);
    DrawBall(c, s * 0.5f, s * 0.92f - d / 2, d);
    DrawBall(c, s * 0.5f + d * 0.95f, s * 0.92f - d / 2, d);
    // Balls in a row are about 0.95 d apart, and the next row is shifted by half of that to sit
    // over the gaps. It rises by 0.83 d, close to the height of a triangle with sides of 0.95 d.
    DrawBall(c, s * 0.5f - d * 0.48f, s * 0.92f - d * 1.33f, d);
    DrawBall(c, s * 0.5f + d * 0.48f, s * 0.92f - d * 1.33f, d);
    DrawBall(c, s * 0.5f, s * 0.92f - d * 2.15f, d);
    return c.ToImage();
}

// --- Panels and buttons ---

engine::Image Panel(float width, float height, float scale, Color fill) {
    int w = Px(width, scale), h = Px(height, scale);
    Canvas c(w, h);
    float fw = float(w), fh = float(h);
    // The pill is inset by b on all sides and its outline is 1.2 b wide, so the line reaches 0.6 b
    // outwards and isn't cut by the image edge. At 60 pixels high, b is 2.4 and the line reaches
    // out 1.44.
    float b = std::max(1.0f, fh * 0.04f);
    c.RoundedRect(b, b, fw - 2 * b, fh - 2 * b, (fh - 2 * b) / 2);
    c.Fill(fill, true);
    c.Stroke(Color(1, 1, 1, 0.35f), b * 1.2f);
    c.RoundedRect(b * 3, b * 2.5f, fw - 6 * b, (fh - 2 * b) * 0.4f, (fh - 2 * b) * 0.2f);
    c.Fill(Color(1, 1, 1, 0.07f));
    return c.ToImage();
}

engine::Image RoundButton(float diameter, ButtonColor color, Icon icon, float scale) {
    int px = Px(diameter, scale);
    Canvas c(px, px);
    float s = float(px);
    Face f = FaceOf(color);
    // Repeats the face share that ButtonFace gets from its 8% drop; the two must change together.
    // The icon is centred by this height and not by the image, or it would sit too low on the
    // face.
    float fh = s * 0.92f;
    ButtonFace(c, s * 0.02f, 0, s * 0.96f, s, fh / 2, f);
    DrawIcon(c, icon, s / 2, fh * 0.48f, s * 0.46f, f.ink);
    return c.ToImage();
}

engine::Image RectButton(float width, float height, ButtonColor color, Icon icon, const std::string& label,
                         float scale) {
    int w = Px(width, scale), h = Px(height, scale);
    Canvas c(w, h);
    float fw = float(w), fh = float(h);
    Face f = FaceOf(color);
    float faceH = fh * 0.92f;
    ButtonFace(c, 0, 0, fw, fh, faceH * 0.3f, f);
    float textSize = faceH * 0.42f;
    float iconSize = icon == Icon::None ? 0 : faceH * 0.5f;
    // The gap counts only when there is both an icon and a label, so either one alone is centred
    // exactly.
    float gap = (!label.empty() && iconSize > 0) ? faceH * 0.18f : 0;
    float tw = label.empty() ? 0 : c.TextWidth(label, textSize, true);
    // Long labels shrink to fit inside the face.
    float room = fw * 0.84f - iconSize - gap;
    // Text width is taken as proportional to its size. On a 300 x 100 button with an icon, room is
    // 252 - 46 - 16.6 = 189.4; a label 250 wide is scaled by 0.76, from size 38.6 to 29.3. If the
    // icon leaves no room, tw ends at or below zero and the label isn't drawn.
    if (tw > room && tw > 0) {
        textSize *= room / tw;
        tw = room;
    }
    // Centres icon, gap and label as one group. In the shrunken case above they fill 252 of 300
    // pixels, so the group starts at 24.
    float x = fw / 2 - (tw + iconSize + gap) / 2;
    float cy = faceH * 0.47f;
    if (iconSize > 0) DrawIcon(c, icon, x + iconSize / 2, cy, iconSize, f.ink);
    if (tw > 0) {
        // A soft dark edge under white text keeps it readable on gold.
        if (color != ButtonColor::White)
            c.Text(x + iconSize + gap, cy + faceH * 0.03f, label, textSize, Color(0, 0, 0, 0.18f), true,
                   TextAlign::Left, TextBaseline::Middle);
        c.Text(x + iconSize + gap, cy, label, textSize, f.ink, true, TextAlign::Left, TextBaseline::Middle);
    }
    return c.ToImage();
}

engine::Image IconImage(Icon icon, float size, Color color, float scale) {
    int px = Px(size, scale);
    Canvas c(px, px);
    // The icon gets 90% of the image, a margin of 5% on each side for strokes that reach past
    // their path.
    DrawIcon(c, icon, px / 2.0f, px / 2.0f, float(px) * 0.9f, color);
    return c.ToImage();
}

// --- Pop-ups and banners ---

engine::Image RedDot(float size, float scale) {
    const int px = Px(size, scale);
    Canvas c(px, px);
    const float s = float(px), r = s / 2;
    // Slightly larger and lower than the white disc, so it shows mostly below it. It ends at 1.06
    // r + 0.92 r = 1.98 r, just inside the image.
    c.Circle(r, r * 1.06f, r * 0.92f);
    c.Fill(Color(0, 0, 0, 0.25f));
    c.Circle(r, r, r * 0.9f);
    c.Fill(Color::White());
    c.Circle(r, r, r * 0.72f);
    // The gradient starts from a point up and left of the centre, which makes the dot look round.
    // That point must stay inside the outer circle for the colours to cover the whole disc; it is
    // 0.36 r away, against a radius of 0.72 r.
    c.FillRadial(r * 0.8f, r * 0.7f, 0, r, r, r * 0.72f, {{0, Color::Hex(0xff8a8d)}, {1, Color::Hex(0xe8363c)}});
    c.Ellipse(r * 0.82f, r * 0.62f, r * 0.32f, r * 0.2f);
    c.Fill(Color(1, 1, 1, 0.45f));
    return c.ToImage();
}

engine::Image Burst(float size, float scale) {
    int px = Px(size, scale);
    Canvas c(px, px);
    float s = float(px), cx = s / 2, cy = s / 2;
    // Soft rays.
    for (int i = 0; i < 16; ++i) {
        // Rays start every 22.5 degrees and are 11.25 wide, so ray and gap are equal. They all
        // join one path, filled by a single gradient that fades to nothing at the image's edge.
        float a0 = i * 2 * kPi / 16, a1 = a0 + kPi / 16;
        c.MoveTo(cx, cy);
        c.LineTo(cx + std::cos(a0) * s / 2, cy + std::sin(a0) * s / 2);
        c.LineTo(cx + std::cos(a1) * s / 2, cy + std::sin(a1) * s / 2);
        c.Close();
    }
    c.FillRadial(cx, cy, s / 2, {{0, Color::Hex(0xfff3b0, 0.9f)}, {0.6f, Color::Hex(0xffc93c, 0.5f)}, {1, Color::Hex(0xffc93c, 0)}});
    // The star itself: gold with a darker rim and a shine.
    std::vector<engine::Vec2> pts;
    // Twenty points 18 degrees apart, alternating between the outer and inner radius, give ten
    // tips.
    for (int i = 0; i < 20; ++i) {
        float a = -kPi / 2 + i * kPi / 10;
        float r = (i % 2 ? 0.24f : 0.34f) * s;
        pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    c.Polygon(pts);
    c.FillRadial(cx - s * 0.06f, cy - s * 0.08f, 0, cx, cy, s * 0.34f,
                 {{0, Color::Hex(0xffe48a)}, {1, Color::Hex(0xf5a91f)}}, true);
    c.Stroke(Color::Hex(0xd9861a), s * 0.015f);
    c.Circle(cx, cy, s * 0.2f);
    c.Fill(Color(1, 1, 1, 0.18f));
    return c.ToImage();
}

engine::Image GameOverBanner(float width, float height, float scale) {
    int w = Px(width, scale), h = Px(height, scale);
    Canvas c(w, h);
    float fw = float(w), fh = float(h);
    Color red = Color::Hex(0xff5a5f), dark = Color::Hex(0xc7383d), darker = Color::Hex(0x8f2226);
    float tail = fw * 0.12f, bodyTop = fh * 0.12f, bodyH = fh * 0.7f;
    // Ribbon tails behind the main band.
    for (int side : {-1, 1}) {
        // x0 is the tail's outer edge and x1 its inner end, hidden behind the band. For fw = 1000
        // the tail is 120 and x1 is 192 on the left, so the band, which starts at 120, covers the
        // last 72 pixels.
        float x0 = side < 0 ? 0 : fw, x1 = side < 0 ? tail * 1.6f : fw - tail * 1.6f;
        c.MoveTo(x0, bodyTop + fh * 0.18f);
        c.LineTo(x1, bodyTop + fh * 0.18f);
        c.LineTo(x1, fh);
        c.LineTo(x0, fh);
        // The notch of the ribbon's end: halfway down and half a tail inwards. The minus sign
        // turns side towards the middle, giving x = 60 on the left and 940 on the right for fw =
        // 1000.
        c.LineTo(x0 + side * -tail * 0.5f, bodyTop + fh * 0.18f + (fh - bodyTop - fh * 0.18f) / 2);
        c.Close();
        c.Fill(dark);
        // Fold shadow.
        float fx = side < 0 ? tail * 1.6f : fw - tail * 1.6f;
        c.MoveTo(fx, bodyTop + bodyH);
        c.LineTo(fx, fh);
        // The fold's outer corner returns to the band's edge: 192 - 72 = 120 in the same example.
        c.LineTo(fx + side * tail * 0.6f, bodyTop + bodyH);
        c.Close();
        c.Fill(darker);
    }
    c.RoundedRect(tail, bodyTop + fh * 0.05f, fw - 2 * tail, bodyH, fh * 0.08f);
    c.Fill(Color(0, 0, 0, 0.25f));
    c.RoundedRect(tail, bodyTop, fw - 2 * tail, bodyH, fh * 0.08f);
    c.FillLinear(0, bodyTop, 0, bodyTop + bodyH, {{0, Lighter(red, 0.15f)}, {1, red}}, true);
    c.Stroke(darker, std::max(1.0f, fh * 0.03f));
    // Stitching along the band.
    c.SetDash({fh * 0.06f, fh * 0.04f});
    c.RoundedRect(tail + fh * 0.07f, bodyTop + fh * 0.07f, fw - 2 * tail - fh * 0.14f, bodyH - fh * 0.14f, fh * 0.05f);
    c.Stroke(Color(1, 1, 1, 0.55f), std::max(1.0f, fh * 0.02f));
    c.SetDash({});
    return c.ToImage();
}

}  // namespace art::hud
