// The pause screen of the "Game" scene: a dimmed veil over the frozen game
// and a card with resume, retry and home. Built hidden; GameUIManager shows it.
#include "art/Hud.h"
#include "art/Sounds.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "scenes/GameScene.h"
#include "scenes/ScreenUi.h"
#include "screens/GameUIManager.h"
#include "screens/PausePanel.h"

engine::GameObject* BuildGamePause(engine::Transform* hudCanvas) {
    using engine::Color;
    using namespace screenui;
    namespace hud = art::hud;

    engine::GameObject* canvas =
        hudCanvas ? hudCanvas->gameObject() : engine::UI::CreateCanvas("pauseCanvas", 20);

    engine::GameObject* root = Element("pausePanel", canvas);
    root->GetComponent<engine::RectTransform>()->Stretch();
    auto* veil = root->AddComponent<engine::UIImage>();
    veil->color = Color::Hex(0x1d2b4a, 0.6f);  // takes every press meant for the HUD below

    engine::GameObject* card = Element("pauseCard", root);
    Place(card, {0.5f, 0.5f}, {0, 40}, {800, 980});
    auto* back = card->AddComponent<engine::UIImage>();
    back->color = Color::Hex(0x1d2b4a, 0.92f);
    back->cornerRadius = 60;
    back->raycastTarget = false;

    engine::GameObject* title = Element("pauseTitle", card);
    Place(title, {0.5f, 1}, {0, -130}, {700, 150});
    Label(title, "Paused", 120, hud::Gold());

    auto* panel = root->AddComponent<PausePanel>();
    panel->buttonSoundSource = root->AddComponent<engine::AudioSource>();
    panel->buttonAudioClip = {art::sounds::ButtonClick(), 0.8f};
    panel->introMusic = {art::sounds::MenuMusic(), 0.6f};

    engine::Ref<PausePanel> keep = panel;
    auto call = [keep](void (PausePanel::*fn)()) {
        return [keep, fn] {
            if (auto* p = keep.get()) (p->*fn)();
        };
    };
    const float s = Scale();
    PictureButton(card, "playButton", {0.5f, 0.5f}, {0, 110}, {600, 170},
                  hud::RectButton(600, 170, hud::ButtonColor::Green, hud::Icon::Play, "Resume", s),
                  call(&PausePanel::OnPlayButtonClicked));
    PictureButton(card, "retryButton", {0.5f, 0.5f}, {0, -100}, {600, 170},
                  hud::RectButton(600, 170, hud::ButtonColor::Gold, hud::Icon::Replay, "Restart", s),
                  call(&PausePanel::OnRetryButtonClicked));
    PictureButton(card, "homeButton", {0.5f, 0.5f}, {0, -310}, {600, 170},
                  hud::RectButton(600, 170, hud::ButtonColor::White, hud::Icon::Home, "Home", s),
                  call(&PausePanel::OnHomeButtonClicked));

    root->SetActive(false);
    if (auto* ui = canvas->GetComponentInChildren<GameUIManager>(true)) ui->pausePanel = root;
    return root;
}
