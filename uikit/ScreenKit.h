#pragma once
// The screen kit: the pieces every screen, panel and overlay is built from —
// placement, labels, pictures, picture buttons, veils, panel frames, the
// canvas and the camera — in the game's looks. It sits just above the engine
// and the art, so services (the house adverts) build with it as well as the
// scene builders; the game's own pieces on top of it (the message popup) are
// in scenes/ScreenKit.h.
//
// A panel reads top-down, one line an element:
//
//   auto [root, card] = kit::Panel(canvas, {.name = "pause", .title = "Paused"});
//   auto* panel = root.Add<PausePanel>();
//   card.Label("hint", kit::At(kit::Centre, {0, 250}, {700, 80}), "Take a breath", {.size = 50});
//   card.Button("playButton", kit::At(kit::Centre, {0, 110}, {600, 170}),
//               kit::RectButton(hud::ButtonColor::Green, hud::Icon::Play, "Resume"),
//               kit::Call(panel, &PausePanel::OnPlayButtonClicked));
//   root.Hide();
//
// Canvas units throughout: 1080 x 1920, positions y up from the anchor.
#include <functional>
#include <optional>
#include <string>

#include "art/Hud.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UiTypes.h"

namespace engine {
class Camera;
class TextField;
}  // namespace engine

namespace kit {

using engine::Color;
using engine::Vec2;

// --- Placement ---

/// Points of a parent's rect (0..1, bottom-left origin).
inline constexpr Vec2 Centre{0.5f, 0.5f};
inline constexpr Vec2 Top{0.5f, 1};
inline constexpr Vec2 Bottom{0.5f, 0};
inline constexpr Vec2 Left{0, 0.5f};
inline constexpr Vec2 Right{1, 0.5f};
inline constexpr Vec2 TopLeft{0, 1};
inline constexpr Vec2 TopRight{1, 1};
inline constexpr Vec2 BottomLeft{0, 0};
inline constexpr Vec2 BottomRight{1, 0};

/// Where an element sits in its parent: its `pivot` point lies `pos` from the
/// parent's anchor point (`anchorMin` = `anchorMax`); where the two anchors
/// differ, it stretches between them, `size` being what it adds to that span.
struct Spot {
    Vec2 anchorMin = Centre;
    Vec2 anchorMax = Centre;
    Vec2 pivot = Centre;
    Vec2 pos;
    Vec2 size;
};

/// The element's centre `pos` from the parent's `anchor` point.
inline Spot At(Vec2 anchor, Vec2 pos, Vec2 size) { return {anchor, anchor, Centre, pos, size}; }
/// The element's own `pivot` point `pos` from the parent's `anchor` point.
inline Spot At(Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) { return {anchor, anchor, pivot, pos, size}; }
/// The element's `anchor` point `pos` from the parent's same point: a corner
/// kept at a corner, an edge at an edge.
inline Spot Pin(Vec2 anchor, Vec2 pos, Vec2 size) { return {anchor, anchor, anchor, pos, size}; }
/// The whole parent, less `inset` on every side.
inline Spot Fill(float inset = 0) { return {{0, 0}, {1, 1}, Centre, {}, {-2 * inset, -2 * inset}}; }
/// A band `thickness` deep along one edge of the parent (Top, Bottom, Left or Right).
Spot Strip(Vec2 edge, float thickness);

/// Puts an existing element at `spot`.
engine::RectTransform* Place(engine::GameObject* go, const Spot& spot);

// --- Looks ---

/// Real pixels per canvas unit, so pictures are drawn at the size they show.
float Scale();
/// A UI sprite of a picture made at Scale().
engine::SpritePtr Sprite(engine::Image image, const std::string& name);

/// A picture made for the size it is placed at: `paint(size, Scale())`.
using Art = std::function<engine::Image(Vec2 size, float scale)>;

/// The game's button and panel pictures, drawn at the placed size.
Art RoundButton(art::hud::ButtonColor color, art::hud::Icon icon);
Art RectButton(art::hud::ButtonColor color, art::hud::Icon icon, const std::string& label);
/// The translucent pill behind counters and labels.
Art Pill();

/// How a label looks. The defaults are the game's: bold, one line, a navy
/// outline of 8% of the size and a soft shadow, readable over the street.
struct TextStyle {
    float size = 40;
    Color color = Color::White();
    engine::TextAnchor align = engine::TextAnchor::MiddleCenter;
    Color outlineColor = art::hud::Navy();
    std::optional<float> outlineWidth = std::nullopt;  ///< canvas units; unset: 8% of the size
    Color shadowColor = Color{0, 0, 0, 0.35f};
    bool wrap = false;
};

/// A rounded plain-colour card behind a panel's contents.
struct FrameStyle {
    Color color = art::hud::Navy();
    float radius = 0;
    bool takesInput = false;
};

/// The game's navy card at this opacity and corner radius.
inline FrameStyle CardFrame(float alpha, float radius) { return {Color::Hex(0x1d2b4a, alpha), radius}; }

// --- Building ---

/// A handle on one UI element, to build its children from. Cheap to copy.
class Node {
public:
    Node() = default;
    Node(engine::GameObject* go) : go_(go) {}

    engine::GameObject* object() const { return go_; }
    engine::RectTransform* rect() const;
    engine::Transform* transform() const { return &go_->transform; }
    template <class T>
    T* Add() const {
        return go_->AddComponent<T>();
    }
    /// Hides the element (it is built hidden and shown by its panel).
    const Node& Hide() const;

    /// An empty child element.
    Node Element(const std::string& name, const Spot& spot) const;
    /// A child covering this element in a plain colour; it takes the presses
    /// meant for what lies below unless `takesInput` is false.
    Node Veil(const std::string& name, Color color, bool takesInput = true) const;
    /// A child card (the panel frame) to put a panel's contents on.
    Node Frame(const std::string& name, const Spot& spot, const FrameStyle& style) const;
    /// A child text.
    engine::Text* Label(const std::string& name, const Spot& spot, const std::string& text,
                        const TextStyle& style) const;
    /// A child picture, fitted into its rect keeping the picture's aspect.
    engine::UIImage* Picture(const std::string& name, const Spot& spot, engine::SpritePtr sprite,
                             bool takesInput = false) const;
    engine::UIImage* Picture(const std::string& name, const Spot& spot, engine::Image picture,
                             bool takesInput = false) const;
    engine::UIImage* Picture(const std::string& name, const Spot& spot, const Art& art, bool takesInput = false) const;
    /// A child button showing a picture; its object is `name`.
    engine::Button* Button(const std::string& name, const Spot& spot, engine::Image picture,
                           std::function<void()> onClick) const;
    engine::Button* Button(const std::string& name, const Spot& spot, const Art& art,
                           std::function<void()> onClick) const;

    /// A child one-line text entry on a light rounded box: the object `name`
    /// carries the TextField (and the Button whose click focuses it), its
    /// child `name` + "Text" the text shown, left-aligned in navy.
    engine::TextField* Field(const std::string& name, const Spot& spot, const std::string& placeholder,
                             float textSize = 50) const;
    /// Makes this element a button (its tinted graphic `target`, or its own).
    engine::Button* Clickable(std::function<void()> onClick, engine::UIImage* target = nullptr) const;
    /// A text on this element itself.
    engine::Text* Text(const std::string& text, const TextStyle& style) const;
    /// A picture on this element itself, fitted keeping its aspect.
    engine::UIImage* Show(engine::SpritePtr sprite, bool takesInput = false) const;
    /// A picture on this element itself, stretched over all of it.
    engine::UIImage* Backdrop(engine::SpritePtr sprite, bool takesInput = false) const;

private:
    engine::GameObject* go_ = nullptr;
};

/// A panel over a screen: a veil that takes every press meant for the screen
/// below, a card and a gold title at the top of the card. Its objects are
/// `name` + "Panel", "Card" and "Title".
struct PanelDef {
    std::string name;
    std::string title;  ///< none when empty
    Vec2 size = {800, 980};
    Vec2 pos = {0, 40};  ///< of the card's centre from the screen's
    Color veil = Color::Hex(0x1d2b4a, 0.6f);
    FrameStyle card = CardFrame(0.92f, 60);
};

/// The pieces of a panel to build on: the veil (the panel's object, to hide,
/// show and put the panel's component on) and the card.
struct PanelFrame {
    Node root;
    Node card;
};

/// Builds a panel's frame under `parent` (shown; hide it when it starts hidden).
PanelFrame Panel(Node parent, const PanelDef& def);

/// A new root canvas (drawn in `sortingOrder`).
Node Canvas(const std::string& name, int sortingOrder = 0);

/// The scene's main camera: 10 world units high, looking at the origin.
engine::Camera* MainCamera();

/// A button action that calls `fn` on `component` while it is alive.
template <class T>
std::function<void()> Call(T* component, void (T::*fn)()) {
    engine::Ref<T> keep = component;
    return [keep, fn] {
        if (T* c = keep.get()) (c->*fn)();
    };
}

}  // namespace kit
