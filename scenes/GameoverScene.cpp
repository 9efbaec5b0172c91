// The "Gameover" scene: the street of the game that just ended under a dimmed
// veil, the "Game Over" banner, a card with the score and the ball bag, and
// the ways on: play on (which reveals the bag and video continues), play
// again and home. Canvas units, y up in anchored positions.
#include <string>

#include "art/Hud.h"
#include "art/Sounds.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "frontend/MessagePanel.h"
#include "scenes/GameScene.h"
#include "scenes/ScreenKit.h"
#include "screens/GameoverPanel.h"

namespace {

using engine::Color;
using kit::At;
using kit::Centre;
using kit::Node;
using kit::Top;
namespace hud = art::hud;

// Fills the card and hands the panel the three parts it keeps: the score label, the ball's rect
// and the bag count. The rule and the caption are fixed decoration, so no pointer to them is
// stored. The panel must already exist when this runs.
void BuildCard(GameoverPanel* panel, Node root) {
    Node card = root.Frame("scoreCard", At(Centre, {0, 300}, {880, 540}), kit::CardFrame(0.82f, 56));
    panel->ScoreText =
        card.Label("ScoreText", At(Centre, {0, 140}, {840, 180}), "Score:0", {.size = 140, .color = hud::Gold()});
    card.Frame("cardRule", At(Centre, {0, 30}, {640, 6}), {Color{1, 1, 1, 0.25f}});

    // The bag: its picture flies in and grows to 2.1 times its size.
    auto* ball = card.Picture("ballImage", At(Centre, {0, 260}, {64, 64}),
                              kit::Sprite(hud::BallBag(64 * 2.1f, kit::Scale()), "gameoverBag"));
    // The ball starts at half size, 32 of its 64 units. Its bitmap is drawn for 64 * 2.1 = 134.4
    // units, so it stays sharp at the end of its growth; a larger final scale needs a larger
    // drawing.
    ball->gameObject()->transform.localScale = {0.5f, 0.5f, 1};
    panel->ballImage = ball->gameObject()->GetComponent<engine::RectTransform>();

    // Aligned left, so the first digit stays in place as the count gains digits.
    panel->stockBallBagText = card.Label("stockBallBagText", At(Centre, {110, -72}, {280, 130}), "0",
                                         {.size = 110, .align = engine::TextAnchor::MiddleLeft});
    card.Label("bagCaption", At(Centre, {0, -200}, {800, 70}), "balls in your bag",
               {.size = 44, .color = Color{1, 1, 1, 0.85f}});
}

// The panel keeps pointers to the three ways to play on, while Play Again and Home need only their
// handlers. The bag and video buttons sit 450 units apart and are 430 wide, which leaves a gap of
// 20.
void BuildButtons(GameoverPanel* panel, Node root) {
    using hud::ButtonColor;
    using hud::Icon;
    panel->playonButton = root.Button("playonButton", At(Centre, {0, -110}, {660, 170}),
                                      kit::RectButton(ButtonColor::Gold, Icon::Play, "Play On"),
                                      kit::Call(panel, &GameoverPanel::OnPlayOnButtonClicked));
    panel->ballBagButton = root.Button("ballBagButton", At(Centre, {-225, -300}, {430, 150}),
                                       kit::RectButton(ButtonColor::Green, Icon::Plus, "10 Balls"),
                                       kit::Call(panel, &GameoverPanel::OnBallBagButtonClicked));
    panel->playonVideoButton = root.Button("playonVideoButton", At(Centre, {225, -300}, {430, 150}),
                                           kit::RectButton(ButtonColor::Red, Icon::PlayVideo, "Watch Ad"),
                                           kit::Call(panel, &GameoverPanel::OnRewardedVideoButtonClicked));
    root.Button("playAgainButton", At(Centre, {0, -520}, {660, 170}),
                kit::RectButton(ButtonColor::Green, Icon::Replay, "Play Again"),
                kit::Call(panel, &GameoverPanel::OnPlayAgainButtonClicked));
    root.Button("homeButton", At(Centre, {0, -730}, {170, 170}), kit::RoundButton(ButtonColor::White, Icon::Home),
                kit::Call(panel, &GameoverPanel::OnHomeButtonClicked));
}

// Later siblings cover earlier ones, so the order here is the layering: street, veil, banner,
// card, buttons, and the popup last.
void BuildGameoverScene() {
    kit::MainCamera();
    Node canvas = kit::Canvas("gameoverCanvas");

    // The panel's own image shows the street of the game that ended.
    Node root = canvas.Element("GameoverPanel", kit::Fill());
    // The backdrop is made without a sprite, because the looks are loaded into the panel's list
    // first and the picture is then taken from there.
    engine::UIImage* street = root.Backdrop(nullptr);
    auto* panel = root.Add<GameoverPanel>();
    panel->bgs = kit::StreetSprites();
    // front() on an empty vector is undefined, so with no looks the backdrop simply keeps its null
    // sprite.
    if (!panel->bgs.empty()) street->sprite = panel->bgs.front();

    root.Veil("veil", Color::Hex(0x1d2b4a, 0.45f), false);

    Node banner = root.Element("gameoverBanner", At(Top, {0, -250}, {940, 280}));
    banner.Show(kit::Sprite(hud::GameOverBanner(940, 280, kit::Scale()), "gameoverBanner"));
    banner.Label("gameoverTitle", At(Centre, {0, 24}, {800, 160}), "Game Over", {.size = 96});

    BuildCard(panel, root);
    BuildButtons(panel, root);

    panel->buttonSoundSource = root.Add<engine::AudioSource>();
    panel->buttonAudioClip = {art::sounds::ButtonClick(), 0.8f};
    panel->stingSource = root.Add<engine::AudioSource>();
    panel->stingAudio = {art::sounds::GameOverSting(), 0.7f};
    // Parented to the canvas rather than to root and built last, so the veil of the popup covers
    // the whole game-over panel.
    panel->messagePanel = kit::MessagePopup(canvas);
}

}  // namespace

// Once this has run, RegisterGameoverPlaceholder finds the name taken and returns without
// replacing the scene.
void RegisterGameoverScene() { engine::SceneManager::Register("Gameover", BuildGameoverScene); }
