/*
 * Builds UI elements in code: a screen grows as a tree of handles from the canvas down. A child is
 * first created and placed by a Spot, then given its image, text or button, so the larger builders
 * are short chains of the simple ones. Pictures take one path: an Art function paints for the
 * spot's size and the current scale, the image becomes a sprite at that same scale, and the sprite
 * is put on the element. Handles hold plain pointers and own nothing, so each is usable only while
 * its object exists.
 */
#include "uikit/ScreenKit.h"

#include "engine/ui/TextField.h"

#include "engine/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIImage.h"

namespace kit {

// Overwrites all five layout values, so nothing of an earlier placement survives. The object must
// already carry a RectTransform.
engine::RectTransform* Place(engine::GameObject* go, const Spot& spot) {
    auto* rect = go->GetComponent<engine::RectTransform>();
    rect->anchorMin = spot.anchorMin;
    rect->anchorMax = spot.anchorMax;
    rect->pivot = spot.pivot;
    rect->anchoredPosition = spot.pos;
    rect->sizeDelta = spot.size;
    return rect;
}

// Only edge.y decides the direction, so a corner would count as a top or bottom edge. The edge
// doubles as the pivot, which makes the band grow inwards: Strip(Top, 100) spans x 0 to 1 at y 1
// and hangs 100 units down.
Spot Strip(Vec2 edge, float thickness) {
    // Across the parent for the top and bottom edges, up it for the sides.
    const bool across = edge.y != 0.5f;
    const Vec2 min = across ? Vec2{0, edge.y} : Vec2{edge.x, 0};
    const Vec2 max = across ? Vec2{1, edge.y} : Vec2{edge.x, 1};
    return {min, max, edge, {}, across ? Vec2{0, thickness} : Vec2{thickness, 0}};
}

float Scale() {
    // Before a view exists (no device yet) pictures are made for the default window.
    const float s = engine::Renderer::DisplayScale();
    // At 0.5 a 600-unit-wide button is painted 300 pixels wide. The fallback also keeps a zero
    // scale from reaching the painters.
    return s > 0 ? s : 0.5f;
}

engine::SpritePtr Sprite(engine::Image image, const std::string& name) {
    return engine::Sprite::Make(engine::Texture::FromImage(std::move(image), name), Scale());
}

// Only the width of the placed size is used, as the picture is round; the height is ignored.
Art RoundButton(art::hud::ButtonColor color, art::hud::Icon icon) {
    return [=](Vec2 size, float scale) { return art::hud::RoundButton(size.x, color, icon, scale); };
}

// The label is captured by copy, so the returned function may outlive the caller's string.
Art RectButton(art::hud::ButtonColor color, art::hud::Icon icon, const std::string& label) {
    return [=](Vec2 size, float scale) { return art::hud::RectButton(size.x, size.y, color, icon, label, scale); };
}

Art Pill() {
    return [](Vec2 size, float scale) { return art::hud::Panel(size.x, size.y, scale); };
}

// --- Node ---

engine::RectTransform* Node::rect() const { return go_->GetComponent<engine::RectTransform>(); }

const Node& Node::Hide() const {
    go_->SetActive(false);
    return *this;
}

Node Node::Element(const std::string& name, const Spot& spot) const {
    engine::GameObject* go = engine::UI::CreateElement(name, go_);
    Place(go, spot);
    return go;
}

Node Node::Veil(const std::string& name, Color color, bool takesInput) const {
    Node veil = Element(name, Fill());
    auto* img = veil.Add<engine::UIImage>();
    img->color = color;
    img->raycastTarget = takesInput;
    return veil;
}

Node Node::Frame(const std::string& name, const Spot& spot, const FrameStyle& style) const {
    Node frame = Element(name, spot);
    auto* img = frame.Add<engine::UIImage>();
    img->color = style.color;
    img->cornerRadius = style.radius;
    img->raycastTarget = style.takesInput;
    return frame;
}

engine::Text* Node::Text(const std::string& text, const TextStyle& style) const {
    auto* t = go_->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = style.size;
    t->bold = true;
    t->color = style.color;
    t->alignment = style.align;
    t->wrap = style.wrap;
    t->outlineColor = style.outlineColor;
    // An explicit width of 0 is kept and means no outline; only an unset one is derived, so size
    // 50 gives 4 units.
    t->outlineWidth = style.outlineWidth.value_or(style.size * 0.08f);
    t->shadowColor = style.shadowColor;
    t->shadowOffset = {0, -style.size * 0.06f};
    return t;
}

engine::Text* Node::Label(const std::string& name, const Spot& spot, const std::string& text,
                          const TextStyle& style) const {
    return Element(name, spot).Text(text, style);
}

engine::UIImage* Node::Show(engine::SpritePtr sprite, bool takesInput) const {
    auto* img = go_->AddComponent<engine::UIImage>();
    img->sprite = std::move(sprite);
    img->preserveAspect = true;
    img->raycastTarget = takesInput;
    return img;
}

// Unlike Show, this leaves preserveAspect unset, so the sprite may be distorted to fill the rect.
engine::UIImage* Node::Backdrop(engine::SpritePtr sprite, bool takesInput) const {
    auto* img = go_->AddComponent<engine::UIImage>();
    img->sprite = std::move(sprite);
    img->raycastTarget = takesInput;
    return img;
}

engine::UIImage* Node::Picture(const std::string& name, const Spot& spot, engine::SpritePtr sprite,
                               bool takesInput) const {
    return Element(name, spot).Show(std::move(sprite), takesInput);
}

engine::UIImage* Node::Picture(const std::string& name, const Spot& spot, engine::Image picture,
                               bool takesInput) const {
    return Picture(name, spot, Sprite(std::move(picture), name), takesInput);
}

// Needs a spot whose two anchors coincide. For a stretched one, size is only what is added to the
// span, {0, 0} for Fill(), and the picture would be painted for that.
engine::UIImage* Node::Picture(const std::string& name, const Spot& spot, const Art& art, bool takesInput) const {
    return Picture(name, spot, art(spot.size, Scale()), takesInput);
}

engine::Button* Node::Clickable(std::function<void()> onClick, engine::UIImage* target) const {
    auto* button = go_->AddComponent<engine::Button>();
    if (target) button->targetGraphic = target;
    button->onClick.Add(std::move(onClick));
    return button;
}

engine::TextField* Node::Field(const std::string& name, const Spot& spot, const std::string& placeholder,
                               float textSize) const {
    Node box = Frame(name, spot, {Color::Hex(0xf4f1e8), 24, true});
    auto* boxImage = box.object()->GetComponent<engine::UIImage>();
    // The inset of 28 on both sides leaves 544 units for text in a 600-unit box. The outline width
    // is set to zero explicitly, since unset it would become 8% of the text size.
    engine::Text* shown = box.Label(name + "Text", Fill(28), placeholder,
                                    {.size = textSize, .color = art::hud::Navy(), .align = engine::TextAnchor::MiddleLeft,
                                     .outlineColor = Color::Clear(), .outlineWidth = 0.0f,
                                     .shadowColor = Color::Clear()});
    auto* field = box.Add<engine::TextField>();
    field->placeholder = placeholder;
    field->textComponent = shown;
    field->textColor = art::hud::Navy();
    field->placeholderColor = Color::Hex(0x1d2b4a, 0.45f);
    // The click handler holds a Ref and checks it on each click, so it does nothing once the field
    // is gone.
    engine::Ref<engine::TextField> keep = field;
    box.Clickable(
        [keep] {
            if (auto* f = keep.get()) f->Focus();
        },
        boxImage);
    return field;
}

engine::Button* Node::Button(const std::string& name, const Spot& spot, engine::Image picture,
                             std::function<void()> onClick) const {
    Node button = Element(name, spot);
    // Show is evaluated as an argument, so the image exists before the Button is added. It takes
    // input so that presses land on it.
    return button.Clickable(std::move(onClick), button.Show(Sprite(std::move(picture), name), true));
}

engine::Button* Node::Button(const std::string& name, const Spot& spot, const Art& art,
                             std::function<void()> onClick) const {
    return Button(name, spot, art(spot.size, Scale()), std::move(onClick));
}

PanelFrame Panel(Node parent, const PanelDef& def) {
    Node root = parent.Veil(def.name + "Panel", def.veil);
    // The card is a child of the veil, so hiding root hides the whole panel.
    Node card = root.Frame(def.name + "Card", At(Centre, def.pos, def.size), def.card);
    if (!def.title.empty())
        card.Label(def.name + "Title", At(Top, {0, -130}, {def.size.x - 100, 150}), def.title,
                   {.size = 120, .color = art::hud::Gold()});
    return {root, card};
}

Node Canvas(const std::string& name, int sortingOrder) { return engine::UI::CreateCanvas(name, sortingOrder); }

engine::Camera* MainCamera() {
    auto* go = engine::GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->transform.localPosition = {0, 0, -10};
    auto* camera = go->AddComponent<engine::Camera>();
    // This is half the visible height, hence 10 world units in all.
    camera->orthographicSize = 5;
    return camera;
}

}  // namespace kit
