#include <gtest/gtest.h>

#include <cmath>

#include "art/Scenery.h"

namespace {

int Alpha(const engine::Image& img, int x, int y) { return img.Pixel(x, y)[3]; }

}  // namespace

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

TEST(Street, LooksDifferAndWrap) {
    engine::Image day = art::MakeStreet(0, 40), evening = art::MakeStreet(1, 40);
    EXPECT_NE(day.rgba, evening.rgba);
    EXPECT_EQ(art::MakeStreet(art::StreetLooks(), 40).rgba, day.rgba);
    EXPECT_EQ(art::MakeStreet(-1, 40).rgba, art::MakeStreet(art::StreetLooks() - 1, 40).rgba);
}

TEST(Street, RoadIsDarkerThanPavement) {
    // The road (world y 0 -> image row at 5 units) against the near pavement (y -4.5).
    const float ppu = 40;
    engine::Image img = art::MakeStreet(0, ppu);
    auto lum = [&](float wy) {
        const std::uint8_t* p = img.Pixel(img.width / 2 + 3, int((5 - wy) * ppu));
        return 0.3f * p[0] + 0.6f * p[1] + 0.1f * p[2];
    };
    EXPECT_LT(lum(-1.8f), lum(-4.5f) - 40);
}

TEST(Ball, IsRoundAndTransparentOutside) {
    for (float ppu : {80.0f, 192.0f, 400.0f}) {
        engine::Image img = art::MakeBall(ppu);
        int size = int(std::lround(0.5f * ppu));
        ASSERT_EQ(img.width, size);
        ASSERT_EQ(img.height, size);
        float c = size / 2.0f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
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
                if (p[3] < 255) continue;
                if (p[0] < 60) ++dark;
                if (p[0] > 200) ++light;
            }
        EXPECT_GT(dark, size * size / 12);
        EXPECT_GT(light, size * size / 5);
    }
}

TEST(Sprites, SizesFollowPixelsPerUnit) {
    struct Case {
        const char* name;
        engine::Image (*make)(float);
        float w, h;
    };
    const Case cases[] = {{"dot", &art::MakeTrajectoryDot, 0.18f, 0.18f},
                          {"kick line", &art::MakeKickLine, 5.625f, 0.12f},
                          {"handle", &art::MakeLauncherHandle, 1.5f, 0.42f}};
    for (const Case& c : cases)
        for (float ppu : {80.0f, 192.0f, 400.0f}) {
            engine::Image img = c.make(ppu);
            EXPECT_EQ(img.width, int(std::lround(c.w * ppu))) << c.name << " " << ppu;
            EXPECT_EQ(img.height, int(std::lround(c.h * ppu))) << c.name << " " << ppu;
            // Something drawn in the middle, nothing in the corners.
            EXPECT_GT(Alpha(img, img.width / 2, img.height / 2), 200) << c.name;
            if (c.make != &art::MakeKickLine) {
                EXPECT_EQ(Alpha(img, 0, 0), 0) << c.name;
            }
        }
}
