/*
 * Checks the drawn art by measuring its pictures: streets, ball, sprites, vehicles, HUD parts and
 * adverts. Sizes in world units, or in layout pixels for the HUD, are multiplied by the scale and
 * rounded, then single pixels are read to see what is solid, clear, dark or light. World y runs up
 * and image rows run down, so a lookup by world position flips y first. The vehicle tests share a
 * fixture that runs them for each vehicle index, while the other tests make their own pictures.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "art/Scenery.h"

namespace {

// A pixel is four bytes with alpha last: 0 is clear, 255 solid.
int Alpha(const engine::Image& img, int x, int y) { return img.Pixel(x, y)[3]; }

}  // namespace

// A street covers 5.625 by 10 units, so 80 pixels a unit gives 450 x 800 and 192 gives 1080 x
// 1920.
TEST(Street, SizeFollowsPixelsPerUnitForEveryLook) {
    ASSERT_GE(art::StreetLooks(), 2);
    for (float ppu : {80.0f, 96.0f, 192.0f}) {
        for (int look = 0; look < art::StreetLooks(); ++look) {
            engine::Image img = art::MakeStreet(look, ppu);
            EXPECT_EQ(img.width, int(std::lround(5.625f * ppu))) << ppu;
            EXPECT_EQ(img.height, int(std::lround(10.0f * ppu))) << ppu;
        }
    }
}

TEST(Street, IsOpaqueEverywhere) {
    engine::Image img = art::MakeStreet(1, 40);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) ASSERT_EQ(Alpha(img, x, y), 255) << x << "," << y;

}

// The look index wraps in both directions: the count itself gives look 0 again, and -1 gives the
// last look.
TEST(Street, LooksDifferAndWrap) {
    engine::Image day = art::MakeStreet(0, 40), evening = art::MakeStreet(1, 40);
    EXPECT_NE(day.rgba, evening.rgba);
    EXPECT_EQ(art::MakeStreet(art::StreetLooks(), 40).rgba, day.rgba);
    EXPECT_EQ(art::MakeStreet(-1, 40).rgba, art::MakeStreet(art::StreetLooks() - 1, 40).rgba);
}

TEST(Street, RoadIsDarkerThanPavement) {
    // The road (world y 0 -> image row at 5 units) against the near pavement (y -4.5).
    const float ppu = 40;
    // The picture is 225 x 400 pixels with world y 5 at its top edge, so y -1.8 falls near row 272
    // and y -4.5 on row 380.
    engine::Image img = art::MakeStreet(0, ppu);
    auto lum = [&](float wy) {
        const std::uint8_t* p = img.Pixel(img.width / 2 + 3, int((5 - wy) * ppu));
        return 0.3f * p[0] + 0.6f * p[1] + 0.1f * p[2];
    };
    // The weights in lum add up to 1, so brightness runs from 0 to 255 and the road must be darker
    // by more than 40 of those steps.
    EXPECT_LT(lum(-1.8f), lum(-4.5f) - 40);
}

TEST(Ball, IsRoundAndTransparentOutside) {
    for (float ppu : {80.0f, 192.0f, 400.0f}) {
        engine::Image img = art::MakeBall(ppu);
        // The ball is half a unit across: 40, 96 and 200 pixels at the three scales.
        int size = int(std::lround(0.5f * ppu));
        ASSERT_EQ(img.width, size);
        ASSERT_EQ(img.height, size);
        float c = size / 2.0f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Distances are taken from pixel centres, hence the 0.5. Half a pixel's diagonal
                // is about 0.71, so a pixel whose centre lies more than 0.72 beyond the radius
                // cannot touch the disc. The band from 3 pixels inside the edge to that limit is
                // left unchecked, as the edge is soft there.
                float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
                // Pixels wholly outside the disc are clear, those well inside solid.
                if (d > c + 0.72f) {
                    EXPECT_EQ(Alpha(img, x, y), 0) << ppu << ": " << x << "," << y;
                } else if (d < c - 3) {
                    EXPECT_EQ(Alpha(img, x, y), 255) << ppu << ": " << x << "," << y;
                }
            }
        // Both panel colours are there.
        int dark = 0, light = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint8_t* p = img.Pixel(x, y);
                // Soft edge pixels are left out, so that blending cannot add to either colour
                // count.
                if (p[3] < 255) continue;
                if (p[0] < 60) ++dark;
                if (p[0] > 200) ++light;
            }
        // The limits scale with the picture's area: at 40 pixels across there must be more than
        // 133 dark and 320 light pixels, out of roughly 1257 in the disc.
        EXPECT_GT(dark, size * size / 12);
        EXPECT_GT(light, size * size / 5);
    }
}

TEST(Sprites, SizesFollowPixelsPerUnit) {
    struct Case {
        const char* name;
        // The makers share one signature, so a plain function pointer lets one loop check them
        // all.
        engine::Image (*make)(float);
        float w, h;
    };
    const Case cases[] = {{"dot", &art::MakeTrajectoryDot, 0.18f, 0.18f},
                          {"kick line", &art::MakeKickLine, 5.625f, 0.12f},
                          {"handle", &art::MakeLauncherHandle, 1.5f, 0.42f}};
    for (const Case& c : cases)
        for (float ppu : {80.0f, 192.0f, 400.0f}) {
            engine::Image img = c.make(ppu);
            // Rounding matters for thin sprites: at 80 pixels a unit the kick line's 0.12 is 9.6
            // pixels and must come out as 10.
            EXPECT_EQ(img.width, int(std::lround(c.w * ppu))) << c.name << " " << ppu;
            EXPECT_EQ(img.height, int(std::lround(c.h * ppu))) << c.name << " " << ppu;
            // Something drawn in the middle, nothing in the corners.
            EXPECT_GT(Alpha(img, img.width / 2, img.height / 2), 200) << c.name;
            // The kick line is excused from the clear corner check; the dot and the handle are
            // not.
            if (c.make != &art::MakeKickLine) {
                EXPECT_EQ(Alpha(img, 0, 0), 0) << c.name;
            }
        }
}

// --- Vehicles ---

#include "art/Vehicles.h"

// The parameter is a vehicle index. GoogleTest builds a new fixture for each test, so the member
// initializer draws the vehicle afresh and no test sees another's changes.
class VehicleTest : public ::testing::TestWithParam<int> {
protected:
    static constexpr float kPpu = 96;
    art::VehicleArt v = art::MakeVehicle(GetParam(), kPpu);
    float BallR() const { return art::kVehicleBallDiameter / 2; }
};

TEST_P(VehicleTest, SizeAndPivot) {
    EXPECT_GE(v.length, 1.8f);
    EXPECT_LE(v.length, 2.6f);
    // The pivot is a fraction of the body image, with y measured up from the bottom edge. It sits
    // midway across and close to the ground.
    EXPECT_FLOAT_EQ(v.bodyPivot.x, 0.5f);
    EXPECT_GT(v.bodyPivot.y, 0.0f);
    EXPECT_LT(v.bodyPivot.y, 0.2f);
    // The body image spans the whole vehicle at this scale.
    EXPECT_GE(v.body.width, int(v.length * kPpu));
    EXPECT_GE(v.body.height, int(v.height * kPpu));
    EXPECT_EQ(v.wheel.width, v.wheel.height);
    // The wheel picture is as wide as the tyre's diameter, within 0.05 units, which is 4.8 pixels
    // at this scale.
    EXPECT_NEAR(v.wheel.width / kPpu, 2 * v.wheelRadius, 0.05f);
}

// gapXMin and gapXMax are offsets from the nutmeg marker and bound where the ball's centre may be.
// The space that must be free of tyres is therefore one ball radius wider at each end.
TEST_P(VehicleTest, GapWindowClearsBothWheels) {
    ASSERT_GE(v.wheelPositions.size(), 2u);
    ASSERT_LT(v.gapXMin, v.gapXMax);
    EXPECT_GT(v.gapXMax - v.gapXMin, 0.1f) << "too narrow to hit";
    EXPECT_GT(v.gapTop, art::kVehicleBallDiameter + 0.05f) << "ball does not fit under the body";
    // A ball anywhere in the window, on the ground, never overlaps a tyre.
    float lo = v.nutmegMarker.x + v.gapXMin - BallR(), hi = v.nutmegMarker.x + v.gapXMax + BallR();
    for (const engine::Vec2& w : v.wheelPositions) {
        // A wheel's side of the marker decides which of its edges faces the gap.
        bool left = w.x < v.nutmegMarker.x;
        if (left) {
            EXPECT_LE(w.x + v.wheelRadius, lo) << "rear tyre intrudes";
        } else {
            EXPECT_GE(w.x - v.wheelRadius, hi) << "front tyre intrudes";
        }
    }
    EXPECT_GT(v.nutmegMarker.y, 0.0f);
    EXPECT_LT(v.nutmegMarker.y, v.gapTop);
}

TEST_P(VehicleTest, OutlineStaysAboveTheGapAndInsideTheImage) {
    ASSERT_FALSE(v.bodyOutline.empty());
    // Half the width is the limit on both sides because the pivot is in the middle of the image.
    float halfW = v.body.width / kPpu / 2;
    float below = v.bodyPivot.y * v.body.height / kPpu, above = (1 - v.bodyPivot.y) * v.body.height / kPpu;
    for (const auto& poly : v.bodyOutline) {
        ASSERT_GE(poly.size(), 3u);
        // This sums twice the signed area, which is positive for a counter-clockwise outline when
        // y points up. The unit square (0,0), (1,0), (1,1), (0,1) gives 2.
        double area = 0;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const auto& a = poly[i];
            const auto& b = poly[(i + 1) % poly.size()];
            area += double(a.x) * b.y - double(b.x) * a.y;
            // The small tolerance lets a point lie on the gap's top edge despite float rounding.
            EXPECT_GE(a.y, v.gapTop - 1e-4f);
            EXPECT_LE(std::abs(a.x), halfW);
            EXPECT_LE(a.y, above);
            EXPECT_GE(a.y, -below);
        }
        EXPECT_GT(area, 0) << "outline must run counter-clockwise";
    }
}

TEST_P(VehicleTest, GapIsSeeThroughAndBodyIsDrawn) {
    // Turns a point in vehicle units, measured from the pivot, into a pixel of the body image; y
    // is subtracted because rows count downwards.
    auto alphaAt = [&](float x, float y) {
        int px = int(v.bodyPivot.x * v.body.width + x * kPpu);
        int py = int((1 - v.bodyPivot.y) * v.body.height - y * kPpu);
        return v.body.Pixel(px, py)[3];
    };
    // Between the wheels under the body only the faint shadow is drawn.
    for (float x = v.gapXMin; x <= v.gapXMax; x += 0.05f)
        for (float y = 0.08f; y < v.gapTop - 0.04f; y += 0.05f)
            EXPECT_LT(alphaAt(v.nutmegMarker.x + x, y), 40) << x << "," << y;
    EXPECT_EQ(alphaAt(v.nutmegMarker.x, v.gapTop + 0.15f), 255);
    // The wheel is a solid disc, clear in the corners.
    EXPECT_EQ(v.wheel.Pixel(v.wheel.width / 2, v.wheel.height / 2)[3], 255);
    EXPECT_EQ(v.wheel.Pixel(0, 0)[3], 0);
}

// The end of the range is exclusive, so the indices run from 0 to VehicleCount() - 1.
INSTANTIATE_TEST_SUITE_P(All, VehicleTest, ::testing::Range(0, art::VehicleCount()));

// --- HUD and adverts ---

#include "art/Adverts.h"
#include "art/Hud.h"

TEST(Hud, PicturesFollowScaleAndKeepClearCorners) {
    using namespace art::hud;
    struct Case {
        const char* name;
        engine::Image img;
        float w, h;
    };
    // Sizes are given at scale 1; at 0.5 the 460 x 170 button must come out as 230 x 85.
    for (float scale : {0.5f, 1.0f}) {
        const Case cases[] = {
            {"bag", BallBag(200, scale), 200, 200},
            {"hand", HandBall(120, scale), 120, 120},
            {"stack", BallStack(160, scale), 160, 160},
            {"panel", Panel(400, 120, scale), 400, 120},
            {"round", RoundButton(170, ButtonColor::Green, Icon::Play, scale), 170, 170},
            {"rect", RectButton(460, 170, ButtonColor::Gold, Icon::PlayVideo, "+10 Balls", scale), 460, 170},
            {"icon", IconImage(Icon::Home, 100, engine::Color::White(), scale), 100, 100},
            {"burst", Burst(300, scale), 300, 300},
            {"banner", GameOverBanner(900, 200, scale), 900, 200},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(c.img.width, int(std::lround(c.w * scale))) << c.name;
            EXPECT_EQ(c.img.height, int(std::lround(c.h * scale))) << c.name;
            EXPECT_EQ(c.img.Pixel(0, 0)[3], 0) << c.name;
            EXPECT_EQ(c.img.Pixel(c.img.width - 1, 0)[3], 0) << c.name;
        }
    }
}

TEST(Hud, ButtonIconContrastsWithItsFace) {
    using namespace art::hud;
    // The button without an icon shows the bare face at the same pixel, which proves that the
    // bright red value below comes from the triangle and not from the face.
    engine::Image plain = RoundButton(170, ButtonColor::Green, Icon::None, 1.0f);
    engine::Image play = RoundButton(170, ButtonColor::Green, Icon::Play, 1.0f);
    // The play triangle is white on green near the centre of the face.
    const std::uint8_t* p = play.Pixel(85, 78);
    EXPECT_GT(p[0], 230);
    EXPECT_LT(plain.Pixel(85, 78)[0], 150);
}

TEST(Adverts, FullScreenAndDistinct) {
    ASSERT_GE(art::HouseAdvertCount(), 3);
    std::vector<std::vector<std::uint8_t>> seen;
    for (int i = 0; i < art::HouseAdvertCount(); ++i) {
        engine::Image img = art::MakeHouseAdvert(i, 0.1f);
        EXPECT_EQ(img.width, 108);
        EXPECT_EQ(img.height, 192);
        EXPECT_EQ(img.Pixel(0, 0)[3], 255);
        // Comparing with all the earlier pictures covers each pair of adverts once.
        for (const auto& s : seen) EXPECT_NE(s, img.rgba);
        seen.push_back(img.rgba);
    }
    // The advert index wraps as well, so the count gives the first advert again.
    EXPECT_EQ(art::MakeHouseAdvert(art::HouseAdvertCount(), 0.1f).rgba, seen[0]);
}
