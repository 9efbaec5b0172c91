// The UI canvas: rect placement, pointer routing, the hit test, text caching,
// image fills, grid layout, sliders, dumps and UI tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UiTweens.h"

using namespace engine;

namespace {

// Step for the tests that drive single frames; the tween test counts seconds through
// Engine::RunFor instead.
constexpr float dt = 1.0f / 60.0f;

::testing::AssertionResult RectNear(Rect got, Rect want, float tol = 0.01f) {
    // Every field has its own tolerance, so a rect may be off by up to tol in all four at once and
    // still pass. A NaN makes its comparison false, so a rect that could not be worked out fails.
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol && std::fabs(got.width - want.width) <= tol &&
        std::fabs(got.height - want.height) <= tol)
        return ::testing::AssertionSuccess();
    // Both rects go into the message, because EXPECT_TRUE on its own would say no more than that
    // the result was false.
    return ::testing::AssertionFailure() << "got {" << got.x << "," << got.y << "," << got.width << "," << got.height
                                         << "} want {" << want.x << "," << want.y << "," << want.width << ","
                                         << want.height << "}";
}

// Axis-aligned bounds of a quad's corners.
Rect Bounds(const UIQuad& q) {
    // The bounds start from the first corner and not from zero, which would stretch a quad lying
    // wholly at positive coordinates back to the origin. Corners at x 340 and 740 give x 340 and
    // width 400.
    float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
    for (const Vec2& c : q.corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Sets size and position only; anchors and pivot stay as UI::CreateElement left them. The expected
// rects below rely on that being the parent's centre, with y counted upwards: pos {0, 300} on the
// 1080 x 1920 canvas puts the element's centre at canvas point (540, 660).
RectTransform* Element(const std::string& name, GameObject* parent, Vec2 size, Vec2 pos = {0, 0}) {
    GameObject* go = UI::CreateElement(name, parent);
    auto* rt = go->GetComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->anchoredPosition = pos;
    return rt;
}

// Gives each test a reset engine with the UI installed. A test makes its scene with Build, then
// drives it with the pointer helpers. Each helper feeds one input and runs the frame that routes
// it, so the outcome can be checked as soon as the helper returns.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset(true);
        // The install follows the reset. A test that resets the engine midway has to repeat both
        // calls in this order, as the loop over drawn and undrawn frames does.
        UI::Install();
    }
    // Resets after the test as well, so that a scene whose callbacks captured the finished test's
    // locals by reference is not carried into the next test.
    void TearDown() override { Engine::Reset(true); }

    /// Loads a scene whose builder gets a fresh root canvas.
    void Build(const std::function<void(GameObject* canvas)>& build) {
        // The builder is captured by value because the registered lambda outlives this call's
        // parameter. Tests that call Build in a loop register the same name again, and rely on the
        // latest builder being the one that runs.
        SceneManager::Register("UiTest", [=] { build(UI::CreateCanvas("canvas")); });
        // The load has to run the builder before it returns: tests fill their element pointers
        // inside the builder and use them right after Build.
        SceneManager::LoadSceneNow("UiTest");
    }

    // One input per frame: the press is handled before a following move or release is fed in, so a
    // test can look at the state between them.
    static void Press(Vec2 p) { Input::PointerPress(p); Engine::Frame(dt); }
    static void Move(Vec2 p) { Input::PointerMove(p); Engine::Frame(dt); }
    static void Release(Vec2 p) { Input::PointerRelease(p); Engine::Frame(dt); }
    // Takes two frames, one with the pointer going down and one with it coming up at the same
    // point.
    static void Click(Vec2 p) { Press(p); Release(p); }
};

// A 400 x 300 panel in the middle of the canvas: canvas rect {340, 810, 400, 300}.
constexpr Vec2 kPanelSize = {400, 300};

}  // namespace

// --- RectTransform ---

TEST_F(UiTest, AnchorsPivotAndAnchoredPositionGiveTheCanvasRect) {
    struct Case {
        const char* what;
        // The size is added to the span between the anchors. Stretched over the 400 x 300 panel, a
        // size of {-20, -40} leaves 380 x 260; with both anchors on one point the span is zero and
        // the size counts as it is.
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        // Both act about the pivot. The quarter turn keeps the pivot at (540, 960) and swaps 100 x
        // 50 for 50 x 100, hence x 540 - 25 = 515 and y 960 - 50 = 910. With the pivot on the left
        // edge, doubling grows the rect to the right from x 540.
        float scale, angle;
        // Canvas coordinates with y down, while pos counts y up. In the bottom-left case the
        // panel's corner is (340, 1110); pos {10, 20} moves the pivot to (350, 1090), and a height
        // of 50 above it gives a top edge of 1040.
        Rect want;
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 1, 0, {490, 935, 100, 50}},
        {"bottom-left, y up", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 1, 0, {350, 1040, 100, 50}},
        {"top-right, inward", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, 1, 0, {630, 830, 100, 50}},
        {"stretched, inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, 1, 0, {350, 830, 380, 260}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 60}, 1, 0, {340, 820, 400, 60}},
        {"scaled about pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 2, 0, {440, 910, 200, 100}},
        {"scaled about left pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {100, 50}, 2, 0, {540, 910, 200, 100}},
        {"turned a quarter", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 1, 90, {515, 910, 50, 100}},
    };
    // Filled in the order of cases, so the check below can pair the two by index.
    std::vector<RectTransform*> rects;
    Build([&](GameObject* canvas) {
        RectTransform* panel = Element("panel", canvas, kPanelSize);
        for (const Case& c : cases) {
            RectTransform* rt = Element(c.what, panel->gameObject(), c.size, c.pos);
            rt->anchorMin = c.anchorMin;
            rt->anchorMax = c.anchorMax;
            rt->pivot = c.pivot;
            rt->gameObject()->transform.localScale = {c.scale, c.scale, 1};
            rt->gameObject()->transform.localEulerAngles = {0, 0, c.angle};
            rects.push_back(rt);
        }
    });
    // The panel is asserted first because every expected rect is derived from it; were it
    // misplaced, the case failures would all repeat that one fault.
    ASSERT_TRUE(RectNear(GameObject::Find("panel")->GetComponent<RectTransform>()->WorldRect(), {340, 810, 400, 300}));
    for (std::size_t i = 0; i < rects.size(); ++i)
        EXPECT_TRUE(RectNear(rects[i]->WorldRect(), cases[i].want)) << cases[i].what;
}

TEST_F(UiTest, RootRectsUseTheWholeCanvasAndCanvasObjectsAlwaysCoverIt) {
    RectTransform* root = nullptr;
    RectTransform* canvasRect = nullptr;
    SceneManager::Register("UiTest", [&] {
        // Built by hand instead of through Build, so that the Canvas component alone has to
        // account for the rect covering the whole canvas.
        GameObject* canvas = GameObject::Create("canvas");
        canvasRect = canvas->AddComponent<RectTransform>();  // fields left at 100 x 100 on purpose
        canvas->AddComponent<Canvas>();
        GameObject* loose = UI::CreateElement("loose", nullptr);
        root = loose->GetComponent<RectTransform>();
        root->SetAnchors({0.5f, 1});
        root->pivot = {0.5f, 1};
        // The anchor is the top centre, (540, 0), and 100 down from it puts the pivot at y 100.
        // The pivot is the top centre of a 200-wide rect, so x is 540 - 100 = 440.
        root->anchoredPosition = {0, -100};
        root->sizeDelta = {200, 80};
    });
    SceneManager::LoadSceneNow("UiTest");
    EXPECT_TRUE(RectNear(root->WorldRect(), {440, 100, 200, 80}));
    EXPECT_TRUE(RectNear(canvasRect->WorldRect(), {0, 0, 1080, 1920}));
}

TEST_F(UiTest, ChildrenFollowTheirParentsTurnAndScale) {
    RectTransform* child = nullptr;
    Build([&](GameObject* canvas) {
        RectTransform* panel = Element("panel", canvas, {200, 200});
        panel->gameObject()->transform.localScale = {2, 2, 1};
        child = Element("child", panel->gameObject(), {20, 20}, {50, 0});
    });
    // 50 units right of the centre, doubled by the parent.
    EXPECT_TRUE(RectNear(child->WorldRect(), {540 + 100 - 20, 960 - 20, 40, 40}));
    EXPECT_TRUE(child->ContainsCanvasPoint({640, 960}));
    // The parent's centre lies outside the child, which covers x 620 to 660 once offset and size
    // are doubled. The point test has to use the same scaled placement as WorldRect.
    EXPECT_FALSE(child->ContainsCanvasPoint({540, 960}));
}

// --- Buttons and the hit test ---

TEST_F(UiTest, ButtonClicksOnlyForAPressAndReleaseInsideWhileInteractable) {
    struct Case {
        const char* what;
        bool interactable;
        Vec2 press, release;
        int clicks;
    };
    // The 200 x 100 button covers x 440 to 640 and y 910 to 1010. The second inside point is near
    // a corner, so press and release may differ as long as both are on the button.
    const Vec2 inside = {540, 960}, insideToo = {620, 990}, outside = {100, 100};
    const Case cases[] = {
        {"press and release inside", true, inside, insideToo, 1},
        {"not interactable", false, inside, inside, 0},
        {"released outside", true, inside, outside, 0},
        {"pressed outside, released inside", true, outside, inside, 0},
    };
    // Every case loads the scene again, so no pressed state or listener of the case before is left
    // on the button under test.
    for (const Case& c : cases) {
        int clicks = 0;
        Button* button = nullptr;
        Build([&](GameObject* canvas) {
            RectTransform* rt = Element("okButton", canvas, {200, 100});
            rt->gameObject()->AddComponent<UIImage>();
            button = rt->gameObject()->AddComponent<Button>();
            button->interactable = c.interactable;
            button->onClick.Add([&] { ++clicks; });
        });
        Press(c.press);
        // The pointer gets a frame at the release point while still down, so the case of leaving
        // the button goes through a real drag and not just a jump at release.
        Move(c.release);
        Release(c.release);
        // Further frames give a late or repeated click the chance to show up in the count.
        Engine::RunFrames(3);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(UiTest, ButtonTintShowsPressedAndDisabledStates) {
    Button* button = nullptr;
    UIImage* image = nullptr;
    Build([&](GameObject* canvas) {
        RectTransform* rt = Element("okButton", canvas, {200, 100});
        image = rt->gameObject()->AddComponent<UIImage>();
        button = rt->gameObject()->AddComponent<Button>();
    });
    Press({540, 960});
    EXPECT_TRUE(button->IsPressed());
    // The image's own colour is left at its default, so comparing the drawn colour with the
    // button's state colour holds as long as that default leaves the tint unchanged.
    EXPECT_EQ(image->DrawColor(), button->pressedColor);
    Move({10, 10});  // dragged off: no pressed look
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(image->DrawColor(), button->normalColor);
    // The pointer is let go before the button is disabled, so the last check sees the disabled
    // state with no press still going on.
    Release({10, 10});
    button->interactable = false;
    // No frame runs after the flag is changed; the layout pass is called directly because it is
    // what brings the image's tint up to date with the button's state.
    UI::UpdateLayouts();
    EXPECT_EQ(image->DrawColor(), button->disabledColor);
}

TEST_F(UiTest, HitTestFindsPointerTargetsOnly) {
    Button* hidden = nullptr;
    Build([&](GameObject* canvas) {
        // Four elements lie around the centre so that none covers (540, 960). With y up, {0, 300}
        // is canvas point (540, 660) and {0, -300} is (540, 1260); x offsets of 300 and -300 give
        // 840 and 240.
        Element("button", canvas, {200, 100}, {0, 300})->gameObject()->AddComponent<Button>()->interactable = false;
        Element("label", canvas, {200, 100}, {0, -300})->gameObject()->AddComponent<Text>()->text = "score";
        RectTransform* h = Element("hidden", canvas, {200, 100}, {300, 0});
        hidden = h->gameObject()->AddComponent<Button>();
        auto* img = Element("picture", canvas, {200, 100}, {-300, 0})->gameObject()->AddComponent<UIImage>();
        img->color.a = 0;  // transparent targets still block
    });
    // Switched off after the load, so the hit test has to look at the active state at the time of
    // the query.
    hidden->gameObject()->SetActive(false);
    EXPECT_TRUE(UI::IsPointOverUI({540, 660}));   // a non-interactable button still blocks
    EXPECT_FALSE(UI::IsPointOverUI({540, 1260})); // a plain label does not
    EXPECT_FALSE(UI::IsPointOverUI({840, 960}));  // inactive
    EXPECT_TRUE(UI::IsPointOverUI({240, 960}));
    EXPECT_FALSE(UI::IsPointOverUI({540, 960}));  // empty canvas
    // IsPointerOverUI takes no point of its own but answers for the pointer, so the pointer is
    // moved and a frame is run before asking.
    Input::PointerMove({540, 660});
    Engine::Frame(dt);
    EXPECT_TRUE(UI::IsPointerOverUI());
}

TEST_F(UiTest, TheTopmostElementTakesThePress) {
    int under = 0, over = 0;
    Build([&](GameObject* canvas) {
        auto* a = Element("under", canvas, {300, 300})->gameObject()->AddComponent<Button>();
        a->onClick.Add([&] { ++under; });
        // Later sibling = drawn later = on top; a child label lets the press through to its button.
        RectTransform* top = Element("over", canvas, {100, 100});
        top->gameObject()->AddComponent<UIImage>();
        auto* b = top->gameObject()->AddComponent<Button>();
        b->onClick.Add([&] { ++over; });
        // The caption covers its whole parent and has no handler of its own. A press on it
        // therefore has to travel up to the parent's Button, or the first click would not be
        // counted.
        Element("caption", top->gameObject(), {100, 100})->gameObject()->AddComponent<UIImage>();
    });
    // The first click is where both buttons overlap. The second, at x 420, is inside the lower
    // button (390 to 690) but left of the upper one (490 to 590), so each counter must end at 1; a
    // press that went to both would leave the lower one at 2.
    Click({540, 960});
    Click({420, 960});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 1);
}

TEST_F(UiTest, HigherCanvasesAreOnTop) {
    int low = 0, high = 0;
    SceneManager::Register("UiTest", [&] {
        // The canvas with order 5 is made first. Creation order by itself would put the other one
        // on top, so the click can only reach this button if the order number decides.
        GameObject* top = UI::CreateCanvas("top", 5);
        Element("b", top, {100, 100})->gameObject()->AddComponent<Button>()->onClick.Add([&] { ++high; });
        GameObject* bottom = UI::CreateCanvas("bottom", 0);
        Element("a", bottom, {100, 100})->gameObject()->AddComponent<Button>()->onClick.Add([&] { ++low; });
    });
    SceneManager::LoadSceneNow("UiTest");
    Click({540, 960});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
}

// What a press at a button's centre reaches instead of it, as the pointer
// step routes it: a later sibling on top, a veil that takes presses, a higher
// canvas; not the button's own label, nor a picture that lets presses through.
TEST_F(UiTest, CoveringAtNamesWhatTakesAPressMeantForAnElement) {
    // Kept outside the builder because the test goes on changing these objects after the load,
    // asking again after each step without running a frame.
    GameObject *button = nullptr, *cover = nullptr, *popupButton = nullptr, *veil = nullptr;
    Build([&](GameObject* canvas) {
        button = Element("button", canvas, {200, 100})->gameObject();
        button->AddComponent<UIImage>();
        button->AddComponent<Button>();
        Element("label", button, {200, 100})->gameObject()->AddComponent<Text>()->text = "Home";
        // Starts with no graphic and no handler, so it covers the button's centre without being a
        // pointer target. The steps below turn it into one bit by bit.
        cover = Element("cover", canvas, {50, 50})->gameObject();
        veil = Element("veil", cover, {50, 50})->gameObject();
        // Centred at canvas y 360 and 400 high, it ends at y 560, well above the first button's
        // top edge at 910, so neither button covers the other's centre.
        popupButton = Element("popupButton", canvas, {400, 400}, {0, 600})->gameObject();
        popupButton->AddComponent<Button>();
    });
    EXPECT_EQ(UI::CoveringAt(button), nullptr) << "nothing over it (its own label passes the press on)";
    EXPECT_EQ(UI::CoveringAt(popupButton), nullptr);

    auto* picture = veil->AddComponent<UIImage>();
    // The veil is on top from here on; flipping this flag back and forth shows that being drawn
    // above is not enough to take a press.
    picture->raycastTarget = false;
    EXPECT_EQ(UI::CoveringAt(button), nullptr) << "a picture that is no pointer target";
    picture->raycastTarget = true;
    EXPECT_EQ(UI::CoveringAt(button), veil) << "a target that belongs to no handler takes the press itself";
    // The veil is still the topmost target, but its parent now has a handler, so the answer moves
    // from the veil to the parent.
    cover->AddComponent<Button>();
    EXPECT_EQ(UI::CoveringAt(button), cover) << "the handler of the topmost target";

    // The veil is a child of the cover, so it drops out along with it.
    cover->SetActive(false);
    EXPECT_EQ(UI::CoveringAt(button), nullptr);
    GameObject* top = UI::CreateCanvas("top", 5);
    // 10 x 10 is enough, because the question is asked for the button's centre and not for its
    // whole area.
    Element("blocker", top, {10, 10})->gameObject()->AddComponent<UIImage>();
    EXPECT_EQ(UI::CoveringAt(button)->name, "blocker") << "a higher canvas";
}

TEST_F(UiTest, PointerHandlerGetsDownDragAndUp) {
    std::vector<std::string> log;
    Build([&](GameObject* canvas) {
        // An offset of -800 with y up puts the bar's centre at canvas y 1760, so it covers y 1660
        // to 1860 across the full width. The move to y 100 is far outside it.
        auto* h = Element("dragBar", canvas, {1080, 200}, {0, -800})->gameObject()->AddComponent<PointerHandler>();
        h->onDown.Add([&](Vec2 p) { log.push_back("down " + std::to_string(int(p.x))); });
        h->onDrag.Add([&](Vec2 p) { log.push_back("drag " + std::to_string(int(p.x))); });
        h->onUp.Add([&](Vec2 p) { log.push_back("up " + std::to_string(int(p.x))); });
    });
    Press({300, 1760});
    Engine::Frame(dt);  // held still: no drag
    Move({500, 1760});
    Move({900, 100});   // drags keep coming outside the bar
    Release({900, 100});
    // Exactly four entries: the frame held still adds no drag, and neither does the release, since
    // it happens at the point of the last move. The x of 900 shows that the drag and the release
    // report the pointer's place and not one clipped to the bar.
    EXPECT_EQ(log, (std::vector<std::string>{"down 300", "drag 500", "drag 900", "up 900"}));
    log.clear();
    Click({540, 960});  // outside: nothing
    EXPECT_TRUE(log.empty());
}

// --- Text ---

TEST_F(UiTest, TextIsRasterisedOnlyWhenItsLookChanges) {
    if (!Text::FontsAvailable()) GTEST_SKIP() << "no DejaVu fonts installed";
    Text* text = nullptr;
    RectTransform* rt = nullptr;
    Build([&](GameObject* canvas) {
        rt = Element("infoText", canvas, {600, 200});
        text = rt->gameObject()->AddComponent<Text>();
        text->text = "Hello street";
    });
    std::vector<UIQuad> quads;
    // Builds the quads as drawing would and returns how many rasterisations that caused. The
    // counter is shared by all texts, hence the difference between two readings and not the count
    // itself.
    auto renders = [&] {
        int before = Text::RenderCount();
        quads.clear();
        text->BuildQuads(quads);
        return Text::RenderCount() - before;
    };
    // The first build has to rasterise, which also shows that loading the scene without a renderer
    // had not done so already.
    EXPECT_EQ(renders(), 1);
    EXPECT_EQ(renders(), 0);
    // The colour is put on the quad as a tint, so the picture of the glyphs can stay as it is.
    text->color = Color::Red();
    text->alignment = TextAnchor::LowerLeft;  // vertical placement only
    EXPECT_EQ(renders(), 0);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"text", [&] { text->text = "Goal!"; }},
        {"size", [&] { text->fontSize = 60; }},
        {"bold", [&] { text->bold = true; }},
        {"wrap width", [&] { rt->sizeDelta.x = 300; }},
    };
    // The changes add up, each on top of the ones before. Asking twice shows that a change costs
    // one rasterisation and that its result is then kept.
    for (const Change& c : changes) {
        c.apply();
        EXPECT_EQ(renders(), 1) << c.what;
        EXPECT_EQ(renders(), 0) << c.what;
    }
    // Turning wrapping off counts as a change of look itself, so it costs one rasterisation before
    // the width stops mattering.
    text->wrap = false;
    EXPECT_EQ(renders(), 1);
    rt->sizeDelta.x = 500;  // without wrapping the width does not matter
    EXPECT_EQ(renders(), 0);
}

TEST_F(UiTest, TextShownAgainTakesItsPictureFromTheLastFew) {
    // A count going back and forth: each text is rasterised once while it
    // stays among the last few shown, and shows the picture it had; a new
    // outline colour bakes its decoration again; an older text is made anew.
    if (!Text::FontsAvailable()) GTEST_SKIP() << "no DejaVu fonts installed";
    Text* text = nullptr;
    Build([&](GameObject* canvas) {
        text = Element("count", canvas, {600, 200})->gameObject()->AddComponent<Text>();
        // An outline makes the text draw two quads, the decoration first and the text second. The
        // indices 0 and 1 below depend on that order.
        text->outlineColor = Color::Red();
    });
    std::vector<UIQuad> quads;
    // Sets the text, builds its quads and returns the rasterisations this took: 0 means the
    // picture came from those kept. The quads stay filled for pictureOf, which reads those of the
    // latest call.
    auto show = [&](const std::string& value) {
        text->text = value;
        const int before = Text::RenderCount();
        quads.clear();
        text->BuildQuads(quads);
        return Text::RenderCount() - before;
    };
    // The content ids of the decoration's and the text's pictures.
    std::map<std::string, std::vector<std::uint64_t>> pictures;
    // Compares pictures by content id, so equal results mean that the very same pictures were
    // shown again and not merely similar ones.
    auto pictureOf = [&] {
        std::vector<std::uint64_t> p;
        for (const UIQuad& q : quads) p.push_back(q.tex->contentId());
        return p;
    };
    for (const char* value : {"x5", "x4", "x3"}) {
        EXPECT_EQ(show(value), 1) << value;
        pictures[value] = pictureOf();
        ASSERT_EQ(pictures[value].size(), 2u);
    }
    // Goes through the three values out of order and comes back to one of them, so keeping just
    // the latest picture would not pass.
    for (const char* value : {"x4", "x5", "x3", "x5"}) {
        EXPECT_EQ(show(value), 0) << value;
        EXPECT_EQ(pictureOf(), pictures[value]) << value;
    }
    text->outlineColor = Color::Hex(0x2040ff);
    // Baking a decoration does not add to RenderCount, so a new outline colour still counts 0
    // here. The change shows in the id of the first picture, while the glyph picture keeps its id.
    EXPECT_EQ(show("x4"), 0);
    EXPECT_EQ(pictureOf()[1], pictures["x4"][1]);
    EXPECT_NE(pictureOf()[0], pictures["x4"][0]) << "the outline is baked in its new colour";
    // Three new texts push out the older ones. If the one unseen for longest goes first, this
    // holds for a store of three or four: x2, x1, x0 and the just shown x4 would fill four places,
    // leaving none for x5.
    for (const char* value : {"x2", "x1", "x0"}) EXPECT_EQ(show(value), 1) << value;
    EXPECT_EQ(show("x5"), 1) << "no longer among the last few";
}

TEST_F(UiTest, TextWrapsAndAligns) {
    if (!Text::FontsAvailable()) GTEST_SKIP() << "no DejaVu fonts installed";
    Text* text = nullptr;
    RectTransform* rt = nullptr;
    Build([&](GameObject* canvas) {
        rt = Element("infoText", canvas, {1000, 400});
        text = rt->gameObject()->AddComponent<Text>();
        text->text = "Kick the ball between their legs";
        text->fontSize = 40;
    });
    // Measured at a width of 1000 as the height to compare with; the narrow measurement has to
    // come after the width is changed.
    const Vec2 wide = text->PreferredSize();
    rt->sizeDelta.x = 300;
    const Vec2 narrow = text->PreferredSize();
    // Half a unit of slack allows for rounding in the measured width.
    EXPECT_LE(narrow.x, 300.5f);
    // More than twice the height means that the text broke into at least three lines, not just
    // two.
    EXPECT_GT(narrow.y, wide.y * 2);

    text->alignment = TextAnchor::UpperRight;
    std::vector<UIQuad> quads;
    text->BuildQuads(quads);
    ASSERT_EQ(quads.size(), 1u);
    const Rect r = rt->WorldRect(), q = Bounds(quads[0]);
    // With upper-right alignment the quad's right and top edges must meet those of the element's
    // rect. The left and bottom edges depend on the font, so they are not checked.
    EXPECT_NEAR(q.xMax(), r.xMax(), 0.5f);
    EXPECT_NEAR(q.y, r.y, 0.5f);

    text->outlineColor = Color::Black();
    text->shadowColor = Color::Black();
    quads.clear();
    text->BuildQuads(quads);
    // The shadow and the outline are one picture of their own colours, drawn
    // under the text (two copies however decorated), larger by the outline.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads.back().tint, text->color);
    // The decoration's colours are already in its pixels, so the tint is white and passes on just
    // the text's alpha. Tinting it with the text's colour would discolour the outline.
    EXPECT_EQ(quads.front().tint, (Color{1, 1, 1, text->color.a}));
    const auto& decoration = quads.front().tex->image();
    const auto& glyphs = quads.back().tex->image();
    EXPECT_GT(decoration.width, glyphs.width);
    EXPECT_GT(decoration.height, glyphs.height);
    EXPECT_GT(Bounds(quads.front()).width, Bounds(quads.back()).width);
    // Outline and shadow are both black here, so a visible pixel of another colour would mean that
    // the glyphs' colour got into the decoration. Fully transparent pixels are skipped, as their
    // colour is not seen.
    int black = 0, other = 0;
    for (int y = 0; y < decoration.height; ++y)
        for (int x = 0; x < decoration.width; ++x) {
            const std::uint8_t* p = decoration.Pixel(x, y);
            if (p[3] == 0) continue;
            (p[0] == 0 && p[1] == 0 && p[2] == 0 ? black : other) += 1;
        }
    EXPECT_GT(black, 0);
    EXPECT_EQ(other, 0) << "only the outline's and shadow's colour";

    // Without decoration, the text alone.
    text->outlineColor = Color::Clear();
    // A clear colour is what switches a decoration off. With both cleared, no empty quad may be
    // left behind.
    text->shadowColor = Color::Clear();
    quads.clear();
    text->BuildQuads(quads);
    EXPECT_EQ(quads.size(), 1u);
}

// --- Images ---

TEST_F(UiTest, FillAmountCutsTheDrawnImage) {
    struct Case {
        const char* what;
        UIImage::Type type;
        UIImage::FillMethod method;
        // What the number means depends on the method: Left and Right go with horizontal fills,
        // Bottom and Top with vertical ones.
        int origin;
        // A quarter of the 400 width is 100, which from the right starts at 740 - 100 = 640. Half
        // of the 300 height is 150, which from the bottom starts at y 960, because canvas y runs
        // down.
        float amount;
        Rect want;  // canvas rect of the drawn quad; width 0 = nothing drawn
    };
    // The image sits at {340, 810, 400, 300}.
    const Case cases[] = {
        {"simple ignores fill", UIImage::Type::Simple, UIImage::FillMethod::Horizontal, 0, 0.25f, {340, 810, 400, 300}},
        {"from the left", UIImage::Type::Filled, UIImage::FillMethod::Horizontal, UIImage::Left, 0.25f, {340, 810, 100, 300}},
        {"from the right", UIImage::Type::Filled, UIImage::FillMethod::Horizontal, UIImage::Right, 0.25f, {640, 810, 100, 300}},
        {"from the bottom", UIImage::Type::Filled, UIImage::FillMethod::Vertical, UIImage::Bottom, 0.5f, {340, 960, 400, 150}},
        {"from the top", UIImage::Type::Filled, UIImage::FillMethod::Vertical, UIImage::Top, 0.5f, {340, 810, 400, 150}},
        {"empty", UIImage::Type::Filled, UIImage::FillMethod::Horizontal, UIImage::Left, 0, {0, 0, 0, 0}},
    };
    UIImage* image = nullptr;
    Build([&](GameObject* canvas) { image = Element("bar", canvas, kPanelSize)->gameObject()->AddComponent<UIImage>(); });
    // One image serves all cases with no reload or frame between them, so BuildQuads must go by
    // the fields as they are when it is called.
    for (const Case& c : cases) {
        image->type = c.type;
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        std::vector<UIQuad> quads;
        image->BuildQuads(quads);
        // A fill of 0 must give no quad at all, not one of zero width. The continue keeps this
        // case away from the check below, which needs a quad.
        if (c.want.width == 0) {
            EXPECT_TRUE(quads.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(quads.size(), 1u) << c.what;
        EXPECT_TRUE(RectNear(Bounds(quads[0]), c.want)) << c.what;
    }
}

TEST_F(UiTest, FilledSpriteShowsTheMatchingPartOfItsPicture) {
    UIImage* image = nullptr;
    Build([&](GameObject* canvas) {
        image = Element("bar", canvas, kPanelSize)->gameObject()->AddComponent<UIImage>();
        image->sprite = Sprite::Make(Texture::FromImage(engine::Image(80, 60)), 100);
        image->type = UIImage::Type::Filled;
        image->fillMethod = UIImage::FillMethod::Vertical;
        image->fillOrigin = UIImage::Bottom;
        // Picture rows count from the top, so the bottom quarter of 60 rows is the 15 rows from 45
        // on. Cutting the quad without cutting the source in step would squeeze the whole picture
        // into the filled part.
        image->fillAmount = 0.25f;
    });
    std::vector<UIQuad> quads;
    image->BuildQuads(quads);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(RectNear(quads[0].src, {0, 45, 80, 15}));  // the bottom rows of the picture
}

TEST_F(UiTest, RadialFillMasksBySweepAndIsCached) {
    UIImage* image = nullptr;
    Build([&](GameObject* canvas) {
        image = Element("timer", canvas, {200, 200})->gameObject()->AddComponent<UIImage>();
        image->type = UIImage::Type::Filled;
        image->fillMethod = UIImage::FillMethod::Radial360;
        image->fillOrigin = UIImage::RadialTop;
        image->fillAmount = 0.25f;  // clockwise from 12 to 3 o'clock
    });
    std::vector<UIQuad> quads;
    image->BuildQuads(quads);
    ASSERT_EQ(quads.size(), 1u);
    // A quad shares its texture: this one stays whole after the image
    // rebuilds its mask below.
    const TexturePtr quarter = quads[0].tex;
    ASSERT_TRUE(quarter);
    // Reads the mask's alpha at a fraction of its width and height, so the test does not depend on
    // the size the mask is built in. Fractions must stay below 1, since 1 would land just past the
    // last pixel.
    auto alpha = [](const TexturePtr& tex, float fx, float fy) {
        const engine::Image& mask = tex->image();
        return mask.Pixel(int(fx * mask.width), int(fy * mask.height))[3];
    };
    EXPECT_EQ(alpha(quarter, 0.75f, 0.25f), 255);  // top right
    EXPECT_EQ(alpha(quarter, 0.25f, 0.25f), 0);    // top left
    EXPECT_EQ(alpha(quarter, 0.75f, 0.75f), 0);    // bottom right
    // Taken after the first build, so the next checks count just what the later calls add: nothing
    // for an unchanged fill, one for a new amount.
    const int builds = UIImage::MaskBuildCount();
    quads.clear();
    image->BuildQuads(quads);
    EXPECT_EQ(UIImage::MaskBuildCount(), builds);
    // The same texture has to come back, not an equal copy of it.
    EXPECT_EQ(quads[0].tex, quarter);
    image->fillAmount = 0.5f;
    quads.clear();
    image->BuildQuads(quads);
    EXPECT_EQ(UIImage::MaskBuildCount(), builds + 1);
    // Asserted because the checks below read the old and the new mask side by side, which says
    // nothing if they are the same texture.
    ASSERT_NE(quads[0].tex, quarter);
    EXPECT_EQ(alpha(quads[0].tex, 0.75f, 0.75f), 255);  // now to 6 o'clock
    EXPECT_EQ(alpha(quads[0].tex, 0.25f, 0.75f), 0);
    // The mask handed out before is a picture of its own, not redrawn under its holder.
    EXPECT_EQ(alpha(quarter, 0.75f, 0.75f), 0);
}

TEST_F(UiTest, RoundedCornersAreTransparentAtTheCorners) {
    UIImage* image = nullptr;
    Build([&](GameObject* canvas) {
        image = Element("panel", canvas, {400, 200})->gameObject()->AddComponent<UIImage>();
        // The corner pixels lie outside a radius of 40, while the middle of the top edge is 160
        // units from the nearest arc and has to stay fully opaque.
        image->cornerRadius = 40;
    });
    std::vector<UIQuad> quads;
    image->BuildQuads(quads);
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_TRUE(quads[0].tex);
    const engine::Image& img = quads[0].tex->image();
    EXPECT_EQ(img.Pixel(0, 0)[3], 0);
    EXPECT_EQ(img.Pixel(img.width - 1, img.height - 1)[3], 0);
    EXPECT_EQ(img.Pixel(img.width / 2, 0)[3], 255);
    EXPECT_EQ(img.Pixel(img.width / 2, img.height / 2)[3], 255);
    // Building again with the same look must reuse the rounded mask, just as with the radial one.
    const int builds = UIImage::MaskBuildCount();
    quads.clear();
    image->BuildQuads(quads);
    EXPECT_EQ(UIImage::MaskBuildCount(), builds);
}

TEST_F(UiTest, CanvasIsDrawnOverTheWorldThroughTheRenderer) {
    RendererDef def;
    // Headless, so the frame is drawn with no window to show it in. The size is half the 1080 x
    // 1920 canvas each way, so canvas points map to pixels by halving.
    def.headless = true;
    def.windowWidth = 540;
    def.windowHeight = 960;
    ASSERT_TRUE(Renderer::Init(def));
    UIImage* image = nullptr;
    Build([&](GameObject* canvas) {
        RectTransform* rt = Element("bar", canvas, {0, 0});
        rt->Stretch();
        image = rt->gameObject()->AddComponent<UIImage>();
        image->color = Color::Red();
        image->type = UIImage::Type::Filled;
        // Method and origin stay at their defaults, which the samples need to be a horizontal fill
        // from the left. The edge is then at pixel 270, with the samples at 100 and 440 well to
        // either side.
        image->fillAmount = 0.5f;
    });
    engine::Image frame = Renderer::CaptureFrame();
    // The frame is an image of its own and can be read after the shutdown. Shutting down before
    // the checks means that a failed assertion does not leave the renderer running for later
    // tests.
    Renderer::Shutdown();
    ASSERT_EQ(frame.width, 540);
    const std::uint8_t* left = frame.Pixel(100, 480);
    const std::uint8_t* right = frame.Pixel(440, 480);
    EXPECT_GT(left[0], 240);
    EXPECT_LT(left[1], 15);
    // The limit just rules out the fill's red, without tying the test to a particular background
    // colour.
    EXPECT_LT(right[0], 200);  // background shows on the unfilled half
}

// A scene's first frame finds its pictures made by the load: the sprites'
// uploads (a mirrored and a faded one need copies of their own), the canvas
// image and the label's text, so that frame only draws. Without drawn frames
// nothing is made for a frame that never comes.
TEST_F(UiTest, ASceneLoadMakesThePicturesOfItsFirstFrame) {
    if (!Text::FontsAvailable()) GTEST_SKIP() << "no DejaVu fonts installed";
    struct Case {
        const char* what;
        bool drawnFrames;
    };
    const Case cases[] = {{"drawn frames", true}, {"no drawn frames", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RendererDef def;
        def.headless = true;
        // The one setting that differs between the cases: with it off, the renderer is running but
        // no frames are drawn, so the load should prepare nothing.
        def.drawHeadlessFrames = c.drawnFrames;
        ASSERT_TRUE(Renderer::Init(def));
        // Makes a new texture on each call, so sprites of the same size and alpha do not share an
        // upload. The loop steps four bytes a pixel and sets red and alpha, leaving the other
        // channels as the image was created.
        auto solid = [](int w, int h, std::uint8_t alpha) {
            engine::Image img(w, h);
            for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
                img.rgba[i] = 200;
                img.rgba[i + 3] = alpha;
            }
            return Texture::FromImage(std::move(img));
        };
        // Both counters keep running across the cases, so they are read before the load and
        // compared as differences.
        const int uploadsBefore = Renderer::UploadCount(), rendersBefore = Text::RenderCount();
        SceneManager::Register("UiTest", [&] {
            GameObject* cam = GameObject::Create("Main Camera");
            cam->tag = "MainCamera";
            cam->transform.localPosition = {0, 0, -10};
            cam->AddComponent<Camera>()->orthographicSize = 5;
            auto sprite = [](const char* name, TexturePtr tex, Vec3 pos) {
                GameObject* go = GameObject::Create(name);
                go->transform.localPosition = pos;
                auto* r = go->AddComponent<SpriteRenderer>();
                r->sprite = Sprite::Make(std::move(tex), 10);
                return r;
            };
            sprite("plain", solid(20, 10, 255), {0, 2, 0});
            sprite("mirrored", solid(20, 10, 128), {0, 0, 0})->flipX = true;
            sprite("faded", solid(20, 10, 255), {0, -2, 0})->color = {1, 1, 1, 0.5f};
            GameObject* canvas = UI::CreateCanvas("canvas");
            Element("image", canvas, {200, 100}, {0, 400})->gameObject()->AddComponent<UIImage>()->sprite =
                Sprite::Make(solid(8, 8, 255), 10);
            Text* label = Element("label", canvas, {600, 200}, {0, -400})->gameObject()->AddComponent<Text>();
            label->text = "Kick off";
            label->outlineColor = Color::Black();
        });
        SceneManager::LoadSceneNow("UiTest");
        // Read before any frame has run, so whatever was added must come from the load itself.
        const int uploadsLoaded = Renderer::UploadCount(), rendersLoaded = Text::RenderCount();
        if (c.drawnFrames) {
            // plain, mirrored, faded and its blended copy, the image, the
            // label and its outline
            EXPECT_EQ(uploadsLoaded - uploadsBefore, 7);
            // One text gives one rasterisation. Its outline is a separate upload but is not
            // counted as a text render.
            EXPECT_EQ(rendersLoaded - rendersBefore, 1);
        } else {
            EXPECT_EQ(uploadsLoaded, uploadsBefore);
            EXPECT_EQ(rendersLoaded, rendersBefore);
        }
        if (c.drawnFrames) {
            Engine::Frame(dt);
            // The first frame must add no upload and no text render; anything missed by the load
            // would show up here.
            EXPECT_EQ(Renderer::UploadCount(), uploadsLoaded);
            EXPECT_EQ(Text::RenderCount(), rendersLoaded);
        }
        // Shuts the renderer down and then repeats the fixture's reset and install, so the second
        // case starts from the same state as the first.
        Renderer::Shutdown();
        Engine::Reset(true);
        UI::Install();
    }
}

// --- Layout ---

TEST_F(UiTest, GridLayoutPlacesActiveChildrenInCells) {
    struct Case {
        const char* what;
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Constraint constraint;
        TextAnchor align;
        // The first cell shows where the block starts and the fourth shows the step to the next
        // row, as all three cases have three columns: 815 + 50 + 10 = 875.
        Vec2 firstTopLeft, fourthTopLeft;
    };
    // Panel {340, 810, 400, 300}; cells 100 x 50, spacing 10, padding 5; 5 active children.
    const Case cases[] = {
        {"three columns", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Constraint::FixedColumnCount,
         TextAnchor::UpperLeft, {345, 815}, {345, 875}},
        {"from the top right", GridLayoutGroup::Corner::UpperRight, GridLayoutGroup::Constraint::FixedColumnCount,
         TextAnchor::UpperLeft, {565, 815}, {565, 875}},
        {"flexible, centred", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Constraint::Flexible,
         TextAnchor::MiddleCenter, {380, 905}, {380, 965}},
    };
    for (const Case& c : cases) {
        GridLayoutGroup* grid = nullptr;
        std::vector<RectTransform*> cells;
        Build([&](GameObject* canvas) {
            RectTransform* panel = Element("gridLayout", canvas, kPanelSize);
            grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
            for (int i = 0; i < 6; ++i) cells.push_back(Element("day" + std::to_string(i), panel->gameObject(), {10, 10}));
        });
        // The third child is switched off and also taken out of the list. The fourth entry is then
        // the fourth active child, which fills the first cell of the second row only if the grid
        // leaves no gap for the inactive one.
        cells[2]->gameObject()->SetActive(false);
        cells.erase(cells.begin() + 2);
        grid->cellSize = {100, 50};
        grid->spacing = {10, 10};
        grid->padding = {5, 5, 5, 5};
        // From the upper right the block keeps its place and the order within a row is reversed,
        // so the first child goes to the third column: 345 + 2 x 110 = 565.
        grid->startCorner = c.corner;
        grid->constraint = c.constraint;
        // Set in all cases, but the flexible one gets its three columns from the width: three
        // cells with two gaps take 320 of the 390 inside the padding, and a fourth would need 430.
        grid->constraintCount = 3;
        // Moves the whole block within the padded area of 390 x 290. Centred vertically, the 320 x
        // 110 block starts at x 345 + 35 = 380, and at y 815 + 90 = 905.
        grid->childAlignment = c.align;
        // Lays the grid out at once, so the changed fields take effect without running a frame.
        LayoutRebuilder::ForceRebuildLayoutImmediate(grid->GetComponent<RectTransform>());
        Rect first = cells[0]->WorldRect(), fourth = cells[3]->WorldRect();
        EXPECT_TRUE(RectNear(first, {c.firstTopLeft.x, c.firstTopLeft.y, 100, 50})) << c.what;
        EXPECT_TRUE(RectNear(fourth, {c.fourthTopLeft.x, c.fourthTopLeft.y, 100, 50})) << c.what;
    }
}

TEST_F(UiTest, GridIsRebuiltEveryFrame) {
    RectTransform* late = nullptr;
    Build([&](GameObject* canvas) {
        RectTransform* panel = Element("gridLayout", canvas, kPanelSize);
        auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 100};
        Element("a", panel->gameObject(), {10, 10});
        late = Element("b", panel->gameObject(), {10, 10});
    });
    // One frame runs without the child, so its right place afterwards can only come from a new
    // layout pass. It then takes the second cell, one cell width from the panel's left edge: 340 +
    // 100 = 440.
    late->gameObject()->SetActive(false);
    Engine::Frame(dt);
    late->gameObject()->SetActive(true);
    Engine::Frame(dt);
    EXPECT_TRUE(RectNear(late->WorldRect(), {440, 810, 100, 100}));
}

// A frame's layout walks each canvas parents first: a grid in a cell of
// another grid lays its own cells out in the cell's new size, in the same
// frame, and a button in that cell shows its state.
TEST_F(UiTest, AGridInAGridCellIsLaidOutInTheCellsSizeInTheSameFrame) {
    RectTransform* inner = nullptr;
    std::vector<RectTransform*> items;
    Button* button = nullptr;
    Build([&](GameObject* canvas) {
        RectTransform* panel = Element("outer", canvas, kPanelSize);
        auto* outer = panel->gameObject()->AddComponent<GridLayoutGroup>();
        outer->cellSize = {200, 100};
        inner = Element("inner", panel->gameObject(), {10, 10});
        auto* grid = inner->gameObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {90, 40};  // two fit across a 200-wide cell, one across the 10 it starts with
        for (int i = 0; i < 2; ++i) items.push_back(Element("item" + std::to_string(i), inner->gameObject(), {5, 5}));
        button = items[1]->gameObject()->AddComponent<Button>();
        // Added after the button on the same object, so the button's target cannot be an image
        // looked up just at the moment the button was added.
        items[1]->gameObject()->AddComponent<UIImage>();
    });
    button->interactable = false;
    // A single frame on purpose: a second one would hide a wrong order, since the inner grid would
    // by then find its new size already set.
    Engine::Frame(dt);
    EXPECT_TRUE(RectNear(inner->WorldRect(), {340, 810, 200, 100}));
    EXPECT_TRUE(RectNear(items[0]->WorldRect(), {340, 810, 90, 40}));
    // The second item belongs beside the first, at 340 + 90 = 430. Had the inner grid still been
    // 10 wide, it would have been put in a row below.
    EXPECT_TRUE(RectNear(items[1]->WorldRect(), {430, 810, 90, 40})) << "laid out before its cell was";
    EXPECT_EQ(button->Target()->stateTint, button->disabledColor);
}

// --- Slider ---

TEST_F(UiTest, SliderDragSetsTheClampedValue) {
    Slider* slider = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> changes;
    Build([&](GameObject* canvas) {
        RectTransform* rt = Element("slider", canvas, {400, 40});  // x 340 .. 740
        slider = rt->gameObject()->AddComponent<Slider>();
        rt->gameObject()->AddComponent<UIImage>();
        RectTransform* fill = Element("fill", rt->gameObject(), {0, 0});
        // The fill lies over the slider, so it is taken out of the hit test to keep it from
        // getting in the way of the press.
        fill->gameObject()->AddComponent<UIImage>()->raycastTarget = false;
        handle = Element("handle", rt->gameObject(), {40, 40});
        slider->fillRect = fill;
        slider->handleRect = handle;
        slider->onValueChanged.Add([&](float v) { changes.push_back(v); });
    });
    // A press alone already sets the value: (440 - 340) / 400 = 0.25.
    Press({440, 960});
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // Far below the slider, yet the drag goes on and only x counts: (640 - 340) / 400 = 0.75.
    Move({640, 1500});
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    Move({2000, 960});
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    Release({2000, 960});
    // Three changes and no fourth, because the release happens where the last move ended and
    // leaves the value alone. Exact comparison works, as these values have exact float forms.
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 1.0f);

    slider->maxValue = 10;
    slider->wholeNumbers = true;
    // 0.35 of a range of 10 is 3.5, which whole numbers round to 4.
    Click({480, 960});  // 0.35 of the way
    EXPECT_FLOAT_EQ(slider->value(), 4.0f);
    Engine::Frame(dt);
    // The handle's anchor holds the value's share of the range, 4 / 10. It follows the rounded
    // value and not the pointer, which was at 0.35.
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.4f);

    slider->interactable = false;
    Click({700, 960});
    EXPECT_FLOAT_EQ(slider->value(), 4.0f);
    // Being not interactable blocks the pointer but not code. The value is still clamped, so -3
    // becomes the minimum of 0.
    slider->SetValue(-3);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
}

// --- Script support ---

TEST_F(UiTest, DumpListsActiveElementsWithTheirState) {
    Build([&](GameObject* canvas) {
        RectTransform* b = Element("playButton", canvas, {200, 100}, {0, 300});
        b->gameObject()->AddComponent<UIImage>()->color = Color::Hex(0x3cc46b);
        b->gameObject()->AddComponent<Button>();
        Element("label", b->gameObject(), {200, 100})->gameObject()->AddComponent<Text>()->text = "PLAY";
        RectTransform* off = Element("homeButton", canvas, {200, 100});
        off->gameObject()->AddComponent<UIImage>();
        off->gameObject()->AddComponent<Button>()->interactable = false;
        Element("gone", canvas, {10, 10})->gameObject()->AddComponent<UIImage>();
        auto* bar = Element("bar", canvas, {10, 10})->gameObject()->AddComponent<UIImage>();
        bar->type = UIImage::Type::Filled;
        bar->fillAmount = 0.4f;
        Element("blank", canvas, {10, 10})->gameObject()->AddComponent<Text>();
    });
    GameObject::Find("gone")->SetActive(false);
    nlohmann::json dump = UI::DumpUi();
    // Returns a copy of the first entry with that name, or a null value if there is none. It holds
    // dump by reference, so it searches the newer dump once that is assigned below.
    auto find = [&](const std::string& name) -> nlohmann::json {
        for (auto& e : dump)
            if (e["name"] == name) return e;
        return nullptr;
    };
    nlohmann::json play = find("playButton");
    ASSERT_FALSE(play.is_null());
    EXPECT_EQ(play["type"], "Button");
    // The button has no text of its own; the entry takes it from the Text on its child.
    EXPECT_EQ(play["text"], "PLAY");
    EXPECT_EQ(play["visible"], true);
    EXPECT_EQ(play["interactable"], true);
    EXPECT_FLOAT_EQ(play["rect"]["x"].get<float>(), 440);
    // The centre is at y 960 - 300 = 660, and half the height of 100 above it gives the top edge
    // of 610.
    EXPECT_FLOAT_EQ(play["rect"]["y"].get<float>(), 610);
    // Colours are dumped as fractions: the middle byte of the hex value is green, 0xc4, which is
    // 196 / 255 or about 0.769.
    EXPECT_NEAR(play["color"][1].get<float>(), 0xc4 / 255.0, 1e-4);
    EXPECT_EQ(find("label")["type"], "Text");
    EXPECT_EQ(find("homeButton")["interactable"], false);
    EXPECT_NEAR(find("bar")["fill"].get<float>(), 0.4f, 1e-6);
    EXPECT_TRUE(find("gone").is_null());
    // `text` is what the element shows: "" for an empty text, none at all
    // for a picture or a button without a label.
    EXPECT_EQ(find("blank")["text"], "");
    EXPECT_FALSE(find("bar").contains("text"));
    EXPECT_FALSE(find("homeButton").contains("text"));

    // The button is active and on screen, so not being interactable is what rules it out.
    EXPECT_EQ(UI::FindClickableButton("homeButton"), nullptr);
    GameObject* playObj = UI::FindClickableButton("playButton");
    // A panel slid off-screen is not visible and its buttons are not clickable.
    auto* playRect = playObj->GetComponent<RectTransform>();
    // Puts the centre at x 540 + 2000 = 2540, past the canvas's right edge at 1080, while the
    // object itself stays active.
    playRect->anchoredPosition = {2000, 300};
    // A dump is a snapshot, so a new one is needed to see the move.
    dump = UI::DumpUi();
    EXPECT_EQ(find("playButton")["visible"], false);
    EXPECT_EQ(UI::FindClickableButton("playButton"), nullptr);
    playRect->anchoredPosition = {0, 300};
    playObj = UI::FindClickableButton("playButton");
    ASSERT_NE(playObj, nullptr);
    // The centre comes in the same canvas coordinates the pointer takes, so a script can pass it
    // straight to a click.
    Vec2 c = UI::CenterOf(playObj);
    EXPECT_FLOAT_EQ(c.x, 540);
    EXPECT_FLOAT_EQ(c.y, 660);
    int clicks = 0;
    playObj->GetComponent<Button>()->onClick.Add([&] { ++clicks; });
    Click(c);
    EXPECT_EQ(clicks, 1);
}

// --- Tweens ---

TEST_F(UiTest, UiTweensMoveRectsAndFadeGraphics) {
    RectTransform* rt = nullptr;
    UIImage* image = nullptr;
    Build([&](GameObject* canvas) {
        rt = Element("hint", canvas, {100, 100});
        image = rt->gameObject()->AddComponent<UIImage>();
    });
    // Four tweens run side by side, three of them on different fields of two components, to show
    // that they do not disturb one another.
    DOAnchorPosY(rt, 8, 0.5f);
    DOSizeDelta(rt, {200, 50}, 0.5f);
    // Linear easing makes the halfway value predictable: alpha is near 0.5 after 0.25 of the 0.5
    // seconds. The wide limits below allow for where the frame steps happen to fall.
    DOFade(image, 0, 0.5f).SetEase(Ease::Linear);
    DOFillAmount(image, 0.2f, 0.5f);
    Engine::RunFor(0.25f);
    EXPECT_GT(image->color.a, 0.3f);
    EXPECT_LT(image->color.a, 0.7f);
    // Brings the total to 0.65 seconds, past the end of all four, so the checks can ask for the
    // exact end values.
    Engine::RunFor(0.4f);
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, 8);
    EXPECT_EQ(rt->sizeDelta, Vec2(200, 50));
    EXPECT_FLOAT_EQ(image->color.a, 0);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.2f);

    // Created straight into the running scene, to show that a fade also works on a sprite out in
    // the world and not just on UI graphics.
    GameObject* world = GameObject::Create("sprite");
    auto* sprite = world->AddComponent<SpriteRenderer>();
    DOFade(sprite, 0.5f, 0.1f);
    Engine::RunFor(0.2f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);

    DOScale(rt, 2, 1.0f);
    DOColor(image, Color::Red(), 1.0f);
    EXPECT_TRUE(Tweens::IsTweening(rt));
    // Both tweens are still running and their targets sit on the same object. Killing by the rect
    // must stop its scale tween and leave the image's colour tween alone.
    Tweens::Kill(rt);
    EXPECT_FALSE(Tweens::IsTweening(rt));
    EXPECT_TRUE(Tweens::IsTweening(image));
}
