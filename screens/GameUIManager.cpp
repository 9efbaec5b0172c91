#include "screens/GameUIManager.h"

#include "art/Hud.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIImage.h"

namespace {

// Stands in for the pause screen when the scene brings none, so the back
// key never freezes the game without a way back.
engine::GameObject* MakePlainPausePanel(engine::Transform* parent) {
    engine::GameObject* parentObject = parent ? parent->gameObject() : nullptr;
    engine::GameObject* panel = engine::UI::CreateElement("pausePanel", parentObject);
    panel->GetComponent<engine::RectTransform>()->Stretch();
    panel->AddComponent<engine::UIImage>()->color = engine::Color{0, 0, 0, 0.6f};

    engine::GameObject* title = engine::UI::CreateElement("pauseTitle", panel);
    auto* titleRect = title->GetComponent<engine::RectTransform>();
    titleRect->anchoredPosition = {0, 220};
    titleRect->sizeDelta = {800, 160};
    auto* text = title->AddComponent<engine::Text>();
    text->text = "Paused";
    text->fontSize = 110;
    text->bold = true;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->outlineColor = art::hud::Navy();
    text->outlineWidth = 8;
    text->raycastTarget = false;

    engine::GameObject* play = engine::UI::CreateElement("playButton", panel);
    play->GetComponent<engine::RectTransform>()->sizeDelta = {220, 220};
    float scale = engine::Renderer::DisplayScale();
    if (scale <= 0) scale = 0.5f;
    auto* image = play->AddComponent<engine::UIImage>();
    image->sprite = engine::Sprite::Make(
        engine::Texture::FromImage(art::hud::RoundButton(220, art::hud::ButtonColor::Green, art::hud::Icon::Play, scale)),
        scale);
    engine::Ref<engine::GameObject> keep = panel;
    play->AddComponent<engine::Button>()->onClick.Add([keep] {
        engine::Time::timeScale = 1;
        if (auto* p = keep.get()) p->SetActive(false);
    });
    panel->SetActive(false);
    return panel;
}

}  // namespace

void GameUIManager::OnCreate() {
    if (Instance.get() && Instance.get() != this) {
        duplicate_ = true;
        engine::GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void GameUIManager::Start() {
    if (duplicate_ || pausePanel) return;
    // The pause screen is added to the HUD canvas after the HUD is built.
    if (engine::GameObject* found = engine::GameObject::FindIncludingInactive("pausePanel"))
        pausePanel = found;
    else
        pausePanel = MakePlainPausePanel(transform()->parent());
}

void GameUIManager::Update() {
    if (duplicate_) return;
    // Held, not just pressed: it repeats every frame the key is down, which
    // changes nothing once the pause screen is open.
    if (engine::Input::GetBackKey()) {
        engine::Time::timeScale = 0;
        if (auto* panel = pausePanel.get()) panel->SetActive(true);
    }
}
