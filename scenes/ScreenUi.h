#pragma once
// Small builders shared by the game-over, pause and stand-in front-end
// screens: pictures at the real pixel size, placed elements, outlined labels,
// picture buttons and the message popup.
#include <functional>
#include <string>

#include "art/Hud.h"
#include "engine/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIImage.h"

class MessagePanel;

namespace screenui {

/// Real pixels per canvas unit, so pictures are drawn at the size they show.
inline float Scale() {
    const float s = engine::Renderer::DisplayScale();
    return s > 0 ? s : 0.5f;
}

inline engine::SpritePtr Sprite(engine::Image image, const std::string& name) {
    return engine::Sprite::Make(engine::Texture::FromImage(std::move(image), name), Scale());
}

inline engine::GameObject* Element(const std::string& name, engine::GameObject* parent) {
    return engine::UI::CreateElement(name, parent);
}

/// Anchor at one point (0..1, bottom-left origin) with the given pivot;
/// position y up.
inline engine::RectTransform* Place(engine::GameObject* go, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 pos,
                                    engine::Vec2 size) {
    auto* rect = go->GetComponent<engine::RectTransform>();
    rect->SetAnchors(anchor);
    rect->pivot = pivot;
    rect->anchoredPosition = pos;
    rect->sizeDelta = size;
    return rect;
}

/// Anchor and pivot at one point (0..1, bottom-left origin); position y up.
inline engine::RectTransform* Place(engine::GameObject* go, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size) {
    return Place(go, anchor, {0.5f, 0.5f}, pos, size);
}

inline engine::UIImage* Picture(engine::GameObject* go, engine::SpritePtr sprite, bool takesInput = false) {
    auto* img = go->AddComponent<engine::UIImage>();
    img->sprite = std::move(sprite);
    img->preserveAspect = true;
    img->raycastTarget = takesInput;
    return img;
}

/// Bold text with a navy outline and a soft shadow, readable over the street.
inline engine::Text* Label(engine::GameObject* go, const std::string& text, float size, engine::Color color,
                           engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = true;
    t->color = color;
    t->alignment = align;
    t->wrap = false;
    t->outlineColor = art::hud::Navy();
    t->outlineWidth = size * 0.08f;
    t->shadowColor = engine::Color{0, 0, 0, 0.35f};
    t->shadowOffset = {0, -size * 0.06f};
    t->raycastTarget = false;
    return t;
}

/// A button whose picture is drawn by `paint(scale)`; its object is `name`.
inline engine::Button* PictureButton(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor,
                                     engine::Vec2 pos, engine::Vec2 size, engine::Image picture,
                                     std::function<void()> onClick) {
    engine::GameObject* go = Element(name, parent);
    Place(go, anchor, pos, size);
    auto* img = Picture(go, Sprite(std::move(picture), name), true);
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = img;
    button->onClick.Add(std::move(onClick));
    return button;
}

/// The scene's message popup (hidden), filling `canvas`.
MessagePanel* BuildMessagePopup(engine::GameObject* canvas);

}  // namespace screenui
