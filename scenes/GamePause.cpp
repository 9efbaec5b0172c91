// The pause screen of the "Game" scene: a dimmed veil over the frozen game
// and a card with resume, retry and home. Built hidden; GameUIManager shows it.
#include "art/Hud.h"
#include "art/Sounds.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "scenes/GameScene.h"
#include "scenes/ScreenKit.h"
#include "screens/GameUIManager.h"
#include "screens/PausePanel.h"

// Adds the pause panel to the HUD's canvas, ties its three buttons to PausePanel methods and hands
// the panel's root to the GameUIManager under that canvas, so BuildGameHud has to run first.
engine::GameObject* BuildGamePause(engine::Transform* hudCanvas) {
    using namespace kit;
    using art::hud::ButtonColor;
    using art::hud::Icon;

    // With a null hudCanvas the screen gets a canvas of its own, at 20 against the HUD's 10.
    Node canvas = hudCanvas ? Node(hudCanvas->gameObject()) : Canvas("pauseCanvas", 20);
    auto [root, card] = Panel(canvas, {.name = "pause", .title = "Paused"});
    auto* panel = root.Add<PausePanel>();
    panel->buttonSoundSource = root.Add<engine::AudioSource>();
    panel->buttonAudioClip = {art::sounds::ButtonClick(), 0.8f};
    panel->introMusic = {art::sounds::MenuMusic(), 0.6f};
    const Vec2 size = {600, 170};
    // Centres lie 210 apart (110, -100, -310), which leaves 40 units between buttons 170 high.
    card.Button("playButton", At(Centre, {0, 110}, size), RectButton(ButtonColor::Green, Icon::Play, "Resume"),
                Call(panel, &PausePanel::OnPlayButtonClicked));
    card.Button("retryButton", At(Centre, {0, -100}, size), RectButton(ButtonColor::Gold, Icon::Replay, "Restart"),
                Call(panel, &PausePanel::OnRetryButtonClicked));
    card.Button("homeButton", At(Centre, {0, -310}, size), RectButton(ButtonColor::White, Icon::Home, "Home"),
                Call(panel, &PausePanel::OnHomeButtonClicked));

    // Hides the panel's root, not the canvas, which the HUD shares.
    root.Hide();
    // The manager sits on a child of the HUD canvas; if none is found, the caller still gets the
    // root.
    if (auto* ui = canvas.object()->GetComponentInChildren<GameUIManager>(true)) ui->pausePanel = root.object();
    return root.object();
}
