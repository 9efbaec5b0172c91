// The screen kit: where spots put elements, a panel built from it routing
// taps to its component, labels that never take a tap, and pictures painted
// for the size they are placed at.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/UI.h"
#include "uikit/ScreenKit.h"

namespace {

using engine::Rect;
using engine::Vec2;

// Builds small scenes on a 1080x1920 canvas and checks them from outside, by world rect, raycast,
// tap count or the arguments a painter received. The fixture resets the engine around each test,
// and Build registers a scene, loads it at once and runs one frame, so a test can look at the
// result straight after. Panel taps go in through the pointer input and come out in a tally owned
// by the test.
constexpr float dt = 1.0f / 60.0f;

::testing::AssertionResult RectNear(Rect got, Rect want) {
    // Each difference must be under 0.01, which absorbs float rounding; a NaN compares false and
    // so fails.
    if (std::fabs(got.x - want.x) < 0.01f && std::fabs(got.y - want.y) < 0.01f &&
        std::fabs(got.width - want.width) < 0.01f && std::fabs(got.height - want.height) < 0.01f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got {" << got.x << "," << got.y << "," << got.width << ","
                                         << got.height << "} want {" << want.x << "," << want.y << ","
                                         << want.width << "," << want.height << "}";
}

struct Taps {
    int play = 0, retry = 0, home = 0;
};

/// Counts the taps of each of its three buttons.
class ThreeWays : public engine::Component {
public:
    // Must be set before the first tap, as the handlers don't check it. The tally lives in the
    // test, so it can still be read once this component is destroyed.
    Taps* taps = nullptr;
    void OnPlay() { ++taps->play; }
    void OnRetry() { ++taps->retry; }
    void OnHome() { ++taps->home; }
};

class ScreenKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset(true);
        engine::UI::Install();
    }
    void TearDown() override { engine::Engine::Reset(true); }

    void Build(const std::function<void(kit::Node canvas)>& build) {
        // The scene keeps its own copy of build, but what build captured by reference still lives
        // in the test body, so the scene must not be loaded again after that body ends.
        engine::SceneManager::Register("KitTest", [=] { build(kit::Canvas("canvas")); });
        engine::SceneManager::LoadSceneNow("KitTest");
        engine::Engine::Frame(dt);
    }
    // Press and release get a frame each, so the engine sees the pointer down before it goes up.
    static void Tap(Vec2 p) {
        engine::Input::PointerPress(p);
        engine::Engine::Frame(dt);
        engine::Input::PointerRelease(p);
        engine::Engine::Frame(dt);
    }
    // Neither lookup is checked: the name must belong to an object with a RectTransform.
    static Rect RectOf(const char* name) {
        return engine::GameObject::FindIncludingInactive(name)->GetComponent<engine::RectTransform>()->WorldRect();
    }
};

}  // namespace

TEST_F(ScreenKitTest, SpotsPutTheNamedPointOfTheElementAtTheParentsPoint) {
    // Canvas rects: top-left origin, y down; spot positions are y up.
    struct Case {
        // Also the key by which RectOf finds the element, so it must be unique among the cases.
        const char* name;
        kit::Spot spot;
        Rect want;
    };
    // At centres the element on the point unless given a pivot; Pin uses the element's own
    // matching corner. centredOnTop has its centre at (540, 130), so its corner is at 540 - 350 =
    // 190 and 130 - 75 = 55. pivotGiven puts its left edge at 1080 - 300 = 780.
    const Case cases[] = {
        {"centredOnTop", kit::At(kit::Top, {0, -130}, {700, 150}), {190, 55, 700, 150}},
        {"centredOnCorner", kit::At(kit::TopRight, {-126, -214}, {40, 20}), {1080 - 126 - 20, 214 - 10, 40, 20}},
        {"pinnedTopRight", kit::Pin(kit::TopRight, {-16, -14}, {220, 236}), {1080 - 16 - 220, 14, 220, 236}},
        {"pinnedBottomLeft", kit::Pin(kit::BottomLeft, {10, 20}, {100, 50}), {10, 1920 - 20 - 50, 100, 50}},
        {"pivotGiven", kit::At(kit::Right, kit::Left, {-300, 0}, {100, 40}), {780, 940, 100, 40}},
        {"filledInset", kit::Fill(8), {8, 8, 1064, 1904}},
        {"bottomStrip", kit::Strip(kit::Bottom, 300), {0, 1620, 1080, 300}},
        {"leftStrip", kit::Strip(kit::Left, 100), {0, 0, 100, 1920}},
    };
    Build([&](kit::Node canvas) {
        for (const Case& c : cases) canvas.Element(c.name, c.spot);
    });
    for (const Case& c : cases) EXPECT_TRUE(RectNear(RectOf(c.name), c.want)) << c.name;
}

TEST_F(ScreenKitTest, PanelOfATitleLabelsAndThreeButtonsTapsThroughToItsComponent) {
    Taps taps;
    ThreeWays* ways = nullptr;
    Build([&](kit::Node canvas) {
        // The card is centred on (540, 960), so it spans x 140 to 940 and y 460 to 1460.
        auto [root, card] = kit::Panel(canvas, {.name = "ways", .title = "Title", .size = {800, 1000}, .pos = {0, 0}});
        ways = root.Add<ThreeWays>();
        ways->taps = &taps;
        const auto art = kit::RectButton(art::hud::ButtonColor::Green, art::hud::Icon::Play, "Go");
        card.Button("play", kit::At(kit::Centre, {0, 200}, {600, 170}), art, kit::Call(ways, &ThreeWays::OnPlay));
        card.Button("retry", kit::At(kit::Centre, {0, 0}, {600, 170}), art, kit::Call(ways, &ThreeWays::OnRetry));
        card.Button("home", kit::At(kit::Centre, {0, -200}, {600, 170}), art, kit::Call(ways, &ThreeWays::OnHome));
        // A caption over the retry button must not take its taps.
        card.Label("caption", kit::At(kit::Centre, {0, 0}, {600, 100}), "Again?", {.size = 50});
    });
    // Spots count y upwards and taps downwards: play at +200 is tapped at 960 - 200 = 760, home at
    // -200 at 1160.
    Tap({540, 760});
    Tap({540, 960});
    Tap({540, 960});
    Tap({540, 1160});
    EXPECT_EQ(taps.play, 1);
    EXPECT_EQ(taps.retry, 2) << "the caption over the button lets the tap through";
    EXPECT_EQ(taps.home, 1);

    // The veil takes taps beside the card; the card and its title take none.
    EXPECT_EQ(engine::UI::Raycast({60, 960})->name, "waysPanel");
    // The title's centre: its top at 460 + 55 = 515, plus half of its height of 150.
    EXPECT_EQ(engine::UI::Raycast({540, 590})->name, "waysPanel");
    EXPECT_TRUE(RectNear(RectOf("waysTitle"), {190, 515, 700, 150})) << "at the top of the card";

    // A button whose component is gone does nothing.
    engine::GameObject::Destroy(ways);
    engine::Engine::Frame(dt);
    Tap({540, 760});
    EXPECT_EQ(taps.play, 1);
}

TEST_F(ScreenKitTest, PicturesArePaintedForThePlacedSizeAtTheDisplayScale) {
    // Both start at zero, so the checks also fail if the painter never ran.
    Vec2 painted;
    float paintedScale = 0;
    Build([&](kit::Node canvas) {
        canvas.Picture("picture", kit::At(kit::Centre, {0, 0}, {300, 120}),
                       kit::Art([&](Vec2 size, float scale) {
                           painted = size;
                           paintedScale = scale;
                           // The size arrives in canvas units and the image is made in pixels: at
                           // a scale of 0.5, 300x120 would give 150x60.
                           return engine::Image(int(size.x * scale), int(size.y * scale));
                       }));
    });
    EXPECT_FLOAT_EQ(painted.x, 300);
    EXPECT_FLOAT_EQ(painted.y, 120);
    EXPECT_FLOAT_EQ(paintedScale, kit::Scale());
    EXPECT_GT(paintedScale, 0);
}
