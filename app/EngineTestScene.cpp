/*
 * Builds a scene that exercises the engine's drawing and input by hand: world sprites painted at
 * run time, and a canvas with text, fill bars, buttons, a slider and a grid. Registration only
 * hands the builder to the scene manager, which runs it when the scene loads. World sprites go
 * from MakeSprite, which paints a texture, to WorldSprite, which places it. UI parts start as an
 * Element with an anchor and a size, then get a Panel or a Label. After the build, the code left
 * to run is the count button's and the slider's listeners, which change labels through Refs.
 */
#include "app/EngineTestScene.h"

#include <algorithm>
#include <memory>
#include <string>

#include "art/Canvas.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UiTweens.h"
#include "uikit/ScreenKit.h"

using namespace engine;

namespace {

const Color kNavy = Color::Hex(0x1d2b4a);
const Color kGreen = Color::Hex(0x3cc46b);
const Color kGold = Color::Hex(0xffc93c);
const Color kRed = Color::Hex(0xff5a5f);

// Texture pixels per world unit, read as the sprites are made. A display scale of zero or less
// counts as 0.5, giving 96, so that a sprite never gets an empty size from it.
float PixelsPerUnit() {
    float s = Renderer::DisplayScale();
    return 192.0f * (s > 0 ? s : 0.5f);
}

// --- World sprites ---

enum class Shape { Box, Disc, RoundBox };

// The same ppu sizes the canvas and goes to the sprite, so the world size holds at any display
// scale, but for rounding down: 0.4 by 2.2 units at 96 pixels per unit paints 38 by 211 pixels.
// Tiny shapes still get 2 pixels a side. A Box ignores `outline`.
SpritePtr MakeSprite(Shape shape, float wUnits, float hUnits, Color fill, Color outline) {
    const float ppu = PixelsPerUnit();
    const int w = std::max(2, int(wUnits * ppu)), h = std::max(2, int(hUnits * ppu));
    art::Canvas c(w, h);
    const float line = std::max(1.0f, 0.03f * ppu);
    // The stroked shapes are drawn in by one line width, so that the outline stays inside the
    // texture instead of being cut at its edge. A Box has no outline and fills the texture to the
    // edges.
    switch (shape) {
        case Shape::Box: c.Rect(0, 0, float(w), float(h)); break;
        case Shape::Disc: c.Ellipse(w * 0.5f, h * 0.5f, w * 0.5f - line, h * 0.5f - line); break;
        case Shape::RoundBox: c.RoundedRect(line, line, w - 2 * line, h - 2 * line, 0.2f * std::min(w, h)); break;
    }
    c.Fill(fill, shape != Shape::Box);
    if (shape != Shape::Box) c.Stroke(outline, line);
    return Sprite::Make(Texture::FromImage(c.ToImage(), "enginetest"), ppu);
}

void WorldSprite(const std::string& name, SpritePtr sprite, Vec3 pos, int order) {
    GameObject* go = GameObject::Create(name);
    go->transform.localPosition = pos;
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->sortingOrder = order;
}

// --- UI helpers ---

RectTransform* RectOf(GameObject* go) { return go->GetComponent<RectTransform>(); }

// Anchors the element to a single point of its parent, so `size` is its real size and `pos` an
// offset from that point. Callers that pass a zero size change the anchors afterwards.
GameObject* Element(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* go = UI::CreateElement(name, parent);
    RectTransform* rt = RectOf(go);
    rt->SetAnchors(anchor);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

// The text stretches over its parent, so the parent's size sets the box it is aligned in. Callers
// use the returned Text for further styling.
Text* Label(const std::string& name, GameObject* parent, const std::string& s, float size, Color color,
            TextAnchor align = TextAnchor::MiddleCenter) {
    GameObject* go = UI::CreateElement(name, parent);
    RectOf(go)->Stretch();
    auto* t = go->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    return t;
}

// A radius of half the height gives round ends, and half a square's side gives a disc: the 180 by
// 180 dial uses 90.
UIImage* Panel(GameObject* go, Color color, float radius) {
    auto* img = go->AddComponent<UIImage>();
    img->color = color;
    img->cornerRadius = radius;
    return img;
}

void BuildEngineTestScene() {
    kit::MainCamera()->backgroundColor = Color::Hex(0x8fd3ff);

    // The street: pavement at the bottom, asphalt in the middle, a zebra, some props.
    WorldSprite("pavement", MakeSprite(Shape::Box, 5.7f, 2.0f, Color::Hex(0xc9c2b6), kNavy), {0, -4, 0}, 0);
    // Spans y from -3 to 3.3, so its lower edge meets the top of the pavement, which spans -5 to
    // -3. Move or resize both together.
    WorldSprite("asphalt", MakeSprite(Shape::Box, 5.7f, 6.3f, Color::Hex(0x5b6470), kNavy), {0, 0.15f, 0}, 0);
    for (int i = 0; i < 5; ++i)
        WorldSprite("zebra" + std::to_string(i), MakeSprite(Shape::Box, 0.4f, 2.2f, Color::Hex(0xf3f1ea), kNavy),
                    {-2.0f + i * 1.0f, -1.0f, 0}, 1);
    WorldSprite("ball", MakeSprite(Shape::Disc, 0.5f, 0.5f, Color::White(), kNavy), {0, -3.6f, 0}, 10);
    WorldSprite("goldDisc", MakeSprite(Shape::Disc, 0.8f, 0.8f, kGold, Color::Hex(0x8a5a00)), {-1.6f, 1.8f, 0}, 5);
    WorldSprite("redBox", MakeSprite(Shape::RoundBox, 1.2f, 0.7f, kRed, Color::Hex(0x7a1c20)), {1.4f, 1.6f, 0}, 6);

    GameObject* canvas = UI::CreateCanvas("Canvas");

    // Title over the top of the street, outlined for legibility.
    Text* title = Label("titleText", Element("title", canvas, {0.5f, 1}, {0, -110}, {1000, 120}), "Engine test", 80,
                        Color::White());
    title->bold = true;
    title->outlineColor = kNavy;
    title->outlineWidth = 4;

    // A rounded card with wrapped, left-aligned text.
    GameObject* card = Element("card", canvas, {0.5f, 1}, {0, -330}, {960, 260});
    Panel(card, Color(1, 1, 1, 0.92f), 40);
    Text* body = Label("infoText", card,
                       "Wrapped text in a rounded card. Swipe the slider, tap the button, and watch the bars fill.",
                       40, kNavy, TextAnchor::MiddleLeft);
    // Replaces the margin-free stretch from Label, keeping the text 30 off the card's edges.
    RectOf(body->gameObject())->Stretch(30);

    // Fill bars: horizontal and radial.
    GameObject* barBack = Element("barBack", canvas, {0.5f, 0.5f}, {-150, 380}, {600, 60});
    Panel(barBack, Color(0, 0, 0, 0.45f), 30);
    GameObject* bar = Element("powerBar", barBack, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Leaves a rim of 6 on each side: 60 high becomes 48, which is why the radius is 24 and not
    // 30.
    RectOf(bar)->Stretch(6);
    UIImage* fill = Panel(bar, kGreen, 24);
    fill->type = UIImage::Type::Filled;
    fill->fillAmount = 0.65f;

    GameObject* dial = Element("timerDial", canvas, {0.5f, 0.5f}, {340, 380}, {180, 180});
    Panel(dial, Color(0, 0, 0, 0.45f), 90);
    GameObject* dialFill = Element("timerFill", dial, {0.5f, 0.5f}, {0, 0}, {160, 160});
    UIImage* radial = Panel(dialFill, kGold, 80);
    radial->type = UIImage::Type::Filled;
    radial->fillMethod = UIImage::FillMethod::Radial360;
    radial->fillOrigin = UIImage::RadialTop;
    radial->fillAmount = 0.7f;

    // A button that counts its clicks into its label, and a greyed one.
    GameObject* countButton = Element("countButton", canvas, {0.5f, 0.5f}, {-230, 170}, {420, 140});
    Panel(countButton, kGreen, 36);
    Text* countLabel = Label("countLabel", countButton, "Clicks: 0", 52, Color::White());
    countLabel->bold = true;
    countLabel->shadowColor = Color(0, 0, 0, 0.35f);
    auto* button = countButton->AddComponent<Button>();
    // The listener shares ownership of the count, so it outlives this function and each build of
    // the scene starts from zero.
    auto clicks = std::make_shared<int>(0);
    Ref<Text> labelRef = countLabel;
    Ref<RectTransform> buttonRect = RectOf(countButton);
    button->onClick.Add([clicks, labelRef, buttonRect] {
        ++*clicks;
        if (Text* t = labelRef.get()) t->text = "Clicks: " + std::to_string(*clicks);
        if (RectTransform* rt = buttonRect.get()) {
            // The scale is set outright, not multiplied, so quick clicks do not make the button
            // grow beyond 1.08.
            rt->gameObject()->transform.localScale = {1.08f, 1.08f, 1};
            DOScale(rt, 1.0f, 0.2f);
        }
    });

    GameObject* offButton = Element("disabledButton", canvas, {0.5f, 0.5f}, {230, 170}, {420, 140});
    Panel(offButton, kRed, 36);
    Label("offLabel", offButton, "Disabled", 52, Color::White())->bold = true;
    offButton->AddComponent<Button>()->interactable = false;

    // A slider with a value readout.
    GameObject* sliderObj = Element("slider", canvas, {0.5f, 0.5f}, {0, -20}, {800, 40});
    Panel(sliderObj, Color(0, 0, 0, 0.45f), 20);
    GameObject* fillArea = Element("fillArea", sliderObj, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectOf(fillArea)->Stretch();
    GameObject* sliderFill = Element("fill", fillArea, {0, 0.5f}, {0, 0}, {0, 0});
    // Anchored along the whole left edge of the area, the fill takes the area's full height
    // although its own size is zero.
    RectOf(sliderFill)->anchorMin = {0, 0};
    RectOf(sliderFill)->anchorMax = {0, 1};
    // The fill and the handle pass up pointer hits, leaving them to the track panel on the
    // slider's own object.
    Panel(sliderFill, kGold, 20)->raycastTarget = false;
    GameObject* handleArea = Element("handleArea", sliderObj, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectOf(handleArea)->Stretch();
    GameObject* handle = Element("handle", handleArea, {0, 0.5f}, {0, 0}, {80, 80});
    Panel(handle, Color::White(), 40)->raycastTarget = false;
    auto* slider = sliderObj->AddComponent<Slider>();
    slider->fillRect = RectOf(sliderFill);
    slider->handleRect = RectOf(handle);
    // The range is set before the value below, so that 40 falls inside it.
    slider->maxValue = 100;
    slider->wholeNumbers = true;
    Text* readout = Label("sliderValue", Element("sliderLabel", canvas, {0.5f, 0.5f}, {0, -90}, {800, 60}), "Value: 40",
                          40, Color::White());
    readout->outlineColor = kNavy;
    readout->outlineWidth = 3;
    Ref<Text> readoutRef = readout;
    slider->onValueChanged.Add([readoutRef](float v) {
        if (Text* t = readoutRef.get()) t->text = "Value: " + std::to_string(int(v));
    });
    // No listener runs here, so the readout's starting text must name the same value.
    slider->SetValueWithoutNotify(40);

    // A grid of day cells, filled from the top left, three columns, centred.
    GameObject* gridObj = Element("gridLayout", canvas, {0.5f, 0.5f}, {0, -400}, {900, 420});
    Panel(gridObj, Color(1, 1, 1, 0.25f), 30)->raycastTarget = false;
    auto* grid = gridObj->AddComponent<GridLayoutGroup>();
    // Three columns take 3 * 260 + 2 * 24 + 40 of padding = 868 of the 900 width; two rows take 2
    // * 170 + 24 + 40 = 404 of the 420 height. Larger cells or a third row would not fit.
    grid->cellSize = {260, 170};
    grid->spacing = {24, 24};
    grid->padding = {20, 20, 20, 20};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->childAlignment = TextAnchor::MiddleCenter;
    const Color cellColors[] = {kGreen, kGold, kRed, Color::Hex(0x5b8def), Color::Hex(0x9b6bd6), Color::White()};
    // The count must match cellColors, which is indexed without a check. The last cell is white,
    // so its label is navy to stay readable.
    for (int i = 0; i < 6; ++i) {
        // The 10 by 10 size is a placeholder: the grid lays its children out by cellSize.
        GameObject* cell = Element("day" + std::to_string(i + 1), gridObj, {0.5f, 0.5f}, {0, 0}, {10, 10});
        Panel(cell, cellColors[i], 24)->raycastTarget = false;
        Label("dayLabel", cell, "Day " + std::to_string(i + 1), 44, i == 5 ? kNavy : Color::White())->bold = true;
    }
}

}  // namespace

// Boot looks for this exact name before registering, so change it in both places.
void RegisterEngineTestScene() { SceneManager::Register("EngineTest", BuildEngineTestScene); }
