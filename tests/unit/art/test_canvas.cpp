/*
 * Draws small shapes, converts the canvas to an image and checks single pixels against values
 * worked out by hand. Together the tests pin down colour format, row order, transforms, path
 * reuse, gradients, text placement and image drawing, and the last one covers saving to PNG.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "art/Canvas.h"

using art::Canvas;
using engine::Color;

namespace {

// `c` picks the byte: 0 red, 1 green, 2 blue, 3 alpha.
int Channel(const engine::Image& img, int x, int y, int c) { return img.Pixel(x, y)[c]; }

}  // namespace

TEST(Canvas, NewCanvasIsTransparentAndSized) {
    Canvas c(7, 5);
    engine::Image img = c.ToImage();
    ASSERT_EQ(img.width, 7);
    ASSERT_EQ(img.height, 5);
    ASSERT_EQ(img.rgba.size(), 7u * 5u * 4u);
    for (auto v : img.rgba) EXPECT_EQ(v, 0);
}

TEST(Canvas, FillIsStraightAlphaRgba) {
    // A half-transparent orange must come back un-premultiplied and in RGBA
    // byte order, not cairo's native premultiplied BGRA.
    Canvas c(4, 4);
    c.Rect(0, 0, 4, 4);
    c.Fill(Color(1.0f, 0.5f, 0.0f, 0.5f));
    engine::Image img = c.ToImage();
    // Half alpha is 0.5 * 255 = 127.5, hence 128 with some slack. Premultiplied red would read
    // about 128 here instead of 255.
    EXPECT_NEAR(Channel(img, 1, 1, 0), 255, 2);
    EXPECT_NEAR(Channel(img, 1, 1, 1), 128, 3);
    EXPECT_NEAR(Channel(img, 1, 1, 2), 0, 2);
    EXPECT_NEAR(Channel(img, 1, 1, 3), 128, 2);
}

TEST(Canvas, RowsRunTopDown) {
    Canvas c(4, 10);
    c.Rect(0, 0, 4, 3);  // top rows only
    c.Fill(Color::Hex(0x3cc46b));
    engine::Image img = c.ToImage();
    // The fill covers rows 0 to 2. In a bottom-up image it would land on rows 7 to 9, so row 1
    // would be empty and row 8 opaque.
    EXPECT_EQ(Channel(img, 2, 1, 3), 255);
    EXPECT_EQ(Channel(img, 2, 1, 1), 0xc4);
    EXPECT_EQ(Channel(img, 2, 8, 3), 0);
}

TEST(Canvas, TransformAndSaveRestore) {
    Canvas c(20, 20);
    c.Save();
    c.Translate(10, 10);
    // Scaling after the translation leaves the origin at 10, so the far edge is 10 + 4 * 2 = 18.
    // The other order would put the origin at 20, outside the canvas.
    c.Scale(2);
    c.Rect(0, 0, 4, 4);  // becomes 10..18
    c.Fill(Color::White());
    c.Restore();
    c.Rect(0, 0, 2, 2);  // back in pixels
    c.Fill(Color::White());
    engine::Image img = c.ToImage();
    EXPECT_EQ(Channel(img, 14, 14, 3), 255);
    EXPECT_EQ(Channel(img, 8, 8, 3), 0);
    // Without the Restore the second square would cover 10..14 and leave this pixel empty.
    EXPECT_EQ(Channel(img, 1, 1, 3), 255);
    EXPECT_EQ(Channel(img, 19, 19, 3), 0);
}

TEST(Canvas, KeepPathAllowsFillThenStroke) {
    Canvas c(40, 40);
    c.Circle(20, 20, 10);
    // The `true` keeps the circle as the current path, so the Stroke below has something to
    // outline.
    c.Fill(Color::White(), true);
    c.Stroke(Color::Black(), 4);
    engine::Image img = c.ToImage();
    EXPECT_EQ(Channel(img, 20, 20, 0), 255);  // filled centre
    // A stroke 4 wide on radius 10 covers radii 8 to 12, so x = 30 lies in the middle of the
    // outline.
    EXPECT_LT(Channel(img, 30, 20, 0), 40);   // dark outline on the circle
    EXPECT_EQ(Channel(img, 30, 20, 3), 255);
}

TEST(Canvas, LinearGradientRunsBetweenStops) {
    Canvas c(100, 2);
    c.Rect(0, 0, 100, 2);
    c.FillLinear(0, 0, 100, 0, {{0, Color::Black()}, {1, Color::White()}});
    engine::Image img = c.ToImage();
    // Sampled at pixel centres, the ramp gives about 0.025 * 255 = 6 at x = 2, 129 at x = 50 and
    // 249 at x = 97.
    EXPECT_LT(Channel(img, 2, 0, 0), 15);
    EXPECT_NEAR(Channel(img, 50, 0, 0), 128, 6);
    EXPECT_GT(Channel(img, 97, 0, 0), 240);
}

TEST(Canvas, TextDrawsInkNearTheAnchor) {
    Canvas c(200, 60);
    c.Text(100, 30, "Goal", 30, Color::White(), true, art::TextAlign::Center, art::TextBaseline::Middle);
    engine::Image img = c.ToImage();
    int inkLeft = 0, inkRight = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (img.Pixel(x, y)[3] > 128) (x < 100 ? inkLeft : inkRight)++;
    // Ink on both sides of x = 100 shows that the text is centred; text starting at the anchor
    // would leave the left count near zero.
    EXPECT_GT(inkLeft, 20);
    EXPECT_GT(inkRight, 20);
    EXPECT_GT(c.TextWidth("Goal", 30, true), 40.0f);
}

TEST(Canvas, DrawImageKeepsStraightColours) {
    engine::Image src(2, 2);
    for (int i = 0; i < 4; ++i) {
        // Three different colour values, so swapped channels would show up.
        src.rgba[i * 4 + 0] = 200;
        src.rgba[i * 4 + 1] = 100;
        src.rgba[i * 4 + 2] = 50;
        src.rgba[i * 4 + 3] = 255;
    }
    Canvas c(8, 8);
    c.DrawImage(src, 0, 0, 8, 8);
    engine::Image img = c.ToImage();
    EXPECT_NEAR(Channel(img, 4, 4, 0), 200, 2);
    EXPECT_NEAR(Channel(img, 4, 4, 1), 100, 2);
    EXPECT_NEAR(Channel(img, 4, 4, 2), 50, 2);
}

TEST(Canvas, SavePngWritesAFile) {
    Canvas c(3, 3);
    c.Paint(Color::Red());
    auto path = std::filesystem::temp_directory_path() / "tunnel_art_canvas_test.png";
    ASSERT_TRUE(art::SavePng(c.ToImage(), path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 20u);
    std::filesystem::remove(path);
    // An image with no pixels must be refused.
    EXPECT_FALSE(art::SavePng(engine::Image(), path.string()));
}
