/*
 * Paints the street background and its small sprites in code. MakeStreet looks first in the memory
 * map of Once, then in the art cache through KeptPicture, and only then runs PaintStreet; MakeBall
 * uses Once alone, and the other sprites are drawn anew on each call. PaintStreet works in world
 * units with y up, roughly back to front: sky, buildings, pavements and road, trees and lamps,
 * then the tint and last the lights. A Look supplies colours and switches, and seeded Rng objects
 * supply the variety, so the order of random draws is part of the picture.
 */
#include "art/Scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "art/Canvas.h"
#include "art/Kept.h"
#include "engine/Geometry.h"

namespace art {

using engine::Color;

namespace {

constexpr float kHalfWidth = 5.625f / 2;
using engine::kPi;

// Layout of the street in world units (y up).
constexpr float kNearKerb = -3.0f;
constexpr float kFarKerb = 3.3f;
constexpr float kShopBase = 3.78f;
constexpr float kZebraBottom = 0.2f;
constexpr float kZebraTop = 2.85f;

// Deterministic variety: the same look always gives the same street.
struct Rng {
    std::uint32_t s;
    explicit Rng(std::uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    float Next() {  // 0..1
        s = s * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly and are divided by 2 to the 24th, so the result
        // can be 0 but never reaches 1.
        return float(s >> 8) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

struct Look {
    Color skyTop, skyBottom;
    Color asphalt, pavement, joint, kerb, zebra, marking;
    std::vector<Color> facades;
    std::vector<Color> awnings;
    Color glass, glassLit;
    float litChance;
    Color leaf, trunk;
    Color tint;  // laid over everything before the lights
    bool lights;
    bool stars;
    bool clouds;
};

// Values shared by the looks come first, then a case sets or overrides the rest. Sky, asphalt,
// litChance, tint and the three flags have no shared value, so a new case must set them all. A
// number without a case gets look 0.
Look GetLook(int look) {
    Look l;
    l.pavement = Color::Hex(0xc9c2b6);
    l.joint = Color::Hex(0xa89f92);
    l.kerb = Color::Hex(0xe4dfd6);
    l.zebra = Color::Hex(0xf3f1ea);
    l.marking = Color::Hex(0xf3f1ea);
    l.facades = {Color::Hex(0xe8a87c), Color::Hex(0xf2d49b), Color::Hex(0x9cc5a1), Color::Hex(0x8fb3d9),
                 Color::Hex(0xe9a6a6), Color::Hex(0xd8c3a5)};
    l.awnings = {Color::Hex(0xff5a5f), Color::Hex(0x3cc46b), Color::Hex(0xffc93c), Color::Hex(0x4f7cd6)};
    l.glass = Color::Hex(0x9fd2ee);
    l.glassLit = Color::Hex(0xffd37a);
    l.leaf = Color::Hex(0x5cb85c);
    l.trunk = Color::Hex(0x8a5a3c);
    switch (look) {
    default:
    case 0:
        l.skyTop = Color::Hex(0x6cc4ff);
        l.skyBottom = Color::Hex(0xbfe8ff);
        l.asphalt = Color::Hex(0x5b6470);
        l.litChance = 0;
        l.tint = Color::Clear();
        l.lights = false;
        l.stars = false;
        l.clouds = true;
        break;
    case 1:
        l.skyTop = Color::Hex(0x5b4b8a);
        l.skyBottom = Color::Hex(0xff9a6b);
        l.asphalt = Color::Hex(0x3b4050);
        l.glass = Color::Hex(0x6f7fa8);
        l.litChance = 0.55f;
        l.tint = Color(0.36f, 0.22f, 0.45f, 0.22f);
        l.lights = true;
        l.stars = false;
        l.clouds = true;
        break;
    case 2:
        l.skyTop = Color::Hex(0x141a38);
        l.skyBottom = Color::Hex(0x34386a);
        l.asphalt = Color::Hex(0x353a4a);
        l.glass = Color::Hex(0x3c4670);
        l.litChance = 0.7f;
        l.tint = Color(0.06f, 0.09f, 0.22f, 0.42f);
        l.lights = true;
        l.stars = true;
        l.clouds = false;
        break;
    }
    return l;
}

// How much smaller things are further up the screen (slight top-down view).
float Depth(float y) { return 1.0f - 0.032f * (y + 5.0f); }
// Lines that run "into" the picture lean towards the centre as they go up.
float Persp(float x, float y) { return x * (1.0f - 0.022f * (y - kNearKerb)); }

// A window pane in world units, with x and y at its lower left corner. Panes are gathered while
// the buildings are drawn and lit after the tint.
struct Light {
    float x, y, w, h;
};

// --- Sky and buildings ---

void DrawSky(Canvas& c, const Look& l, Rng& rng) {
    c.Rect(-kHalfWidth, 4.2f, 2 * kHalfWidth, 0.9f);
    c.FillLinear(0, 5.0f, 0, 4.3f, {{0, l.skyTop}, {1, l.skyBottom}});
    if (l.clouds) {
        Color cloud = l.stars ? Color(1, 1, 1, 0.1f) : (l.tint.a > 0 ? Color(1, 0.85f, 0.8f, 0.55f) : Color(1, 1, 1, 0.8f));
        for (int i = 0; i < 3; ++i) {
            float cx = -2.2f + i * 2.1f + rng.Range(-0.3f, 0.3f), cy = rng.Range(4.82f, 4.93f);
            for (int k = 0; k < 4; ++k) c.Ellipse(cx + (k - 1.5f) * 0.13f, cy + (k % 2) * 0.035f, 0.13f, 0.06f);
            // One fill for the four puffs, so their translucent overlaps do not add up to brighter
            // patches.
            c.Fill(cloud);
        }
    }
    if (l.stars) {
        for (int i = 0; i < 26; ++i) {
            c.Circle(rng.Range(-kHalfWidth, kHalfWidth), rng.Range(4.55f, 4.98f), rng.Range(0.006f, 0.013f));
            c.Fill(Color(1, 1, 0.9f, rng.Range(0.5f, 0.9f)));
        }
        c.Circle(1.9f, 4.86f, 0.09f);
        c.Fill(Color::Hex(0xfff4d0));
        // A circle in the sky colour, shifted up and right, cuts the disc to a crescent. It blends
        // in because the sky at this height is still close to skyTop.
        c.Circle(1.94f, 4.88f, 0.075f);
        c.Fill(l.skyTop);
    }
}

void DrawWindow(Canvas& c, const Look& l, float x, float y, float w, float h, Color facade,
                std::vector<Light>& lit) {
    float f = w * 0.12f;
    c.Rect(x - f, y - f, w + 2 * f, h + 2 * f);
    c.Fill(Lighter(facade, 0.45f));
    c.Rect(x, y, w, h);
    c.FillLinear(0, y + h, 0, y, {{0, Lighter(l.glass, 0.25f)}, {1, l.glass}});
    // A reflection streak and the cross bar.
    c.MoveTo(x + w * 0.2f, y + h * 0.15f);
    c.LineTo(x + w * 0.55f, y + h * 0.85f);
    c.Stroke(Color(1, 1, 1, 0.35f), w * 0.12f);
    c.Rect(x + w * 0.46f, y, w * 0.08f, h);
    c.Fill(Lighter(facade, 0.45f));
    c.Rect(x - f * 1.6f, y - f * 1.9f, w + f * 3.2f, f * 1.1f);  // sill
    c.Fill(Darker(facade, 0.22f));
    // Only the pane is recorded, without frame or sill. PaintStreet decides later whether it
    // glows, so lit and dark windows are drawn alike here.
    lit.push_back({x, y, w, h});
}

void DrawAwning(Canvas& c, float x0, float x1, float y, float h, Color color) {
    // At least four stripes, whose width is then worked out again so that they fill the awning
    // exactly: 1.0 wide gives 11 stripes of about 0.091.
    int stripes = std::max(4, int((x1 - x0) / 0.09f));
    float sw = (x1 - x0) / stripes;
    for (int i = 0; i < stripes; ++i) {
        float a = x0 + i * sw;
        // The awning slopes out towards the viewer: drawn a little wider at the bottom.
        c.MoveTo(a, y + h);
        c.LineTo(a + sw, y + h);
        c.LineTo(a + sw, y + 0.02f);
        c.Arc(a + sw / 2, y + 0.02f, sw / 2, 0, -kPi);
        c.Close();
        c.Fill(i % 2 ? Color::Hex(0xfaf6ee) : color);
    }
    c.Rect(x0, y + h - 0.02f, x1 - x0, 0.025f);
    c.Fill(Darker(color, 0.25f));
    // Its shadow on the shop front.
    c.Rect(x0, y - 0.05f, x1 - x0, 0.04f);
    c.Fill(Color(0, 0, 0, 0.12f));
}

// PaintStreet passes its layout generator, so the number and order of the draws in here must not
// depend on the look; otherwise the buildings that follow would change shape with it.
void DrawBuilding(Canvas& c, const Look& l, Rng& rng, float x0, float x1, int index, std::vector<Light>& lit) {
    Color facade = l.facades[std::size_t(index) % l.facades.size()];
    float top = kShopBase + rng.Range(0.98f, 1.3f);
    float w = x1 - x0;
    c.Rect(x0, kShopBase, w, top - kShopBase);
    c.FillLinear(0, kShopBase, 0, top, {{0, Darker(facade, 0.08f)}, {1, Lighter(facade, 0.08f)}});
    // Cornice.
    c.Rect(x0 - 0.02f, top - 0.05f, w + 0.04f, 0.05f);
    c.Fill(Darker(facade, 0.25f));
    c.Rect(x0 - 0.02f, top - 0.06f, w + 0.04f, 0.012f);
    c.Fill(Color(0, 0, 0, 0.15f));

    // Shop floor: window, door and awning.
    float shopTop = kShopBase + 0.46f;
    c.Rect(x0, shopTop - 0.005f, w, 0.03f);
    c.Fill(Darker(facade, 0.18f));
    bool doorLeft = rng.Next() < 0.5f;
    float doorW = 0.17f;
    float doorX = doorLeft ? x0 + 0.1f : x1 - 0.1f - doorW;
    c.RoundedRect(doorX, kShopBase, doorW, 0.34f, 0.02f);
    c.Fill(Darker(facade, 0.45f));
    c.Rect(doorX + 0.03f, kShopBase + 0.12f, doorW - 0.06f, 0.17f);
    c.Fill(Darker(l.glass, 0.15f));
    c.Circle(doorLeft ? doorX + doorW - 0.03f : doorX + 0.03f, kShopBase + 0.15f, 0.012f);
    c.Fill(Color::Hex(0xffc93c));
    // The display takes what the door leaves, 0.07 away from the door and 0.08 from the building's
    // end. A building 1.05 wide has 0.63 left in either layout. At 0.15 or less the display is
    // skipped, and with it its random draws and its light.
    float wx0 = doorLeft ? doorX + doorW + 0.07f : x0 + 0.08f;
    float wx1 = doorLeft ? x1 - 0.08f : doorX - 0.07f;
    if (wx1 - wx0 > 0.15f) {
        c.Rect(wx0 - 0.02f, kShopBase + 0.05f, wx1 - wx0 + 0.04f, 0.3f);
        c.Fill(Lighter(facade, 0.5f));
        c.Rect(wx0, kShopBase + 0.07f, wx1 - wx0, 0.26f);
        c.FillLinear(0, kShopBase + 0.07f, 0, kShopBase + 0.33f, {{0, Lighter(l.glass, 0.3f)}, {1, l.glass}});
        // Goods on display: a few soft blobs.
        for (float gx = wx0 + 0.06f; gx < wx1 - 0.04f; gx += 0.11f) {
            c.RoundedRect(gx - 0.03f, kShopBase + 0.07f, 0.07f, rng.Range(0.06f, 0.12f), 0.02f);
            // Next() * 4 is cut down to 0 to 3, so a look needs at least four awning colours.
            c.Fill(WithAlpha(l.awnings[std::size_t(rng.Next() * 4) % 4], 0.55f));
        }
        c.MoveTo(wx0 + 0.05f, kShopBase + 0.1f);
        c.LineTo(wx0 + 0.16f, kShopBase + 0.3f);
        c.Stroke(Color(1, 1, 1, 0.35f), 0.025f);
        lit.push_back({wx0, kShopBase + 0.07f, wx1 - wx0, 0.26f});
    }
    DrawAwning(c, x0 + 0.04f, x1 - 0.04f, kShopBase + 0.36f, 0.1f, l.awnings[std::size_t(index) % l.awnings.size()]);

    // Upper floors.
    int columns = std::max(2, int(w / 0.42f));
    float cw = w / columns;
    // A row must end below the cornice. The first starts at 4.38 and needs a top above 4.70, which
    // each building has; a second would need more than 5.12, above the tallest at 5.08, so these
    // heights give one row.
    for (float fy = shopTop + 0.14f; fy + 0.26f < top - 0.06f; fy += 0.42f)
        for (int i = 0; i < columns; ++i) DrawWindow(c, l, x0 + cw * i + cw * 0.28f, fy, cw * 0.44f, 0.24f, facade, lit);
    // A thin dark edge between neighbours.
    c.Rect(x1 - 0.008f, kShopBase, 0.016f, top - kShopBase);
    c.Fill(Color(0, 0, 0, 0.12f));
}

// --- Ground ---

void Speckle(Canvas& c, Rng& rng, float y0, float y1, int count, float alpha) {
    for (int i = 0; i < count; ++i) {
        // Drawn ahead of the circle because the radius depends on it: dots shrink towards the top
        // of the picture.
        float y = rng.Range(y0, y1);
        c.Circle(rng.Range(-kHalfWidth, kHalfWidth), y, rng.Range(0.006f, 0.016f) * Depth(y));
        c.Fill(rng.Next() < 0.5f ? Color(1, 1, 1, alpha) : Color(0, 0, 0, alpha));
    }
}

void DrawPavement(Canvas& c, const Look& l, float y0, float y1, float slab) {
    c.Rect(-kHalfWidth - 0.1f, y0, 2 * kHalfWidth + 0.2f, y1 - y0);
    c.FillLinear(0, y0, 0, y1, {{0, l.pavement}, {1, Darker(l.pavement, 0.05f)}});
    // Each step is scaled by the depth at the line before, so the rows close up with height: from
    // -5 with slab 0.5 the joints fall at -4.5, then at -4.008.
    for (float y = y0 + slab * Depth(y0); y < y1; y += slab * Depth(y)) {
        c.MoveTo(-kHalfWidth - 0.1f, y);
        c.LineTo(kHalfWidth + 0.1f, y);
    }
    float mid = (y0 + y1) / 2;
    for (float x = -kHalfWidth - 3 * slab; x < kHalfWidth + 3 * slab; x += slab) {
        float xb = x + (y0 > 0 ? 0 : slab * 0.5f);
        // Persp gets y shifted down by 6. The near joints are therefore spread outwards, by 1.176
        // at the bottom edge and 1.132 at the kerb, and still lean inwards as they rise.
        c.MoveTo(Persp(xb, y0 - 6), y0);
        c.LineTo(Persp(xb, y1 - 6), y1);
    }
    (void)mid;
    // The joints form one path with one stroke, so the translucent lines do not darken where they
    // cross.
    c.Stroke(WithAlpha(l.joint, 0.55f), 0.012f);
}

void DrawZebra(Canvas& c, const Look& l, Rng& rng) {
    const float stripe = 0.3f;
    // The range goes past the picture because Persp pulls the upper ends in: -3.3 becomes about
    // -2.88 at the top of the band, still outside the edge at -2.81.
    for (float x = -3.3f; x < 3.3f; x += 2 * stripe) {
        std::vector<engine::Vec2> quad = {{Persp(x, kZebraBottom), kZebraBottom},
                                          {Persp(x + stripe, kZebraBottom), kZebraBottom},
                                          {Persp(x + stripe, kZebraTop), kZebraTop},
                                          {Persp(x, kZebraTop), kZebraTop}};
        c.Polygon(quad);
        c.Fill(WithAlpha(l.zebra, 0.6f));
    }
    // Worn paint: asphalt showing through in places.
    for (int i = 0; i < 160; ++i) {
        float y = rng.Range(kZebraBottom, kZebraTop);
        c.Ellipse(rng.Range(-kHalfWidth, kHalfWidth), y, rng.Range(0.01f, 0.035f), rng.Range(0.006f, 0.015f));
        c.Fill(WithAlpha(l.asphalt, 0.35f));
    }
}

void DrawRoad(Canvas& c, const Look& l, Rng& rng) {
    c.Rect(-kHalfWidth - 0.1f, kNearKerb, 2 * kHalfWidth + 0.2f, kFarKerb - kNearKerb);
    c.FillLinear(0, kNearKerb, 0, kFarKerb, {{0, Darker(l.asphalt, 0.06f)}, {1, Lighter(l.asphalt, 0.05f)}});
    Speckle(c, rng, kNearKerb, kFarKerb, 900, 0.06f);
    // Gutters along both kerbs.
    c.Rect(-kHalfWidth - 0.1f, kNearKerb, 2 * kHalfWidth + 0.2f, 0.12f);
    c.FillLinear(0, kNearKerb, 0, kNearKerb + 0.12f, {{0, Color(0, 0, 0, 0.25f)}, {1, Color(0, 0, 0, 0)}});
    c.Rect(-kHalfWidth - 0.1f, kFarKerb - 0.1f, 2 * kHalfWidth + 0.2f, 0.1f);
    c.FillLinear(0, kFarKerb, 0, kFarKerb - 0.1f, {{0, Color(0, 0, 0, 0.22f)}, {1, Color(0, 0, 0, 0)}});

    Color mark = WithAlpha(l.marking, 0.9f);
    // Edge lines of the carriageway and of the crossing band.
    for (float y : {-2.6f, 0.06f}) {
        c.Rect(-kHalfWidth - 0.1f, y - 0.025f, 2 * kHalfWidth + 0.2f, 0.05f);
        c.Fill(mark);
    }
    c.Rect(-kHalfWidth - 0.1f, 3.06f - 0.02f, 2 * kHalfWidth + 0.2f, 0.04f);
    c.Fill(mark);
    // Dashed divider between the two vehicle lanes.
    for (float x = -kHalfWidth - 0.2f; x < kHalfWidth; x += 0.75f) {
        c.RoundedRect(x, -0.95f - 0.025f, 0.42f, 0.05f, 0.01f);
        c.Fill(mark);
    }
    DrawZebra(c, l, rng);

    // A manhole cover and a drain grate for a lived-in road.
    c.Ellipse(-1.55f, -2.05f, 0.2f, 0.09f);
    c.Fill(Darker(l.asphalt, 0.25f), true);
    c.Stroke(Lighter(l.asphalt, 0.12f), 0.012f);
    for (int i = -2; i <= 2; ++i) {
        c.MoveTo(-1.55f - 0.15f + i * 0.01f, -2.05f + i * 0.03f);
        c.LineTo(-1.55f + 0.15f + i * 0.01f, -2.05f + i * 0.03f);
    }
    c.Stroke(Color(0, 0, 0, 0.18f), 0.01f);
    c.RoundedRect(1.7f, kNearKerb + 0.02f, 0.34f, 0.09f, 0.015f);
    c.Fill(Darker(l.asphalt, 0.35f));
    for (int i = 1; i < 7; ++i) {
        c.MoveTo(1.7f + i * 0.34f / 7, kNearKerb + 0.03f);
        c.LineTo(1.7f + i * 0.34f / 7, kNearKerb + 0.1f);
    }
    c.Stroke(Lighter(l.asphalt, 0.1f), 0.012f);
}

// y is the line where road and stone meet, and the stone lies on the pavement side of it: down to
// y - h when the road is above, up to y + h when it is below. Either way the dark edge lands on y.
// It must be called after the pavement, which would otherwise cover the stone.
void DrawKerb(Canvas& c, const Look& l, float y, bool roadAbove) {
    // The kerb stone: a light top face with a darker edge on the road side.
    float h = 0.09f * Depth(y);
    float top = roadAbove ? y : y + h;
    c.Rect(-kHalfWidth - 0.1f, top - h, 2 * kHalfWidth + 0.2f, h);
    c.Fill(l.kerb);
    float edge = roadAbove ? top : top - h;
    c.Rect(-kHalfWidth - 0.1f, edge - 0.012f, 2 * kHalfWidth + 0.2f, 0.024f);
    c.Fill(Darker(l.kerb, 0.3f));
    for (float x = -kHalfWidth; x < kHalfWidth + 0.5f; x += 0.55f * Depth(y)) {
        c.MoveTo(x, top - h);
        c.LineTo(x, top);
    }
    c.Stroke(WithAlpha(l.joint, 0.6f), 0.01f);
}

void DrawTree(Canvas& c, const Look& l, float x, float base) {
    c.Ellipse(x, base, 0.2f, 0.04f);
    c.Fill(Color(0, 0, 0, 0.18f));
    c.MoveTo(x - 0.035f, base);
    c.LineTo(x - 0.022f, base + 0.5f);
    c.LineTo(x + 0.022f, base + 0.5f);
    c.LineTo(x + 0.035f, base);
    c.Close();
    c.Fill(l.trunk);
    // Tree grate.
    c.Ellipse(x, base, 0.13f, 0.03f);
    c.Stroke(Darker(l.pavement, 0.35f), 0.012f);
    struct Blob {
        float dx, dy, r;
    };
    const Blob blobs[] = {{-0.16f, 0.58f, 0.16f}, {0.16f, 0.6f, 0.16f}, {0, 0.72f, 0.2f}, {-0.08f, 0.5f, 0.14f},
                          {0.1f, 0.5f, 0.14f}};
    // The crown is the same set of blobs twice: dark first, then smaller, lighter and shifted up
    // and left, which leaves a shaded rim at the lower right.
    for (const Blob& b : blobs) c.Circle(x + b.dx, base + b.dy, b.r);
    c.Fill(Darker(l.leaf, 0.18f));
    for (const Blob& b : blobs) c.Circle(x + b.dx - 0.02f, base + b.dy + 0.025f, b.r * 0.85f);
    c.Fill(l.leaf);
    c.Circle(x - 0.06f, base + 0.8f, 0.08f);
    c.Fill(Lighter(l.leaf, 0.25f));
}

// The lit flag changes only the bulb's colour; PaintStreet adds the glow after the tint. It
// expects the bulb at x + 0.125 and about 0.9 above the base, so moving the lamp head means
// changing those numbers there too.
void DrawLamp(Canvas& c, const Look& l, float x, float base, bool lit) {
    Color metal = Color::Hex(0x2f3a4f);
    c.Ellipse(x, base, 0.07f, 0.02f);
    c.Fill(Color(0, 0, 0, 0.2f));
    c.RoundedRect(x - 0.02f, base, 0.04f, 0.9f, 0.015f);
    c.Fill(metal);
    c.RoundedRect(x - 0.035f, base, 0.07f, 0.08f, 0.02f);
    c.Fill(metal);
    c.MoveTo(x, base + 0.88f);
    c.CurveTo(x, base + 0.97f, x + 0.05f, base + 0.98f, x + 0.12f, base + 0.96f);
    c.Stroke(metal, 0.025f);
    c.MoveTo(x + 0.06f, base + 0.96f);
    c.LineTo(x + 0.19f, base + 0.96f);
    c.LineTo(x + 0.16f, base + 0.91f);
    c.LineTo(x + 0.09f, base + 0.91f);
    c.Close();
    c.Fill(metal);
    c.Ellipse(x + 0.125f, base + 0.905f, 0.035f, 0.012f);
    c.Fill(lit ? Color::Hex(0xfff0c0) : Color::Hex(0xdde6ee));
    (void)l;
}

void DrawBollard(Canvas& c, float x, float base) {
    c.Ellipse(x, base, 0.06f, 0.018f);
    c.Fill(Color(0, 0, 0, 0.2f));
    c.RoundedRect(x - 0.035f, base, 0.07f, 0.2f, 0.03f);
    c.Fill(Color::Hex(0x2f3a4f));
    c.Rect(x - 0.035f, base + 0.13f, 0.07f, 0.025f);
    c.Fill(Color::Hex(0xffc93c));
}

void DrawGlow(Canvas& c, float x, float y, float r, Color color) {
    c.Circle(x, y, r);
    // Fades to the same colour at zero alpha, so the rim shows no edge and no shift in hue.
    c.FillRadial(x, y, r, {{0, color}, {1, WithAlpha(color, 0)}});
}

}  // namespace

// Must match the number of looks in GetLook: MakeStreet wraps by it, so a case beyond it is never
// reached.
int StreetLooks() { return 3; }

namespace {
engine::Image PaintStreet(int look, float pixelsPerUnit);
engine::Image PaintBall(float pixelsPerUnit);

/// Each picture once per process and size: every "Game" load and game over
/// asks for the same streets and balls again.
template <class Paint>
engine::Image Once(int what, float pixelsPerUnit, Paint paint) {
    // Statics in a function template belong to each instantiation, so the lambdas of MakeStreet
    // and MakeBall get a lock and a map each. Entries are not removed, and a size matches only
    // when the floats are exactly equal.
    static std::mutex mutex;
    static std::map<std::pair<int, float>, engine::Image> made;
    const auto key = std::make_pair(what, pixelsPerUnit);
    {
        std::lock_guard lock(mutex);
        if (auto it = made.find(key); it != made.end()) return it->second;
    }
    engine::Image img = paint();  // outside the lock: the loader thread paints too
    std::lock_guard lock(mutex);
    // If two threads painted the same key at once, emplace keeps the first picture and ignores the
    // second. Each caller returns its own, and as the painting is deterministic they look the
    // same.
    made.emplace(key, img);
    return img;
}
}  // namespace

engine::Image MakeStreet(int look, float pixelsPerUnit) {
    const int n = StreetLooks();
    // Wrapped before the key is built, so equal streets share one entry: 4 becomes 1, and -1,
    // whose remainder is -1 in C++, becomes 2.
    look = ((look % n) + n) % n;
    return Once(look, pixelsPerUnit, [&] {
        return KeptPicture("street" + std::to_string(look), pixelsPerUnit, [&] { return PaintStreet(look, pixelsPerUnit); });
    });
}

engine::Image MakeBall(float pixelsPerUnit) {
    return Once(-1, pixelsPerUnit, [&] { return PaintBall(pixelsPerUnit); });
}

namespace {
engine::Image PaintStreet(int look, float pixelsPerUnit) {
    int n = StreetLooks();
    look = ((look % n) + n) % n;
    const Look l = GetLook(look);
    int w = int(std::lround(5.625f * pixelsPerUnit));
    int h = int(std::lround(10.0f * pixelsPerUnit));
    Canvas c(w, h);
    // Draw in world units, y up, origin at the centre of the screen.
    c.Scale(float(w) / 5.625f, float(h) / 10.0f);
    c.Translate(kHalfWidth, 5.0f);
    c.Scale(1, -1);

    // An opaque base, so seams between shapes can never let the picture show through.
    c.Clear(l.skyBottom);
    // Feeds the sky, the road and the near pavement's speckles in turn, so an extra draw in one
    // changes those after it.
    Rng rng(std::uint32_t(look) + 7);
    DrawSky(c, l, rng);
    std::vector<Light> lit;
    Rng shops(3);  // the same street in every look
    Rng shopsLit(std::uint32_t(look) * 31 + 5);
    // Starts a quarter unit outside, so the picture's edge cuts the first building. Widths from
    // 1.05 to 1.5 give four to six buildings for the 5.875 units to cover.
    float x = -kHalfWidth - 0.25f;
    for (int i = 0; x < kHalfWidth; ++i) {
        float bw = shops.Range(1.05f, 1.5f);
        // Which windows are lit differs per look; the layout must not, so
        // the layout generator is kept apart from the lighting one.
        std::vector<Light> windows;
        DrawBuilding(c, l, shops, x, x + bw, i, windows);
        // Takes one draw per pane, lit or not. With a chance of 0 the test cannot pass, so look 0
        // lights none.
        for (const Light& li : windows)
            if (shopsLit.Next() < l.litChance) lit.push_back(li);
        x += bw;
    }
    // Shade at the foot of the buildings.
    c.Rect(-kHalfWidth, kShopBase - 0.06f, 2 * kHalfWidth, 0.06f);
    c.FillLinear(0, kShopBase, 0, kShopBase - 0.06f, {{0, Color(0, 0, 0, 0.18f)}, {1, Color(0, 0, 0, 0)}});

    DrawPavement(c, l, kFarKerb, kShopBase - 0.005f, 0.3f);
    DrawKerb(c, l, kFarKerb, false);
    DrawRoad(c, l, rng);
    DrawPavement(c, l, -5.0f, kNearKerb, 0.5f);
    DrawKerb(c, l, kNearKerb, true);
    Speckle(c, rng, -5.0f, kNearKerb - 0.1f, 250, 0.035f);
    for (float bx : {-2.55f, 2.55f}) DrawBollard(c, bx, -3.32f);

    const float lampXs[] = {-1.75f, 1.15f};
    const float treeXs[] = {-0.35f, 2.3f};
    for (float tx : {-2.55f, treeXs[0]}) DrawTree(c, l, tx, 3.46f);
    for (float lx : lampXs) DrawLamp(c, l, lx, 3.42f, l.lights);
    DrawTree(c, l, treeXs[1], 3.46f);

    // The tint dims what is drawn so far; the lights follow it so that they keep their brightness.
    if (l.tint.a > 0) c.Paint(l.tint);
    if (l.lights) {
        for (const Light& li : lit) {
            c.Rect(li.x, li.y, li.w, li.h);
            c.FillLinear(0, li.y, 0, li.y + li.h,
                         {{0, WithAlpha(l.glassLit, 0.8f)}, {1, WithAlpha(Lighter(l.glassLit, 0.35f), 0.7f)}});
            DrawGlow(c, li.x + li.w / 2, li.y + li.h / 2, std::max(li.w, li.h) * 0.9f, WithAlpha(l.glassLit, 0.25f));
        }
        for (float lx : lampXs) {
            float hx = lx + 0.125f, hy = 3.42f + 0.9f;
            DrawGlow(c, hx, hy, 0.28f, Color(1, 0.9f, 0.6f, 0.55f));
            // Pool of light on the pavement and a reflection in the road.
            c.Ellipse(hx, 3.5f, 0.45f, 0.12f);
            c.FillRadial(hx, 3.5f, 0.45f, {{0, Color(1, 0.88f, 0.55f, 0.3f)}, {1, Color(1, 0.88f, 0.55f, 0)}});
            // The tall, narrow ellipse cuts the round gradient down to an upright streak, from 2.7
            // to the far kerb at 3.3.
            c.Ellipse(hx, 3.0f, 0.08f, 0.3f);
            c.FillRadial(hx, 3.0f, 0.3f, {{0, Color(1, 0.88f, 0.55f, 0.16f)}, {1, Color(1, 0.88f, 0.55f, 0)}});
        }
    }
    return c.ToImage();
}
}  // namespace

// --- Small sprites ---

engine::Image MakeTrajectoryDot(float pixelsPerUnit) {
    int size = std::max(4, int(std::lround(0.18f * pixelsPerUnit)));
    Canvas c(size, size);
    float s = float(size);
    // The image stands for 0.18 units and the dot for 0.12 of them, so r is a third of the size:
    // 18 pixels give a radius of 6. The rest is room for the shadow.
    float r = s * 0.12f / 0.18f / 2;
    c.Circle(s / 2 + r * 0.12f, s / 2 + r * 0.2f, r * 1.35f);
    c.FillRadial(s / 2 + r * 0.12f, s / 2 + r * 0.2f, r * 1.35f,
                 {{0, Color(0, 0, 0, 0.35f)}, {0.6f, Color(0, 0, 0, 0.2f)}, {1, Color(0, 0, 0, 0)}});
    c.Circle(s / 2, s / 2, r);
    c.FillRadial(s / 2 - r * 0.3f, s / 2 - r * 0.3f, 0, s / 2, s / 2, r,
                 {{0, Color::White()}, {0.7f, Color::White()}, {1, Color::Hex(0xe3e8f0)}});
    return c.ToImage();
}

engine::Image MakeGroundShadow(float pixelsPerUnit) {
    const int w = std::max(8, int(std::lround(pixelsPerUnit)));
    const int h = std::max(4, int(std::lround(0.25f * pixelsPerUnit)));
    Canvas c(w, h);
    const float fw = float(w), fh = float(h);
    // A round gradient squashed into the ellipse: soft all the way round.
    c.Save();
    // Maps the circle onto the image: at 100 x 25 pixels the factor is 0.25 and the centre at 50
    // lands at 12.5. The gradient is squashed with it and still reaches zero alpha at the rim.
    c.Scale(1.0f, fh / fw);
    c.Circle(fw / 2, fw / 2, fw / 2);
    c.FillRadial(fw / 2, fw / 2, fw / 2,
                 {{0, Color(0.06f, 0.08f, 0.14f, 0.32f)}, {0.55f, Color(0.06f, 0.08f, 0.14f, 0.22f)},
                  {1, Color(0.06f, 0.08f, 0.14f, 0)}});
    c.Restore();
    return c.ToImage();
}

engine::Image MakeBallTrail(float pixelsPerUnit) {
    const int size = std::max(8, int(std::lround(0.5f * pixelsPerUnit)));
    Canvas c(size, size);
    const float s = float(size);
    c.Circle(s / 2, s / 2, s / 2);
    c.FillRadial(s / 2, s / 2, s / 2,
                 {{0, Color(1, 1, 1, 0.75f)}, {0.5f, Color(0.95f, 0.97f, 1, 0.45f)}, {1, Color(0.95f, 0.97f, 1, 0)}});
    return c.ToImage();
}

namespace {
engine::Image PaintBall(float pixelsPerUnit) {
    int size = std::max(8, int(std::lround(0.5f * pixelsPerUnit)));
    Canvas c(size, size);
    float s = float(size);
    // Outline fully inside the image, so everything outside the disc is clear.
    float outline = std::max(1.0f, s * 0.024f);
    // At 50 pixels the outline is 1.2 and R is 24.15, so the stroke's outer side lies at 24.75, a
    // quarter pixel short of the border.
    float R = s / 2 - outline / 2 - 0.25f;
    float cx = s / 2, cy = s / 2;
    Color ink = Color::Hex(0x1d2230);

    c.Circle(cx, cy, R);
    c.Fill(Color::Hex(0xfbfbf8));
    c.Save();
    c.Circle(cx, cy, R);
    // Two corners of each outer panel reach about 1.01 R, slightly past the rim, and the clip
    // trims them.
    c.Clip();
    // Panels seen face-on over a pentagon: one in the middle, five around.
    auto pentagon = [&](float px, float py, float r, float rot, float squash) {
        std::vector<engine::Vec2> pts;
        for (int k = 0; k < 5; ++k) {
            float a = rot + k * 2 * kPi / 5;
            // Squash along the direction from the centre (foreshortening).
            float lx = std::cos(a) * r, ly = std::sin(a) * r;
            // The corner is turned into axes along and across the line from the ball's centre,
            // shortened along it, and turned back. The middle panel has no such direction, but its
            // squash of 1 makes the angle irrelevant.
            float dir = std::atan2(py - cy, px - cx);
            float along = lx * std::cos(dir) + ly * std::sin(dir);
            float across = -lx * std::sin(dir) + ly * std::cos(dir);
            along *= squash;
            pts.push_back({px + along * std::cos(dir) - across * std::sin(dir),
                           py + along * std::sin(dir) + across * std::cos(dir)});
        }
        return pts;
    };
    float r0 = R * 0.3f;
    std::vector<engine::Vec2> centre = pentagon(cx, cy, r0, -kPi / 2, 1.0f);
    c.Polygon(centre);
    c.Fill(ink);
    std::vector<std::vector<engine::Vec2>> outer;
    for (int k = 0; k < 5; ++k) {
        float a = -kPi / 2 + k * 2 * kPi / 5;
        float d = R * 0.86f;
        float px = cx + std::cos(a) * d, py = cy + std::sin(a) * d;
        // Turned by pi so that corner 0 points at the centre. The seam loop relies on this when it
        // joins centre corner k straight out to corner 0 of panel k.
        outer.push_back(pentagon(px, py, R * 0.3f, a + kPi, 0.55f));
        c.Polygon(outer.back());
        c.Fill(ink);
    }
    // Seams: centre corners out to the outer panels, and between those.
    for (int k = 0; k < 5; ++k) {
        c.MoveTo(centre[std::size_t(k)].x, centre[std::size_t(k)].y);
        c.LineTo(outer[std::size_t(k)][0].x, outer[std::size_t(k)][0].y);
        const auto& a = outer[std::size_t(k)];
        const auto& b = outer[std::size_t((k + 1) % 5)];
        c.MoveTo(a[4].x, a[4].y);
        // Corner 4 of one panel and corner 1 of the next face each other. The seam between them
        // bends at their midpoint pushed 18 percent outwards, to about 0.97 R, just inside the
        // rim.
        float mx = (a[4].x + b[1].x) / 2, my = (a[4].y + b[1].y) / 2;
        float ox = mx - cx, oy = my - cy;
        c.LineTo(cx + ox * 1.18f, cy + oy * 1.18f);
        c.MoveTo(b[1].x, b[1].y);
        c.LineTo(cx + ox * 1.18f, cy + oy * 1.18f);
    }
    c.Stroke(WithAlpha(ink, 0.55f), std::max(0.8f, R * 0.03f));
    // Shading: light from the top left, a soft core shadow bottom right.
    c.Circle(cx, cy, R);
    c.FillRadial(cx - R * 0.35f, cy - R * 0.4f, R * 0.05f, cx, cy, R * 1.05f,
                 {{0, Color(1, 1, 1, 0.35f)}, {0.45f, Color(1, 1, 1, 0)}, {0.8f, Color(0.1f, 0.15f, 0.3f, 0.18f)},
                  {1, Color(0.1f, 0.15f, 0.3f, 0.4f)}});
    c.Ellipse(cx - R * 0.38f, cy - R * 0.5f, R * 0.22f, R * 0.12f);
    c.Fill(Color(1, 1, 1, 0.55f));
    // The clip has to end before the outline is stroked, or it would cut off the outer half of the
    // line.
    c.Restore();
    c.Circle(cx, cy, R);
    c.Stroke(ink, outline);
    return c.ToImage();
}
}  // namespace

engine::Image MakeKickLine(float pixelsPerUnit) {
    int w = std::max(8, int(std::lround(5.625f * pixelsPerUnit)));
    int h = std::max(3, int(std::lround(0.12f * pixelsPerUnit)));
    Canvas c(w, h);
    float ppu = pixelsPerUnit;
    float lh = 0.055f * ppu;
    c.RoundedRect(0, h / 2.0f - lh / 2 + 0.01f * ppu, float(w), lh, lh / 2);
    c.Fill(Color(0, 0, 0, 0.18f));
    c.RoundedRect(0, h / 2.0f - lh / 2, float(w), lh, lh / 2);
    c.Fill(Color(1, 1, 1, 0.92f));
    // Worn paint.
    Rng rng(17);
    // One patch per 0.08 units of width, about 70 at 100 pixels per unit and much the same at
    // other sizes, so the wear stays equally dense. pixelsPerUnit must be above zero, as the count
    // divides by it.
    for (int i = 0; i < int(w / (0.08f * ppu)); ++i) {
        c.Ellipse(rng.Range(0, float(w)), h / 2.0f + rng.Range(-lh * 0.3f, lh * 0.3f), rng.Range(0.01f, 0.03f) * ppu,
                  rng.Range(0.004f, 0.012f) * ppu);
        c.Fill(Color(0.7f, 0.7f, 0.7f, 0.35f));
    }
    return c.ToImage();
}

engine::Image MakeLauncherHandle(float pixelsPerUnit) {
    int w = std::max(8, int(std::lround(1.5f * pixelsPerUnit)));
    int h = std::max(4, int(std::lround(0.42f * pixelsPerUnit)));
    Canvas c(w, h);
    float fw = float(w), fh = float(h);
    float m = fh * 0.08f;
    // Soft shadow, then a translucent navy pill with a white rim.
    c.RoundedRect(m, m * 1.6f, fw - 2 * m, fh - 2 * m, (fh - 2 * m) / 2);
    c.Fill(Color(0, 0, 0, 0.2f));
    c.RoundedRect(m, m, fw - 2 * m, fh - 2 * m, (fh - 2 * m) / 2);
    c.FillLinear(0, m, 0, fh - m, {{0, Color::Hex(0x2c3f66, 0.75f)}, {1, Color::Hex(0x1d2b4a, 0.8f)}}, true);
    c.Stroke(Color(1, 1, 1, 0.85f), fh * 0.05f);
    // Arrows at both ends.
    float cy = fh / 2, a = fh * 0.2f;
    for (int side : {-1, 1}) {
        float tip = side < 0 ? m + fh * 0.2f : fw - m - fh * 0.2f;
        for (int k = 0; k < 2; ++k) {
            // The second arrow sits further in and is fainter. The arms lie on the inner side of
            // the tip, so both arrows point outwards.
            float tx = tip - side * k * a * 0.9f;
            c.MoveTo(tx - side * a * 0.7f, cy - a);
            c.LineTo(tx, cy);
            c.LineTo(tx - side * a * 0.7f, cy + a);
            c.Stroke(Color(1, 1, 1, k == 0 ? 0.95f : 0.55f), fh * 0.075f);
        }
    }
    // Grip dots either side of where the ball sits.
    for (int side : {-1, 1})
        for (int k = 0; k < 3; ++k) {
            // The dots start 0.75 of the height from the middle: at 150 x 42 pixels the gap is 63,
            // wider than the 50 pixels of MakeBall's picture at that scale.
            c.Circle(fw / 2 + side * (fh * 0.75f + k * fh * 0.16f), cy, fh * 0.04f);
            c.Fill(Color(1, 1, 1, 0.5f));
        }
    return c.ToImage();
}

}  // namespace art
