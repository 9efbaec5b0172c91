// A picture kept at its drawn size may be freed to make room and its place
// taken by another kept picture of the same texture (another region of it,
// or its mirror image) drawn at the same size and place: the frame after
// shows the new one, never the old one's pixels left on the output.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/unit/engine_render/RenderFixtures.h"

using namespace engine;

namespace {

// 40 x 30: two halves that differ everywhere.
TexturePtr Sheet() {
    Image img(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = img.Pixel(x, y);
            const bool right = x >= 20;
            p[0] = std::uint8_t(right ? 230 - x * 3 : 20 + x * 6);
            p[1] = std::uint8_t(right ? 40 + y * 5 : 200 - y * 4);
            p[2] = std::uint8_t(right ? 250 : 10);
            p[3] = std::uint8_t(std::min(255, 90 + x * 4));
        }
    return Texture::FromImage(std::move(img), "sheet");
}

class KeptPictureReuse : public rendertest::HeadlessRendererTest {
protected:
    void TearDown() override {
        RenderDevice::SetKeptPictureLimits(0, 0);
        HeadlessRendererTest::TearDown();
    }
};

using rendertest::SamePixels;

TEST_F(KeptPictureReuse, ANewKeptPictureInAFreedOnesPlaceIsDrawn) {
    // The left and right halves of one sheet, and the left half mirrored,
    // each drawn 1.3 times its size at one place; the store has room for
    // one such picture, so each one made frees the one before.
    const TexturePtr sheet = Sheet();
    struct Look {
        const char* name;
        Rect region;
        bool mirrored;
    };
    const Look looks[][2] = {
        {{"left", {0, 0, 20, 30}, false}, {"right", {20, 0, 20, 30}, false}},
        {{"left", {0, 0, 20, 30}, false}, {"left mirrored", {0, 0, 20, 30}, true}},
    };
    const float w = 20 * 2 * 1.3f, h = 30 * 2 * 1.3f, x = 301, y = 517;  // canvas units, 2 a pixel
    const Look* now = nullptr;
    Renderer::AddOverlay(0, [&] {
        const float left = now->mirrored ? x + w : x, right = now->mirrored ? x : x + w;
        const Vec2 corners[4] = {{left, y}, {right, y}, {right, y + h}, {left, y + h}};
        Graphics::DrawQuad(sheet.get(), now->region, corners, {1, 1, 1, 1});
    }, this);
    for (const auto& pair : looks) {
        SCOPED_TRACE(std::string(pair[0].name) + " and " + pair[1].name);
        // The renderer's own pixels of each.
        RenderDevice::SetSoftwareStretching(false);
        Image own[2];
        for (int i = 0; i < 2; ++i) {
            now = &pair[i];
            own[i] = Renderer::CaptureFrame(false);
        }
        ASSERT_FALSE(SamePixels(own[0], own[1]));
        RenderDevice::SetKeptPictureLimits(8, 27 * 40);
        RenderDevice::SetSoftwareStretching(true);
        // Each made in its third frame frees the other, whose address the
        // next one made may take (how soon is the allocator's business).
        int made = 0;
        for (int frame = 0; frame < 60; ++frame) {
            now = &pair[frame % 2];
            const int uploads = Renderer::UploadCount();
            const Image drawn = Renderer::CaptureFrame(false);
            made += Renderer::UploadCount() - uploads;
            EXPECT_TRUE(SamePixels(drawn, own[frame % 2])) << "frame " << frame << ": " << now->name;
        }
        EXPECT_GE(made, 15);
        RenderDevice::SetKeptPictureLimits(0, 0);
    }
}

}  // namespace
