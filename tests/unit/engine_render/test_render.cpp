#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/render/Graphics.h"
#include "engine/render/Png.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "tests/unit/engine_render/RenderFixtures.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr unsigned kBackground = 0x102030;
const Color kRed = Color::Red();
const Color kBlue = {0, 0, 1, 1};
const Color kGreen = {0, 1, 0, 1};

struct Px {
    int r, g, b;
};

Px At(const Image& img, int x, int y) {
    const std::uint8_t* p = img.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

Px ToPx(Color c) { return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)}; }

::testing::AssertionResult Near(Px got, Px want, int tolerance = 2) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want ("
                                         << want.r << "," << want.g << "," << want.b << ")";
}

Image Solid(int w, int h, Color c) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.Pixel(x, y);
            p[0] = std::uint8_t(c.r * 255);
            p[1] = std::uint8_t(c.g * 255);
            p[2] = std::uint8_t(c.b * 255);
            p[3] = std::uint8_t(c.a * 255);
        }
    return img;
}

/// 20 x 10 pixels, left half red, right half blue: shows mirrors and turns.
SpritePtr HalvesSprite(Vec2 pivot = {0.5f, 0.5f}) {
    Image img = Solid(20, 10, kRed);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x) {
            std::uint8_t* p = img.Pixel(x, y);
            p[0] = 0;
            p[2] = 255;
        }
    return Sprite::Make(Texture::FromImage(std::move(img), "halves"), 10, pivot);  // 2 x 1 units
}

SpritePtr SolidSprite(Color c, float worldW = 1, float worldH = 1) {
    return Sprite::Make(Texture::FromImage(Solid(int(worldW * 10), int(worldH * 10), c)), 10);
}

/// Headless renderer and a scene built by each test; the main camera is the
/// team's game camera (size 5 at z -10), so at 540 x 960 a world unit is 96 px
/// and world (0, 0) is pixel (270, 480).
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset(true);
        Log::SetQuiet(true);
        StartRenderer(540, 960);
    }
    void TearDown() override {
        Renderer::Shutdown();
        Engine::Reset(true);
    }

    void StartRenderer(int w, int h) {
        RendererDef def;
        def.headless = true;
        def.windowWidth = w;
        def.windowHeight = h;
        ASSERT_TRUE(Renderer::Init(def));
    }

    /// Loads a scene made by `build`, optionally with the main camera first.
    void Build(const std::function<void()>& build, bool withCamera = true) {
        SceneManager::Register("RenderTest", [=] {
            if (withCamera) {
                GameObject* cam = GameObject::Create("Main Camera");
                cam->tag = "MainCamera";
                cam->transform.localPosition = {0, 0, -10};
                auto* c = cam->AddComponent<Camera>();
                c->orthographicSize = 5;
                c->backgroundColor = Color::Hex(kBackground);
            }
            build();
        });
        SceneManager::LoadSceneNow("RenderTest");
    }

    static SpriteRenderer* AddSprite(const std::string& name, SpritePtr sprite, Vec3 pos, int order = 0) {
        GameObject* go = GameObject::Create(name);
        go->transform.localPosition = pos;
        auto* r = go->AddComponent<SpriteRenderer>();
        r->sprite = std::move(sprite);
        r->sortingOrder = order;
        return r;
    }

    /// Pixel of the view at a world point (default 540 x 960 output).
    static Px WorldPixel(const Image& frame, Vec2 world) {
        return At(frame, int(270 + world.x * 96), int(480 - world.y * 96));
    }
};

// --- Drawing order ---

TEST_F(RenderTest, SortingOrderBeatsDepth) {
    Build([] {
        AddSprite("near", SolidSprite(kBlue), {0, 0, -5}, 0);  // nearer, but a lower order
        AddSprite("far", SolidSprite(kRed), {0, 0, 5}, 1);
    });
    Image frame = Renderer::CaptureFrame();
    EXPECT_TRUE(Near(WorldPixel(frame, {0, 0}), ToPx(kRed)));

    auto list = SpriteRenderer::DrawList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->gameObject()->name, "near");
    EXPECT_EQ(list[1]->gameObject()->name, "far");
}

TEST_F(RenderTest, DepthThenCreationOrderWithinAnOrder) {
    struct Case {
        float zFirst, zSecond;
        Color top;
    };
    const Case cases[] = {
        {2, 1, kBlue},   // the second is nearer the camera
        {1, 2, kRed},    // the first is nearer
        {0, 0, kBlue},   // same depth: the later one draws over
        {-3, -3, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("z " + std::to_string(c.zFirst) + " / " + std::to_string(c.zSecond));
        Build([&] {
            AddSprite("first", SolidSprite(kRed), {0, 0, c.zFirst}, 3);
            AddSprite("second", SolidSprite(kBlue), {0, 0, c.zSecond}, 3);
        });
        EXPECT_TRUE(Near(WorldPixel(Renderer::CaptureFrame(), {0, 0}), ToPx(c.top)));
    }
}

TEST_F(RenderTest, OnlyActiveAndEnabledRenderersDraw) {
    SpriteRenderer* disabled = nullptr;
    GameObject* hidden = nullptr;
    Build([&] {
        disabled = AddSprite("disabled", SolidSprite(kRed), {-1, 0, 0});
        hidden = AddSprite("hidden", SolidSprite(kRed), {1, 0, 0})->gameObject();
        AddSprite("noSprite", nullptr, {0, 2, 0});
    });
    disabled->SetEnabled(false);
    hidden->SetActive(false);
    Image frame = Renderer::CaptureFrame();
    const Px bg = ToPx(Color::Hex(kBackground));
    EXPECT_TRUE(Near(WorldPixel(frame, {-1, 0}), bg));
    EXPECT_TRUE(Near(WorldPixel(frame, {1, 0}), bg));
    EXPECT_TRUE(SpriteRenderer::DrawList().empty());

    hidden->SetActive(true);
    EXPECT_TRUE(Near(WorldPixel(Renderer::CaptureFrame(), {1, 0}), ToPx(kRed)));
}

// --- Transform: mirror, flips, turns, scale, pivot ---

TEST_F(RenderTest, TransformPlacesTheSprite) {
    struct Case {
        const char* what;
        Vec3 euler;
        Vec3 scale;
        bool flipX;
        Vec2 pivot;
        Vec2 redAt, blueAt;  // world points
    };
    const Case cases[] = {
        {"plain", {0, 0, 0}, {1, 1, 1}, false, {0.5f, 0.5f}, {-0.5f, 0}, {0.5f, 0}},
        {"turned about y (mirror)", {0, 180, 0}, {1, 1, 1}, false, {0.5f, 0.5f}, {0.5f, 0}, {-0.5f, 0}},
        {"flipX", {0, 0, 0}, {1, 1, 1}, true, {0.5f, 0.5f}, {0.5f, 0}, {-0.5f, 0}},
        {"flipX and mirror cancel", {0, 180, 0}, {1, 1, 1}, true, {0.5f, 0.5f}, {-0.5f, 0}, {0.5f, 0}},
        {"rotated 90 about z", {0, 0, 90}, {1, 1, 1}, false, {0.5f, 0.5f}, {0, -0.5f}, {0, 0.5f}},
        {"scaled x2", {0, 0, 0}, {2, 1, 1}, false, {0.5f, 0.5f}, {-1.5f, 0}, {1.5f, 0}},
        {"pivot at the left edge", {0, 0, 0}, {1, 1, 1}, false, {0, 0.5f}, {0.5f, 0}, {1.5f, 0}},
        {"mirror about the pivot", {0, 180, 0}, {1, 1, 1}, false, {0, 0.5f}, {-0.5f, 0}, {-1.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build([&] {
            SpriteRenderer* r = AddSprite("halves", HalvesSprite(c.pivot), {0, 0, 0});
            r->flipX = c.flipX;
            r->transform()->localEulerAngles = c.euler;
            r->transform()->localScale = c.scale;
        });
        Image frame = Renderer::CaptureFrame();
        EXPECT_TRUE(Near(WorldPixel(frame, c.redAt), ToPx(kRed)));
        EXPECT_TRUE(Near(WorldPixel(frame, c.blueAt), ToPx(kBlue)));
    }
}

TEST_F(RenderTest, UpDownMirrorAndFlipY) {
    // 10 x 20 pixels: top half red, bottom half blue.
    Image img = Solid(10, 20, kRed);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 10; ++x) img.Pixel(x, y)[0] = 0, img.Pixel(x, y)[2] = 255;
    auto sprite = Sprite::Make(Texture::FromImage(std::move(img)), 10);
    struct Case {
        const char* what;
        Vec3 euler;
        bool flipY;
        bool swapped;
    };
    const Case cases[] = {
        {"plain", {0, 0, 0}, false, false},
        {"turned about x", {180, 0, 0}, false, true},
        {"flipY", {0, 0, 0}, true, true},
        {"both", {180, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build([&] {
            SpriteRenderer* r = AddSprite("upDown", sprite, {0, 0, 0});
            r->flipY = c.flipY;
            r->transform()->localEulerAngles = c.euler;
        });
        Image frame = Renderer::CaptureFrame();
        EXPECT_TRUE(Near(WorldPixel(frame, {0, 0.5f}), ToPx(c.swapped ? kBlue : kRed)));
        EXPECT_TRUE(Near(WorldPixel(frame, {0, -0.5f}), ToPx(c.swapped ? kRed : kBlue)));
    }
}

TEST_F(RenderTest, ParentMirrorAppliesToChildren) {
    Build([] {
        GameObject* parent = GameObject::Create("walker");
        parent->transform.localPosition = {1, 0, 0};
        parent->transform.localEulerAngles = {0, 180, 0};
        GameObject* child = GameObject::Create("body", &parent->transform);
        child->transform.localPosition = {0.5f, 0, 0};  // mirrored: to the parent's left
        child->AddComponent<SpriteRenderer>()->sprite = HalvesSprite();
    });
    Image frame = Renderer::CaptureFrame();
    // The child sits at world x 0.5, drawn mirrored: blue on the left.
    EXPECT_TRUE(Near(WorldPixel(frame, {0.0f, 0}), ToPx(kBlue)));
    EXPECT_TRUE(Near(WorldPixel(frame, {1.0f, 0}), ToPx(kRed)));
}

TEST_F(RenderTest, TintAndAlphaAreMultipliedIn) {
    Build([] {
        AddSprite("tinted", SolidSprite(Color::White()), {-1, 0, 0})->color = {1, 0.5f, 0, 1};
        AddSprite("halfAlpha", SolidSprite(Color::White()), {1, 0, 0})->color = {1, 1, 1, 0.5f};
        AddSprite("invisible", SolidSprite(Color::White()), {0, 2, 0})->color = {1, 1, 1, 0};
    });
    Image frame = Renderer::CaptureFrame();
    EXPECT_TRUE(Near(WorldPixel(frame, {-1, 0}), {255, 128, 0}));
    Px bg = ToPx(Color::Hex(kBackground));
    EXPECT_TRUE(Near(WorldPixel(frame, {1, 0}), {(255 + bg.r) / 2, (255 + bg.g) / 2, (255 + bg.b) / 2}, 3));
    EXPECT_TRUE(Near(WorldPixel(frame, {0, 2}), bg));
}

TEST_F(RenderTest, SpriteRegionAndWorldSize) {
    auto tex = Texture::FromImage(Solid(40, 20, kRed));
    auto whole = Sprite::Make(tex, 20);
    EXPECT_FLOAT_EQ(whole->WorldSize().x, 2);
    EXPECT_FLOAT_EQ(whole->WorldSize().y, 1);
    EXPECT_FLOAT_EQ(whole->PixelRect().width, 40);

    auto part = std::make_shared<Sprite>(*whole);
    part->region = {10, 0, 10, 20};
    EXPECT_FLOAT_EQ(part->WorldSize().x, 0.5f);
    EXPECT_FLOAT_EQ(part->PixelRect().x, 10);

    // Only the region is drawn: the right half of the halves picture.
    auto halves = std::make_shared<Sprite>(*HalvesSprite());
    halves->region = {10, 0, 10, 10};
    Build([&] { AddSprite("part", halves, {0, 0, 0}); });
    Image frame = Renderer::CaptureFrame();
    EXPECT_TRUE(Near(WorldPixel(frame, {-0.3f, 0}), ToPx(kBlue)));
    EXPECT_TRUE(Near(WorldPixel(frame, {0.3f, 0}), ToPx(kBlue)));
    EXPECT_TRUE(Near(WorldPixel(frame, {-0.8f, 0}), ToPx(Color::Hex(kBackground))));
}

TEST_F(RenderTest, NewPixelsAreUploadedAfterSetImage) {
    auto tex = Texture::FromImage(Solid(10, 10, kRed));
    Build([&] { AddSprite("changing", Sprite::Make(tex, 10), {0, 0, 0}); });
    EXPECT_TRUE(Near(WorldPixel(Renderer::CaptureFrame(), {0, 0}), ToPx(kRed)));

    unsigned before = tex->version();
    tex->SetImage(Solid(10, 10, kBlue));
    EXPECT_GT(tex->version(), before);
    EXPECT_TRUE(Near(WorldPixel(Renderer::CaptureFrame(), {0, 0}), ToPx(kBlue)));

    tex->SetImage(Solid(20, 10, kGreen));  // a new size: 2 units wide now
    Image frame = Renderer::CaptureFrame();
    EXPECT_TRUE(Near(WorldPixel(frame, {0.8f, 0}), ToPx(kGreen)));
}

TEST_F(RenderTest, TexturesMayOutliveOrPrecedeTheRenderer) {
    auto early = Texture::FromImage(Solid(10, 10, kRed));
    Build([&] { AddSprite("a", Sprite::Make(early, 10), {0, 0, 0}); });
    Renderer::CaptureFrame();
    // Restarting frees the uploaded copy; the texture is uploaded again.
    Renderer::Shutdown();
    EXPECT_EQ(early->native, nullptr);
    StartRenderer(540, 960);
    EXPECT_TRUE(Near(WorldPixel(Renderer::CaptureFrame(), {0, 0}), ToPx(kRed)));
    SceneManager::UnloadAll();
    early.reset();  // destroyed while the renderer runs
    Renderer::Shutdown();
    StartRenderer(540, 960);
}

// --- Frame ---

TEST_F(RenderTest, SameSceneGivesIdenticalPixels) {
    Build([] {
        for (int i = 0; i < 12; ++i) {
            SpriteRenderer* r = AddSprite("s" + std::to_string(i), HalvesSprite(), {-2.0f + i * 0.37f, -4.0f + i * 0.7f, float(i % 3)}, i % 4);
            r->transform()->localEulerAngles = {0, (i % 2) ? 180.0f : 0.0f, i * 17.0f};
            r->transform()->localScale = {0.5f + i * 0.1f, 0.7f + i * 0.05f, 1};
            r->color = {1, 1, 1, 0.4f + 0.05f * i};
        }
    });
    Image a = Renderer::CaptureFrame();
    Renderer::RenderFrame();
    Image b = Renderer::CaptureFrame();
    ASSERT_FALSE(a.Empty());
    EXPECT_EQ(a.rgba, b.rgba);

    // The screenshot is the same picture, through a PNG file.
    fs::path png = fs::temp_directory_path() / ("ts-render-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(Renderer::SaveScreenshot(png.string()));
    Image saved = LoadPng(png.string());
    fs::remove(png);
    EXPECT_EQ(saved.width, 540);
    EXPECT_EQ(saved.height, 960);
    EXPECT_EQ(saved.rgba, a.rgba);
}

TEST_F(RenderTest, BackgroundIsTheMainCameraColourOrDarkGreyWithout) {
    Build([] { AddSprite("unseen", SolidSprite(kRed), {0, 0, 0}); }, /*withCamera=*/false);
    Image frame = Renderer::CaptureFrame();
    EXPECT_TRUE(Near(At(frame, 270, 480), {0x20, 0x20, 0x20}));
    EXPECT_TRUE(Near(At(frame, 5, 5), {0x20, 0x20, 0x20}));

    Build([] {});
    EXPECT_TRUE(Near(At(Renderer::CaptureFrame(), 5, 5), ToPx(Color::Hex(kBackground))));
}

TEST_F(RenderTest, LetterboxKeepsTheViewNineBySixteen) {
    struct Case {
        int w, h;
        Rect view;
    };
    const Case cases[] = {
        {800, 960, {130, 0, 540, 960}},   // wide window: bars left and right
        {540, 1200, {0, 120, 540, 960}},  // tall window: bars above and below
        {1080, 1920, {0, 0, 1080, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Renderer::Shutdown();
        StartRenderer(c.w, c.h);
        Build([] { AddSprite("centre", SolidSprite(kRed), {0, 0, 0}); });

        Rect v = Renderer::ViewRect();
        EXPECT_FLOAT_EQ(v.x, c.view.x);
        EXPECT_FLOAT_EQ(v.y, c.view.y);
        EXPECT_FLOAT_EQ(v.width, c.view.width);
        EXPECT_FLOAT_EQ(v.height, c.view.height);
        EXPECT_FLOAT_EQ(Renderer::DisplayScale(), c.view.width / 1080.0f);
        EXPECT_FLOAT_EQ(Graphics::PixelsPerCanvasUnit(), c.view.width / 1080.0f);

        Image full = Renderer::CaptureFrame(false);
        ASSERT_EQ(full.width, c.w);
        ASSERT_EQ(full.height, c.h);
        const Px black{0, 0, 0}, bg = ToPx(Color::Hex(kBackground));
        int x0 = int(c.view.x), y0 = int(c.view.y), x1 = int(c.view.xMax()) - 1, y1 = int(c.view.yMax()) - 1;
        EXPECT_TRUE(Near(At(full, x0, y0), bg));
        EXPECT_TRUE(Near(At(full, x1, y1), bg));
        EXPECT_TRUE(Near(At(full, x0 + int(c.view.width) / 2, y0 + int(c.view.height) / 2), ToPx(kRed)));
        if (x0 > 0) {
            EXPECT_TRUE(Near(At(full, x0 - 1, y0 + 10), black));
            EXPECT_TRUE(Near(At(full, x1 + 1, y0 + 10), black));
        }
        if (y0 > 0) {
            EXPECT_TRUE(Near(At(full, x0 + 10, y0 - 1), black));
            EXPECT_TRUE(Near(At(full, x0 + 10, y1 + 1), black));
        }
        Image view = Renderer::CaptureFrame(true);
        EXPECT_EQ(view.width, int(c.view.width));
        EXPECT_EQ(view.height, int(c.view.height));
    }
}

// --- Frame cache ---

/// A frozen screen as the cache sees one: three full-view pictures blended
/// over each other (a street, a dim layer, a panel), a rotated and a flipped
/// sprite among them, a clipped overlay, and one sprite on top that moves.
struct FrozenScreen {
    TexturePtr street, dim, panel;
    float movingX = 100;
    SpriteRenderer* bottom = nullptr;
    SpriteRenderer* rotated = nullptr;
    int overlayOwner = 0;
    Color overlayTint = {1, 1, 0, 0.5f};
    Rect overlayClip = {100, 1500, 400, 200};

    FrozenScreen() {
        Image img = Solid(56, 100, kBlue);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 56; ++x) img.Pixel(x, y)[1] = std::uint8_t(x * 4 + y);
        street = Texture::FromImage(std::move(img), "street");
        dim = Texture::FromImage(Solid(10, 10, {0, 0, 0, 0.45f}), "dim");
        panel = Texture::FromImage(Solid(40, 60, {0.9f, 0.3f, 0.1f, 0.7f}), "panel");
    }
};

using rendertest::SamePixels;

// The frame cache serves renderers whose output does not keep its pixels;
// on the software one, partial redraw would leave it nothing to do.
class FrameCacheTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Graphics::SetPartialRedrawEnabled(false);
    }
    void TearDown() override {
        Graphics::SetPartialRedrawEnabled(true);
        Graphics::SetFrameCacheEnabled(true);
        Renderer::RemoveOverlay(&screen.overlayOwner);
        RenderTest::TearDown();
    }

    void BuildFrozen() {
        FrozenScreen& f = screen;
        Build([&f] {
            f.bottom = AddSprite("street", Sprite::Make(f.street, 10), {0, 0, 0}, 0);  // 5.6 x 10 units
            AddSprite("dim", Sprite::Make(f.dim, 1), {0, 0, 0}, 1);                  // 10 x 10 units
            f.rotated = AddSprite("tilted", HalvesSprite(), {-1, 2, 0}, 2);
            f.rotated->transform()->localEulerAngles = {0, 0, 30};
            SpriteRenderer* flipped = AddSprite("flipped", HalvesSprite(), {1, 2, 0}, 2);
            flipped->transform()->localEulerAngles = {0, 180, 0};
            AddSprite("panel", Sprite::Make(f.panel, 8), {0, 0, 0}, 3);  // 5 x 7.5 units
        });
        // The overlay's last square is the one thing that moves.
        Renderer::AddOverlay(0, [&f] {
            Graphics::SetClip(f.overlayClip);
            Graphics::FillRect({0, 1400, 1080, 400}, f.overlayTint);
            Graphics::SetClip({});
            Graphics::FillRect({f.movingX, 300, 120, 120}, {0, 1, 0, 0.8f});
        }, &f.overlayOwner);
    }

    /// Frames with the moving square stepping along, drawn as the app draws them.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            screen.movingX += 13;
            Renderer::RenderFrame();
        }
    }

    /// The frame drawn now, through the cache, and the same drawn without it.
    std::pair<Image, Image> CachedAndPlain() {
        Image cached = Renderer::CaptureFrame(false);
        Graphics::SetFrameCacheEnabled(false);
        Image plain = Renderer::CaptureFrame(false);
        Graphics::SetFrameCacheEnabled(true);
        return {std::move(cached), std::move(plain)};
    }

    FrozenScreen screen;
};

TEST_F(FrameCacheTest, FrameThroughTheCacheEqualsOneDrawnWithout) {
    for (Vec2 size : {Vec2{540, 960}, Vec2{700, 960}}) {  // the second with bars
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        Renderer::Shutdown();
        StartRenderer(int(size.x), int(size.y));
        BuildFrozen();
        const int uses = Graphics::GetFrameCacheStats().uses;
        Frames(4);
        EXPECT_GT(Graphics::GetFrameCacheStats().commands, 0) << "the frozen part should be cached";
        EXPECT_GT(Graphics::GetFrameCacheStats().uses, uses);
        for (int step = 0; step < 3; ++step) {
            auto [cached, plain] = CachedAndPlain();
            ASSERT_FALSE(cached.Empty());
            EXPECT_TRUE(SamePixels(cached, plain)) << "step " << step;
            Frames(2);
        }
        Renderer::RemoveOverlay(&screen.overlayOwner);
    }
}

TEST_F(FrameCacheTest, GrowsWhenMoreOfTheFrameSettles) {
    BuildFrozen();
    // The panel and what lies above it move for a while, then stop.
    SpriteRenderer* panel = nullptr;
    for (SpriteRenderer* r : SpriteRenderer::DrawList())
        if (r->gameObject()->name == "panel") panel = r;
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 4; ++i) {
        panel->transform()->localPosition.x += 0.01f;
        Frames(1);
    }
    const int early = Graphics::GetFrameCacheStats().commands;
    Frames(4);
    EXPECT_GT(Graphics::GetFrameCacheStats().commands, early);
    auto [cached, plain] = CachedAndPlain();
    EXPECT_TRUE(SamePixels(cached, plain));
}

TEST_F(FrameCacheTest, ChangeUnderTheCacheIsDrawn) {
    struct Case {
        const char* what;
        std::function<void(FrozenScreen&)> change;
    };
    const Case cases[] = {
        {"tint of the bottom picture", [](FrozenScreen& f) { f.bottom->color = {1, 0.5f, 1, 1}; }},
        {"bottom picture moved", [](FrozenScreen& f) { f.bottom->transform()->localPosition.x += 0.05f; }},
        {"new pixels in a covered picture", [](FrozenScreen& f) { f.panel->SetImage(Solid(40, 60, {0.1f, 0.9f, 0.2f, 0.6f})); }},
        {"rotated sprite turned", [](FrozenScreen& f) { f.rotated->transform()->localEulerAngles = {0, 0, 31}; }},
        {"covered sprite hidden", [](FrozenScreen& f) { f.rotated->gameObject()->SetActive(false); }},
        {"overlay colour", [](FrozenScreen& f) { f.overlayTint = {1, 0, 1, 0.5f}; }},
        {"overlay clip", [](FrozenScreen& f) { f.overlayClip.x += 40; }},
        // The old picture is freed first, so the new one's renderer copy may
        // take its place in memory.
        {"covered picture replaced", [](FrozenScreen& f) {
             SpriteRenderer* panel = nullptr;
             for (SpriteRenderer* r : SpriteRenderer::DrawList())
                 if (r->gameObject()->name == "panel") panel = r;
             ASSERT_NE(panel, nullptr);
             panel->sprite.reset();
             f.panel.reset();
             f.panel = Texture::FromImage(Solid(40, 60, {0.2f, 0.2f, 0.9f, 0.7f}), "panel");
             panel->sprite = Sprite::Make(f.panel, 8);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen = FrozenScreen();
        BuildFrozen();
        Frames(4);
        ASSERT_GT(Graphics::GetFrameCacheStats().commands, 0);
        const Image before = Renderer::CaptureFrame(false);
        c.change(screen);
        // The very next frame shows the change, and so does every one after it.
        for (int frame = 0; frame < 4; ++frame) {
            auto [cached, plain] = CachedAndPlain();
            EXPECT_FALSE(SamePixels(cached, before)) << "frame " << frame;
            EXPECT_TRUE(SamePixels(cached, plain)) << "frame " << frame;
            Renderer::RenderFrame();
        }
        Renderer::RemoveOverlay(&screen.overlayOwner);
    }
}

// A renderer without render targets draws every frame whole, as it would
// with no cache at all.
TEST_F(FrameCacheTest, RendererWithoutRenderTargetsDrawsEveryFrameWhole) {
    RenderDevice::SetFrameCacheTarget(false, SDL_PIXELFORMAT_RGB888);
    BuildFrozen();
    const int bakes = Graphics::GetFrameCacheStats().bakes;
    Frames(6);
    EXPECT_EQ(Graphics::GetFrameCacheStats().bakes, bakes) << "no picture of the frame was made";
    EXPECT_EQ(Graphics::GetFrameCacheStats().commands, 0);
    auto [cached, plain] = CachedAndPlain();
    EXPECT_TRUE(SamePixels(cached, plain));
}

TEST_F(FrameCacheTest, PictureChangedOrFreedMidFrameKeepsEarlierDraws) {
    // A picture drawn, then given new pixels, then drawn again in the same
    // frame; and one drawn and freed before the frame ends.
    auto changing = Texture::FromImage(Solid(10, 10, kRed));
    Build([] {});
    int owner = 0;
    Renderer::AddOverlay(0, [&] {
        const Vec2 left[4] = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};
        const Vec2 right[4] = {{600, 100}, {800, 100}, {800, 300}, {600, 300}};
        Graphics::DrawQuad(changing.get(), {}, left, Color::White());
        changing->SetImage(Solid(10, 10, kBlue));
        Graphics::DrawQuad(changing.get(), {}, right, Color::White());
        changing->SetImage(Solid(10, 10, kRed));
        auto brief = Texture::FromImage(Solid(10, 10, kGreen));
        const Vec2 below[4] = {{100, 600}, {300, 600}, {300, 800}, {100, 800}};
        Graphics::DrawQuad(brief.get(), {}, below, Color::White());
    }, &owner);
    for (int i = 0; i < 3; ++i) {
        Image frame = Renderer::CaptureFrame();
        EXPECT_TRUE(Near(At(frame, 100, 100), ToPx(kRed)));
        EXPECT_TRUE(Near(At(frame, 350, 100), ToPx(kBlue)));
        EXPECT_TRUE(Near(At(frame, 100, 350), ToPx(kGreen)));
    }
    Renderer::RemoveOverlay(&owner);
}

// --- Pictures kept at their drawn size ---

/// A smooth picture (a gradient in every channel), translucent towards its
/// left edge unless opaque: scaling and blending it shows every rounding.
Image SmoothImage(int shade, bool opaque = false) {
    Image art(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = art.Pixel(x, y);
            p[0] = std::uint8_t(x * 6 + shade);
            p[1] = std::uint8_t(y * 8);
            p[2] = std::uint8_t((x * y + shade) % 255);
            p[3] = opaque ? 255 : std::uint8_t(std::min(255, 60 + x * 5));
        }
    return art;
}

TexturePtr SmoothPicture(int shade) { return Texture::FromImage(SmoothImage(shade), "smooth"); }

TEST_F(RenderTest, PictureKeptAtItsDrawnSizeGivesTheRenderersOwnPixels) {
    // Smooth pictures drawn a little smaller and larger, upright and
    // mirrored, one past the view's left edge, one whose size changes every
    // frame. Past the output's edge the renderer stretches the whole picture
    // and copies it cut, so that one is kept too; with bars it is cut by the
    // view's clip inside the output, which the renderer stretches from its
    // visible part, and it is left to the renderer.
    for (const auto& [width, keptSizes] : {std::pair{540, 5}, std::pair{700, 4}}) {
        SCOPED_TRACE("output " + std::to_string(width) + "x960");
        Renderer::Shutdown();
        StartRenderer(width, 960);
        auto tex = SmoothPicture(0);
        std::vector<SpriteRenderer*> all;
        SpriteRenderer* growing = nullptr;
        Build([&] {
            const float scales[] = {0.97f, 1.3f, 0.61f};
            for (int i = 0; i < 3; ++i) {
                SpriteRenderer* r = AddSprite("kept" + std::to_string(i), Sprite::Make(tex, 96), {-1.5f + i * 1.6f, 1, 0});
                r->transform()->localScale = {scales[i], scales[i], 1};
                r->color = {1, 0.8f, 0.9f, 0.85f};
                all.push_back(r);
            }
            SpriteRenderer* mirrored = AddSprite("mirrored", Sprite::Make(tex, 96), {0.3f, -1, 0});
            mirrored->transform()->localEulerAngles = {0, 180, 0};
            mirrored->transform()->localScale = {0.83f, 0.83f, 1};
            SpriteRenderer* cut = AddSprite("cut", Sprite::Make(tex, 96), {-2.8f, -2.5f, 0});  // past the view's left edge
            cut->transform()->localScale = {1.21f, 1.21f, 1};
            growing = AddSprite("growing", Sprite::Make(tex, 96), {1.5f, -3, 0});
        });
        float size = 0.5f;
        auto frame = [&] {
            size += 0.03f;
            growing->transform()->localScale = {size, size, 1};
            return Renderer::CaptureFrame();
        };
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            frame();
            const int uploads = Renderer::UploadCount();
            Image kept = frame();
            // The steady sizes are kept from their second frame (each an upload),
            // the others not; switching it off and on forgets them.
            EXPECT_EQ(Renderer::UploadCount() - uploads, keptSizes);
            RenderDevice::SetSoftwareStretching(false);
            EXPECT_TRUE(SamePixels(kept, Renderer::CaptureFrame()));
            RenderDevice::SetSoftwareStretching(true);
            all[std::size_t(step)]->color.a -= 0.1f;  // a new tint keeps the picture
        }
    }
}

TEST_F(RenderTest, BallsPassingTheSameSizesAreStretchedOnceEach) {
    // Three balls one after another, each shrinking through the same sizes:
    // the first is only seen, the second stretches each size once, the
    // third copies them; every frame has the renderer's own pixels.
    auto tex = SmoothPicture(0);
    SpriteRenderer* ball = nullptr;
    Build([&] { ball = AddSprite("ball", Sprite::Make(tex, 96), {0.4f, 1, 0}); });
    const float sizes[] = {1.9f, 1.71f, 1.5f, 1.33f, 1.12f, 0.97f, 0.83f, 0.7f};
    auto flight = [&] {
        std::vector<Image> frames;
        for (float s : sizes) {
            ball->transform()->localScale = {s, s, 1};
            frames.push_back(Renderer::CaptureFrame());
        }
        return frames;
    };
    RenderDevice::SetSoftwareStretching(false);
    const std::vector<Image> own = flight();
    RenderDevice::SetSoftwareStretching(true);
    const int perFlight = int(std::size(sizes));
    const int madeEach[] = {0, perFlight, 0};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("ball " + std::to_string(k));
        const int uploads = Renderer::UploadCount();
        const std::vector<Image> frames = flight();
        EXPECT_EQ(Renderer::UploadCount() - uploads, madeEach[k]);
        EXPECT_EQ(RenderDevice::GetKeptPictures().made, k == 0 ? 0 : perFlight);
        for (int i = 0; i < perFlight; ++i) EXPECT_TRUE(SamePixels(frames[std::size_t(i)], own[std::size_t(i)]));
    }
}

TEST_F(RenderTest, KeptPicturesStayWithinTheirLimitsAndAreNeverStale) {
    // A store of 6 entries with room for two pictures: a ball going through
    // its first 4 sizes three times (the pixels make room), then through all
    // 8 (the entries make room). The entries used longest ago go, and the
    // pixels stay the renderer's own. A freed picture leaves nothing behind,
    // and a new one at the same sizes shows its own pixels.
    const float sizes[] = {1.9f, 1.71f, 1.5f, 1.33f, 1.12f, 0.97f, 0.83f, 0.7f};
    auto tex = SmoothPicture(0);
    auto other = SmoothPicture(90);
    SpriteRenderer* ball = nullptr;
    Build([&] { ball = AddSprite("ball", Sprite::Make(tex, 96), {0.4f, 1, 0}); });
    struct Flights {
        int times, sizes;
    };
    const Flights run[] = {{3, 4}, {3, 8}};
    auto fly = [&](const Flights& f, const std::function<void(const Image&, int)>& check) {
        for (int k = 0, frame = 0; k < f.times; ++k)
            for (int i = 0; i < f.sizes; ++i, ++frame) {
                ball->transform()->localScale = {sizes[i], sizes[i], 1};
                check(Renderer::CaptureFrame(), frame);
            }
    };
    // The renderer's own pixels, of this picture and of the other.
    std::vector<std::vector<Image>> own(3);
    RenderDevice::SetSoftwareStretching(false);
    for (int r = 0; r < 2; ++r) fly(run[r], [&](const Image& img, int) { own[std::size_t(r)].push_back(img); });
    ball->sprite = Sprite::Make(other, 96);
    fly(run[1], [&](const Image& img, int) { own[2].push_back(img); });
    ball->sprite = Sprite::Make(tex, 96);

    // The largest size drawn is about 76 x 57 pixels.
    const long long room = 2 * 80 * 60;
    RenderDevice::SetKeptPictureLimits(6, room);
    RenderDevice::SetSoftwareStretching(true);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE("run " + std::to_string(r));
        int mostMade = 0;
        fly(run[r], [&](const Image& img, int frame) {
            const RenderDevice::KeptPictures kept = RenderDevice::GetKeptPictures();
            EXPECT_LE(kept.entries, 6);
            EXPECT_LE(kept.pixels, room);
            mostMade = std::max(mostMade, kept.made);
            EXPECT_TRUE(SamePixels(img, own[std::size_t(r)][std::size_t(frame)])) << "frame " << frame;
        });
        EXPECT_GT(mostMade, 0);
    }

    // Freed: its entries go with it. The other picture at the same sizes.
    ball->sprite = nullptr;
    tex.reset();
    EXPECT_EQ(RenderDevice::GetKeptPictures().entries, 0);
    EXPECT_EQ(RenderDevice::GetKeptPictures().pixels, 0);
    ball->sprite = Sprite::Make(other, 96);
    fly(run[1], [&](const Image& img, int frame) { EXPECT_TRUE(SamePixels(img, own[2][std::size_t(frame)])) << frame; });
    RenderDevice::SetKeptPictureLimits(0, 0);
}

// --- Redrawing only what changed ---

/// An opaque street at its own size over the whole 540 x 960 view, a
/// gradient in every channel so that any pixel left stale shows.
TexturePtr StreetPicture() {
    Image img(540, 960);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x) {
            std::uint8_t* p = img.Pixel(x, y);
            p[0] = std::uint8_t(x / 3 + y % 7 * 9);
            p[1] = std::uint8_t(y / 4);
            p[2] = std::uint8_t((x + 2 * y) % 251);
            p[3] = 255;
        }
    return Texture::FromImage(std::move(img), "street");
}

/// What a scene of the partial-redraw table keeps between its frames.
struct Scenery {
    std::vector<SpriteRenderer*> sprites;
    TexturePtr changing;
    float x = 150;           // the overlay's moving part, canvas units
    float shownX = -1;       // the x whose colour `changing` holds
    std::function<void(Scenery&)> overlay;  // drawn over the sprites, when set
};

class PartialRedrawTest : public RenderTest {
protected:
    void TearDown() override {
        Graphics::SetPartialRedrawEnabled(true);
        Renderer::RemoveOverlay(&scenery);
        RenderTest::TearDown();
    }

    static SpriteRenderer* AddSmooth(const std::string& name, int shade, Vec3 pos, int order, Vec2 scale = {1, 1}) {
        SpriteRenderer* r = AddSprite(name, Sprite::Make(SmoothPicture(shade), 96), pos, order);
        r->transform()->localScale = {scale.x, scale.y, 1};
        return r;
    }

    /// The frame drawn now with partial redraw on, and the same drawn whole;
    /// `partial` tells whether the first was drawn in part.
    static std::pair<Image, Image> PartialAndWhole(bool& partial) {
        const int before = Graphics::GetPartialRedrawStats().partialFrames;
        Image drawn = Renderer::CaptureFrame(false);
        partial = Graphics::GetPartialRedrawStats().partialFrames > before;
        Graphics::SetPartialRedrawEnabled(false);
        Image whole = Renderer::CaptureFrame(false);
        Graphics::SetPartialRedrawEnabled(true);
        return {std::move(drawn), std::move(whole)};
    }

    /// Whether the next frame is drawn whole, and with the right pixels.
    static void ExpectNextFrameWhole(const Image& want) {
        const Graphics::PartialRedrawStats before = Graphics::GetPartialRedrawStats();
        EXPECT_TRUE(SamePixels(Renderer::CaptureFrame(false), want));
        const Graphics::PartialRedrawStats after = Graphics::GetPartialRedrawStats();
        EXPECT_EQ(after.partialFrames, before.partialFrames);
        EXPECT_EQ(after.wholeFrames, before.wholeFrames + 1);
        EXPECT_EQ(after.lastPixels, (long long)Renderer::OutputWidth() * Renderer::OutputHeight());
    }

    Scenery scenery;
};

TEST_F(PartialRedrawTest, EveryFrameDrawnInPartEqualsTheWholeFrame) {
    const TexturePtr street = StreetPicture();
    struct Case {
        const char* what;
        int width;     // of the output, 960 high
        bool street;   // the opaque street under everything
        bool partial;  // its frames are drawn in part
        std::function<void(Scenery&)> build;
        std::function<void(Scenery&, int)> step;  // before each frame
    };
    auto moveX = [](float by) {
        return [by](Scenery& s, int) { s.sprites[0]->transform()->localPosition.x += by; };
    };
    const Case cases[] = {
        {"a sprite moving over the street", 540, true, true,
         [](Scenery& s) { s.sprites = {AddSmooth("mover", 0, {-1.5f, 1, 0}, 1, {2.3f, 2.3f})}; }, moveX(0.37f)},
        {"one sprite appearing as another goes", 540, true, true,
         [](Scenery& s) { s.sprites = {AddSmooth("a", 0, {0, 1, 0}, 1, {2, 2}), AddSmooth("b", 90, {0.3f, 1.2f, 0}, 2, {2, 2})}; },
         [](Scenery& s, int frame) {
             s.sprites[0]->gameObject()->SetActive(frame % 2 == 1);
             s.sprites[1]->gameObject()->SetActive(frame % 2 == 0);
         }},
        {"two overlapping sprites swapping their order", 540, true, true,
         [](Scenery& s) {
             s.sprites = {AddSmooth("a", 0, {0, 1, 0}, 1, {2, 2}), AddSmooth("b", 90, {0.3f, 1.2f, 0}, 2, {2, 2})};
             s.sprites[1]->color = {0.6f, 1, 0.8f, 0.8f};
         },
         [](Scenery& s, int) { std::swap(s.sprites[0]->sortingOrder, s.sprites[1]->sortingOrder); }},
        // A scaled copy cut by a clip is sampled differently from a whole
        // one: sprites crossing the view's edge into a bar and a picture in
        // a clipped overlay region, small sprites moving inside them; a
        // turned sprite beside them.
        {"small sprites moving inside scaled ones cut by a clip", 700, true, true,
         [](Scenery& s) {
             AddSmooth("edge", 0, {-2.6f, 2.5f, 0}, 1, {3, 3});
             AddSmooth("turned", 40, {1, 2, 0}, 1, {3, 3})->transform()->localEulerAngles = {0, 0, 30};
             s.sprites = {AddSmooth("m1", 120, {-2.4f, 3.2f, 0}, 2, {0.6f, 0.6f}),
                          AddSmooth("m2", 160, {0.2f, -1.8f, 0}, 2, {0.6f, 0.6f}),
                          AddSmooth("m3", 200, {0.5f, 2.7f, 0}, 2, {0.6f, 0.6f})};
             s.changing = SmoothPicture(80);
             s.overlay = [](Scenery& o) {
                 Graphics::SetClip({300, 1200, 400, 300});
                 const Vec2 at[4] = {{250, 1150}, {650, 1150}, {650, 1450}, {250, 1450}};
                 Graphics::DrawQuad(o.changing.get(), {}, at, Color::White());
                 Graphics::SetClip({});
             };
         },
         [](Scenery& s, int) {
             s.sprites[0]->transform()->localPosition.y -= 0.12f;
             s.sprites[1]->transform()->localPosition.x += 0.09f;
             s.sprites[2]->transform()->localPosition.y -= 0.12f;
         }},
        // Growing the rectangle round the moving square to hold the cut
        // picture it is drawn over makes it touch another cut picture, drawn
        // before that one: the rectangle grows again to hold that one too.
        {"a rectangle grown to hold one cut picture touching another", 540, true, true,
         [](Scenery& s) {
             s.changing = SmoothPicture(60);
             s.overlay = [](Scenery& o) {
                 Graphics::SetClip({300, 1200, 500, 300});
                 const Vec2 second[4] = {{500, 1250}, {850, 1250}, {850, 1450}, {500, 1450}};
                 const Vec2 first[4] = {{250, 1150}, {550, 1150}, {550, 1450}, {250, 1450}};
                 Graphics::DrawQuad(o.changing.get(), {}, second, Color::White());
                 Graphics::DrawQuad(o.changing.get(), {}, first, {1, 1, 1, 0.5f});
                 Graphics::FillRect({160 + o.x, 1300, 40, 40}, {0.1f, 0.9f, 0.3f, 0.7f});  // x from 310, inside the first only
                 Graphics::SetClip({});
             };
         },
         [](Scenery& s, int) { s.x += 6; }},
        // The overlay's clip cuts a fill past it; a sprite under it crosses
        // the clip's edge, so the rectangles redrawn reach past the clip.
        {"a moving fill in a clipped overlay over a sprite crossing the clip", 540, true, true,
         [](Scenery& s) {
             s.sprites = {AddSmooth("under", 0, {-2.2f, 1, 0}, 1, {1.5f, 1.5f})};
             s.overlay = [](Scenery& o) {
                 Graphics::SetClip({200, 600, 500, 400});
                 Graphics::FillRect({100, 500, 800, 600}, {0.9f, 0.2f, 0.6f, 0.5f});
                 Graphics::FillRect({o.x, 700, 150, 150}, {0.1f, 0.9f, 0.3f, 0.7f});
                 Graphics::SetClip({});
             };
         },
         [](Scenery& s, int) {
             s.sprites[0]->transform()->localPosition.x += 0.13f;
             s.x += 37;
         }},
        {"bars either side: the frame starts with a clear", 700, true, true,
         [](Scenery& s) { s.sprites = {AddSmooth("mover", 0, {-1.5f, 1, 0}, 1, {2.3f, 2.3f})}; }, moveX(0.37f)},
        {"no street: the frame starts with the view's fill", 540, false, true,
         [](Scenery& s) { s.sprites = {AddSmooth("mover", 0, {-1.5f, 1, 0}, 1, {2.3f, 2.3f})}; }, moveX(0.37f)},
        // Its pixels come from a picture given new ones in the frame, after
        // other draws that do not use it.
        {"a picture given new pixels in the frame before its draw", 540, true, true,
         [](Scenery& s) {
             s.changing = Texture::FromImage(Solid(10, 10, kRed));
             s.overlay = [](Scenery& o) {
                 Graphics::FillRect({100, 100, 300, 300}, {0.1f, 0.9f, 0.3f, 0.7f});
                 if (o.shownX != o.x) {
                     o.changing->SetImage(Solid(10, 10, {o.x / 400, 0.5f, 1 - o.x / 400, 0.9f}));
                     o.shownX = o.x;
                 }
                 const Vec2 at[4] = {{500, 900}, {700, 900}, {700, 1100}, {500, 1100}};
                 Graphics::DrawQuad(o.changing.get(), {}, at, Color::White());
             };
         },
         [](Scenery& s, int) { s.x += 37; }},
        // The frames below are drawn whole.
        {"a picture drawn, given new pixels and drawn again in the frame", 540, true, false,
         [](Scenery& s) {
             s.changing = Texture::FromImage(Solid(10, 10, kRed));
             s.overlay = [](Scenery& o) {
                 const Vec2 left[4] = {{o.x, 900}, {o.x + 200, 900}, {o.x + 200, 1100}, {o.x, 1100}};
                 const Vec2 right[4] = {{700, 900}, {900, 900}, {900, 1100}, {700, 1100}};
                 o.changing->SetImage(Solid(10, 10, kRed));
                 Graphics::DrawQuad(o.changing.get(), {}, left, Color::White());
                 o.changing->SetImage(Solid(10, 10, kBlue));
                 Graphics::DrawQuad(o.changing.get(), {}, right, Color::White());
             };
         },
         [](Scenery& s, int) { s.x += 37; }},
        // The first draw, a flipped copy, is not known to set every pixel.
        {"a street upside down", 540, false, false,
         [street](Scenery& s) {
             AddSprite("street", Sprite::Make(street, 96), {0, 0, 0}, 0)->transform()->localEulerAngles = {180, 0, 0};
             s.sprites = {AddSmooth("mover", 0, {-1.5f, 1, 0}, 1, {2.3f, 2.3f})};
         },
         moveX(0.37f)},
        {"a picture over most of the view moving", 540, true, false,
         [](Scenery& s) { s.sprites = {AddSmooth("big", 0, {0, 0, 0}, 1, {14, 25})}; },
         [](Scenery& s, int) { s.sprites[0]->transform()->localPosition.y += 0.05f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Renderer::RemoveOverlay(&scenery);
        Renderer::Shutdown();
        StartRenderer(c.width, 960);
        scenery = Scenery();
        Build([&] {
            if (c.street) AddSprite("street", Sprite::Make(street, 96), {0, 0, 0}, 0);
            c.build(scenery);
        });
        if (scenery.overlay) Renderer::AddOverlay(0, [this] { scenery.overlay(scenery); }, &scenery);
        Image last = Renderer::CaptureFrame(false);  // the first: nothing kept to draw over
        int partialFrames = 0;
        constexpr int kFrames = 6;
        for (int frame = 0; frame < kFrames; ++frame) {
            c.step(scenery, frame);
            bool partial = false;
            auto [drawn, whole] = PartialAndWhole(partial);
            ASSERT_FALSE(drawn.Empty());
            EXPECT_TRUE(SamePixels(drawn, whole)) << "frame " << frame;
            EXPECT_FALSE(SamePixels(whole, last)) << "frame " << frame << " changed nothing";
            partialFrames += partial;
            last = std::move(whole);
        }
        EXPECT_EQ(partialFrames, c.partial ? kFrames : 0);
        if (!c.partial) continue;

        // Nothing changed: nothing is redrawn.
        EXPECT_TRUE(SamePixels(Renderer::CaptureFrame(false), last));
        EXPECT_EQ(Graphics::GetPartialRedrawStats().lastPixels, 0);
        // The output's pixels unknown: drawn over outside a frame, or
        // scribbled on and the cache forgotten.
        Graphics::FillRect({0, 0, 1080, 1920}, kRed);
        ExpectNextFrameWhole(last);
        SDL_SetRenderDrawColor(RenderDevice::Get(), 255, 0, 0, 255);
        SDL_RenderClear(RenderDevice::Get());
        RenderDevice::InvalidateFrameCache();
        ExpectNextFrameWhole(last);
        Renderer::RemoveOverlay(&scenery);
    }
}

/// The output's pixels as they are, without drawing a frame.
Image ReadOutput() {
    Image img(RenderDevice::OutputWidth(), RenderDevice::OutputHeight());
    EXPECT_EQ(SDL_RenderReadPixels(RenderDevice::Get(), nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4), 0);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

// A frame whose first draw lets the last frame's pixels show through (here a
// translucent layer over the whole output) depends on every one of them, so
// it is drawn whole.
TEST_F(PartialRedrawTest, FrameNotStartingOpaqueIsDrawnWhole) {
    std::vector<Image> runs[2];
    for (bool enabled : {true, false}) {
        Renderer::Shutdown();
        StartRenderer(540, 960);
        Graphics::SetPartialRedrawEnabled(enabled);
        const int partial = Graphics::GetPartialRedrawStats().partialFrames;
        for (int frame = 0; frame < 4; ++frame) {
            RenderDevice::BeginFrame();
            Graphics::FillRect({0, 0, 1080, 1920}, {0.2f, 0.6f, 0.9f, 0.3f});
            Graphics::FillRect({100.0f + 37 * frame, 300, 120, 120}, kGreen);
            RenderDevice::EndFrame();
            runs[enabled].push_back(ReadOutput());
        }
        EXPECT_EQ(Graphics::GetPartialRedrawStats().partialFrames, partial);
    }
    Graphics::SetPartialRedrawEnabled(true);
    for (std::size_t frame = 0; frame < runs[0].size(); ++frame)
        EXPECT_TRUE(SamePixels(runs[1][frame], runs[0][frame])) << "frame " << frame;
}

// A picture kept at its drawn size, freed in a frame after a draw of it
// that moved: the draw runs first, with the kept pixels, and the next frame
// draws the picture that took its place.
TEST_F(PartialRedrawTest, PictureFreedAfterItsDrawInTheFrameIsDrawn) {
    Build([] {});
    TexturePtr picture = Texture::FromImage(Solid(10, 10, kRed));
    bool replace = false;
    float x = 100;
    Renderer::AddOverlay(0, [&] {
        const Vec2 at[4] = {{x, 100}, {x + 200, 100}, {x + 200, 300}, {x, 300}};  // scaled to 100 x 100 pixels
        Graphics::DrawQuad(picture.get(), {}, at, Color::White());
        if (replace) picture = Texture::FromImage(Solid(10, 10, kBlue));
        replace = false;
    }, &scenery);
    auto frame = [&x] {
        x += 20;
        return Renderer::CaptureFrame(false);
    };
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(RenderDevice::GetKeptPictures().made, 1) << "kept from its second frame";
    replace = true;
    for (Color want : {kRed, kBlue}) {
        const Image img = frame();
        EXPECT_TRUE(Near(At(img, int(x / 2) + 5, 100), ToPx(want)));
    }
}

// --- Opaque pictures in the output's format ---

TEST_F(RenderTest, OpaquePictureInTheOutputsFormatDrawsTheSamePixels) {
    // An opaque picture drawn plain, a little scaled, faded, turned and
    // mirrored, and a translucent one, over a blended backdrop: the opaque
    // one is uploaded in the output's own format, and every draw gives the
    // pixels of the same picture uploaded as RGBA.
    Image art = SmoothImage(0, /*opaque=*/true);
    auto opaque = Texture::FromImage(art, "opaque");
    for (std::size_t i = 3; i < art.rgba.size(); i += 4) art.rgba[i] = std::uint8_t(40 + i % 200);
    auto translucent = Texture::FromImage(std::move(art), "translucent");
    Build([&] {
        AddSprite("backdrop", SolidSprite({0.2f, 0.6f, 0.4f, 0.7f}, 5.625f, 10), {0, 0, 0});
        AddSprite("plain", Sprite::Make(opaque, 40), {-1.5f, 3, 0}, 1);
        SpriteRenderer* scaled = AddSprite("scaled", Sprite::Make(opaque, 40), {1.2f, 3, 0}, 1);
        scaled->transform()->localScale = {1.37f, 1.37f, 1};
        SpriteRenderer* faded = AddSprite("faded", Sprite::Make(opaque, 40), {-1.5f, 1, 0}, 1);
        faded->color = {1, 1, 1, 0.55f};
        faded->transform()->localScale = {1.21f, 1.21f, 1};
        SpriteRenderer* tinted = AddSprite("tinted", Sprite::Make(opaque, 40), {-1.5f, -3, 0}, 1);
        tinted->color = {1, 0.9f, 0.8f, 0.6f};
        SpriteRenderer* turned = AddSprite("turned", Sprite::Make(opaque, 40), {1.2f, 1, 0}, 1);
        turned->transform()->localEulerAngles = {0, 0, 25};
        SpriteRenderer* turnedFaded = AddSprite("turned faded", Sprite::Make(opaque, 40), {1.2f, -3, 0}, 1);
        turnedFaded->transform()->localEulerAngles = {0, 0, -40};
        turnedFaded->transform()->localScale = {0.8f, 0.8f, 1};
        turnedFaded->color = {0.7f, 1, 0.9f, 0.5f};
        SpriteRenderer* mirrored = AddSprite("mirrored", Sprite::Make(opaque, 40), {-1.5f, -1, 0}, 1);
        mirrored->transform()->localEulerAngles = {0, 180, 0};
        AddSprite("translucent", Sprite::Make(translucent, 40), {1.2f, -1, 0}, 1);
    });
    // The first frame stretches the scaled ones itself, the second keeps them.
    const Image firstInOutputFormat = Renderer::CaptureFrame();
    const Image inOutputFormat = Renderer::CaptureFrame();
    auto formatOf = [](const TexturePtr& t) {
        Uint32 f = 0;
        SDL_QueryTexture(static_cast<SDL_Texture*>(t->native), &f, nullptr, nullptr, nullptr);
        return f;
    };
    EXPECT_EQ(formatOf(opaque), Uint32(SDL_PIXELFORMAT_RGB888));
    EXPECT_EQ(formatOf(translucent), Uint32(SDL_PIXELFORMAT_RGBA32));

    // The same frame with every picture uploaded as RGBA.
    RenderDevice::SetFrameCacheTarget(true, SDL_PIXELFORMAT_RGBA32);
    RenderDevice::SetSoftwareStretching(true);
    RenderDevice::ReleaseAll();
    const Image firstAsRgba = Renderer::CaptureFrame();
    const Image asRgba = Renderer::CaptureFrame();
    EXPECT_EQ(formatOf(opaque), Uint32(SDL_PIXELFORMAT_RGBA32));
    EXPECT_TRUE(SamePixels(firstInOutputFormat, firstAsRgba));
    EXPECT_TRUE(SamePixels(inOutputFormat, asRgba));
    RenderDevice::SetFrameCacheTarget(true, SDL_PIXELFORMAT_RGB888);
    RenderDevice::SetSoftwareStretching(true);
}

// --- Overlays and Graphics ---

TEST_F(RenderTest, OverlaysDrawAfterTheWorldInOrder) {
    int advert = 0, ui = 0;
    Build([] { AddSprite("world", SolidSprite(kBlue, 5.625f, 10), {0, 0, 0}); });
    Renderer::AddOverlay(100, [] { Graphics::FillRect({0, 0, 540, 1920}, kGreen); }, &advert);
    Renderer::AddOverlay(0, [] { Graphics::FillRect({0, 0, 1080, 960}, kRed); }, &ui);

    Image frame = Renderer::CaptureFrame();
    EXPECT_TRUE(Near(At(frame, 100, 100), ToPx(kGreen)));  // advert over UI
    EXPECT_TRUE(Near(At(frame, 400, 100), ToPx(kRed)));    // UI over world
    EXPECT_TRUE(Near(At(frame, 400, 800), ToPx(kBlue)));

    Renderer::RemoveOverlay(&advert);
    frame = Renderer::CaptureFrame();
    EXPECT_TRUE(Near(At(frame, 100, 100), ToPx(kRed)));
    Renderer::RemoveOverlay(&ui);
    EXPECT_TRUE(Near(At(Renderer::CaptureFrame(), 400, 100), ToPx(kBlue)));
}

TEST_F(RenderTest, OverlayMayRemoveOverlaysWhileDrawing) {
    int first = 0, second = 0;
    Renderer::AddOverlay(0, [&] { Renderer::RemoveOverlay(&second); Renderer::RemoveOverlay(&first); }, &first);
    Renderer::AddOverlay(1, [] { Graphics::FillRect({0, 0, 1080, 1920}, kRed); }, &second);
    Build([] {});
    EXPECT_TRUE(Near(At(Renderer::CaptureFrame(), 270, 480), ToPx(Color::Hex(kBackground))));
}

TEST_F(RenderTest, DrawingStaysInsideTheViewAndTheClip) {
    Renderer::Shutdown();
    StartRenderer(800, 960);  // view x 130 .. 670
    int owner = 0;
    Renderer::AddOverlay(0, [] {
        Graphics::FillRect({-500, 0, 2080, 1920}, kRed);  // wider than the canvas
        Graphics::SetClip({0, 0, 540, 960});           // top-left quarter
        Graphics::FillRect({0, 0, 1080, 1920}, kGreen);
        Graphics::SetClip({-500, 1800, 2080, 120});    // a clip past the view stops at its edge
        Graphics::FillRect({-500, 1800, 2080, 120}, kGreen);
        Graphics::SetClip({0, 0, 0, 0});               // cleared: the whole view again
        Graphics::FillRect({1000, 1800, 80, 120}, kBlue);
    }, &owner);
    Build([] {});
    Image full = Renderer::CaptureFrame(false);
    Renderer::RemoveOverlay(&owner);
    for (int y : {480, 955}) {
        EXPECT_TRUE(Near(At(full, 20, y), {0, 0, 0}));
        EXPECT_TRUE(Near(At(full, 780, y), {0, 0, 0}));
    }
    EXPECT_TRUE(Near(At(full, 135, 940), ToPx(kGreen)));
    EXPECT_TRUE(Near(At(full, 200, 200), ToPx(kGreen)));
    EXPECT_TRUE(Near(At(full, 500, 200), ToPx(kRed)));
    EXPECT_TRUE(Near(At(full, 200, 700), ToPx(kRed)));
    EXPECT_TRUE(Near(At(full, 665, 955), ToPx(kBlue)));
}

TEST_F(RenderTest, DrawQuadMapsCornersAndSourceRegion) {
    auto tex = HalvesSprite()->texture;
    int owner = 0;
    Renderer::AddOverlay(0, [&] {
        // Right (blue) half of the picture, stretched upside down over the top half of the canvas.
        const Vec2 corners[4] = {{0, 960}, {1080, 960}, {1080, 0}, {0, 0}};
        Graphics::DrawQuad(tex.get(), {10, 0, 10, 10}, corners, Color::White());
        Graphics::DrawQuad(nullptr, {}, corners, {1, 1, 1, 0});  // fully transparent: nothing
    }, &owner);
    Build([] {});
    Image frame = Renderer::CaptureFrame();
    Renderer::RemoveOverlay(&owner);
    EXPECT_TRUE(Near(At(frame, 20, 20), ToPx(kBlue)));
    EXPECT_TRUE(Near(At(frame, 520, 460), ToPx(kBlue)));
    EXPECT_TRUE(Near(At(frame, 270, 700), ToPx(Color::Hex(kBackground))));
}

// --- Input from window events ---

class RenderInputTest : public RenderTest {
protected:
    void SetUp() override {
        Engine::Reset(true);
        Log::SetQuiet(true);
        StartRenderer(800, 960);  // view at x 130, 540 x 960: 0.5 px per canvas unit
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    static void Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    static void Key(Uint32 type, SDL_Scancode sc) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        SDL_PushEvent(&e);
    }
    static void Frame() {
        Renderer::PumpEvents();
        Input::BeginFrame();
    }
    static void ExpectAt(Vec2 want) {
        EXPECT_NEAR(Input::PointerPosition().x, want.x, 0.01f);
        EXPECT_NEAR(Input::PointerPosition().y, want.y, 0.01f);
    }
};

TEST_F(RenderInputTest, PixelsAndCanvasMapThroughTheLetterbox) {
    struct Case {
        Vec2 pixel, canvas;
    };
    const Case cases[] = {
        {{130, 0}, {0, 0}},
        {{400, 480}, {540, 960}},
        {{670, 960}, {1080, 1920}},
        {{10, 480}, {0, 960}},      // in the left bar: clamped
        {{790, 100}, {1080, 200}},  // in the right bar
    };
    for (const Case& c : cases) {
        Vec2 got = Renderer::PixelToCanvas(c.pixel);
        EXPECT_NEAR(got.x, c.canvas.x, 0.01f);
        EXPECT_NEAR(got.y, c.canvas.y, 0.01f);
    }
    Vec2 px = Renderer::CanvasToPixel({540, 960});
    EXPECT_NEAR(px.x, 400, 0.01f);
    EXPECT_NEAR(px.y, 480, 0.01f);
}

TEST_F(RenderInputTest, LeftMouseButtonIsThePointer) {
    Mouse(SDL_MOUSEBUTTONDOWN, 400, 480);
    Frame();
    EXPECT_TRUE(Input::GetPointerDown());
    ExpectAt({540, 960});

    Mouse(SDL_MOUSEMOTION, 180, 80);
    Frame();
    EXPECT_TRUE(Input::GetPointer());
    ExpectAt({100, 160});

    Mouse(SDL_MOUSEBUTTONDOWN, 200, 200, 0, SDL_BUTTON_RIGHT);  // other buttons are ignored
    Mouse(SDL_MOUSEBUTTONUP, 200, 200, 0, SDL_BUTTON_RIGHT);
    Mouse(SDL_MOUSEBUTTONUP, 10, 0);  // released in the bar
    Frame();
    EXPECT_TRUE(Input::GetPointerUp());
    ExpectAt({0, 0});
}

TEST_F(RenderInputTest, TranslatedEventsDoNotDoubleThePointer) {
    // A mouse event that SDL made from a touch, and a touch made from the mouse.
    Mouse(SDL_MOUSEBUTTONDOWN, 400, 480, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    Frame();
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_FALSE(Input::GetPointer());
}

TEST_F(RenderInputTest, FirstFingerIsThePointer) {
    Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    Frame();
    EXPECT_TRUE(Input::GetPointerDown());
    ExpectAt({540, 960});

    Finger(SDL_FINGERDOWN, 6, 0.9f, 0.9f);  // a second finger changes nothing
    Finger(SDL_FINGERMOTION, 6, 0.9f, 0.1f);
    Finger(SDL_FINGERUP, 6, 0.9f, 0.1f);
    Mouse(SDL_MOUSEBUTTONDOWN, 200, 200);  // nor does the mouse while a finger is down
    Frame();
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_FALSE(Input::GetPointerUp());
    ExpectAt({540, 960});

    Finger(SDL_FINGERMOTION, 5, 0.25f, 0.25f);
    Frame();
    ExpectAt({(200 - 130) * 2.0f, 480});

    Finger(SDL_FINGERUP, 5, 0.25f, 0.25f);
    Frame();
    EXPECT_TRUE(Input::GetPointerUp());
}

TEST_F(RenderInputTest, BackKeysAndQuit) {
    for (SDL_Scancode sc : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}) {
        Key(SDL_KEYDOWN, sc);
        Frame();
        EXPECT_TRUE(Input::GetBackKeyDown());
        Key(SDL_KEYUP, sc);
        Frame();
        EXPECT_TRUE(Input::GetBackKeyUp());
    }
    Key(SDL_KEYDOWN, SDL_SCANCODE_A);
    Frame();
    EXPECT_FALSE(Input::GetBackKey());

    EXPECT_FALSE(Engine::QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frame();
    EXPECT_TRUE(Engine::QuitRequested());
}

// --- Picture files ---

TEST(PngTest, SaveAndLoadKeepPixelsAndAlpha) {
    Log::SetQuiet(true);
    Image img(3, 2);
    for (std::size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = std::uint8_t(i * 10);
    fs::path png = fs::temp_directory_path() / ("ts-png-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(SavePng(img, png.string()));
    Image back = LoadPng(png.string());
    fs::remove(png);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);
}

TEST(PngTest, MissingOrBrokenFilesGiveAnEmptyImage) {
    Log::SetQuiet(true);
    EXPECT_TRUE(LoadPng("/nonexistent/picture.png").Empty());
    fs::path bad = fs::temp_directory_path() / ("ts-bad-" + std::to_string(::getpid()) + ".png");
    {
        FILE* f = std::fopen(bad.c_str(), "wb");
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    EXPECT_TRUE(LoadPng(bad.string()).Empty());
    fs::remove(bad);
    EXPECT_FALSE(SavePng(Image{}, bad.string()));
    EXPECT_FALSE(SavePng(Image(2, 2), "/nonexistent/dir/out.png"));
}

}  // namespace
