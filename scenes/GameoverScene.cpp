// The "Gameover" scene: the street of the game that just ended under a dimmed
// veil, the "Game Over" banner, a card with the score and the ball bag, and
// the ways on: play on (which reveals the bag and video continues), play
// again and home. Canvas units, y up in anchored positions.
#include <string>

#include "art/Hud.h"
#include "art/Scenery.h"
#include "art/Sounds.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "frontend/MessagePanel.h"
#include "scenes/GameScene.h"
#include "scenes/ScreenUi.h"
#include "screens/GameoverPanel.h"

namespace {

using engine::Color;
using engine::GameObject;
using screenui::Element;
using screenui::Label;
using screenui::Picture;
using screenui::PictureButton;
using screenui::Place;
using screenui::Scale;
using screenui::Sprite;
namespace hud = art::hud;

void AddStreets(GameoverPanel* panel) {
    const float ppu = GameArtPixelsPerUnit();
    for (int look = 0; look < art::StreetLooks(); ++look)
        panel->bgs.push_back(engine::Sprite::Make(
            engine::Texture::FromImage(art::MakeStreet(look, ppu), "gameoverStreet" + std::to_string(look)), ppu));
}

void BuildCard(GameoverPanel* panel, GameObject* root) {
    GameObject* card = Element("scoreCard", root);
    Place(card, {0.5f, 0.5f}, {0, 300}, {880, 540});
    auto* back = card->AddComponent<engine::UIImage>();
    back->color = Color::Hex(0x1d2b4a, 0.82f);
    back->cornerRadius = 56;
    back->raycastTarget = false;

    GameObject* score = Element("ScoreText", card);
    Place(score, {0.5f, 0.5f}, {0, 140}, {840, 180});
    panel->ScoreText = Label(score, "Score:0", 140, hud::Gold());

    GameObject* rule = Element("cardRule", card);
    Place(rule, {0.5f, 0.5f}, {0, 30}, {640, 6});
    auto* line = rule->AddComponent<engine::UIImage>();
    line->color = Color{1, 1, 1, 0.25f};
    line->raycastTarget = false;

    // The bag: its picture flies in and grows to 2.1 times its size.
    GameObject* ball = Element("ballImage", card);
    Place(ball, {0.5f, 0.5f}, {0, 260}, {64, 64});
    Picture(ball, Sprite(hud::BallBag(64 * 2.1f, Scale()), "gameoverBag"));
    ball->transform.localScale = {0.5f, 0.5f, 1};
    panel->ballImage = ball->GetComponent<engine::RectTransform>();

    GameObject* count = Element("stockBallBagText", card);
    Place(count, {0.5f, 0.5f}, {110, -72}, {280, 130});
    panel->stockBallBagText = Label(count, "0", 110, Color::White(), engine::TextAnchor::MiddleLeft);

    GameObject* caption = Element("bagCaption", card);
    Place(caption, {0.5f, 0.5f}, {0, -200}, {800, 70});
    Label(caption, "balls in your bag", 44, Color{1, 1, 1, 0.85f});
}

void BuildButtons(GameoverPanel* panel, GameObject* root) {
    engine::Ref<GameoverPanel> keep = panel;
    auto call = [keep](void (GameoverPanel::*fn)()) {
        return [keep, fn] {
            if (auto* p = keep.get()) (p->*fn)();
        };
    };
    const float s = Scale();
    panel->playonButton = PictureButton(root, "playonButton", {0.5f, 0.5f}, {0, -110}, {660, 170},
                                        hud::RectButton(660, 170, hud::ButtonColor::Gold, hud::Icon::Play, "Play On", s),
                                        call(&GameoverPanel::OnPlayOnButtonClicked));
    panel->ballBagButton = PictureButton(root, "ballBagButton", {0.5f, 0.5f}, {-225, -300}, {430, 150},
                                         hud::RectButton(430, 150, hud::ButtonColor::Green, hud::Icon::Plus, "10 Balls", s),
                                         call(&GameoverPanel::OnBallBagButtonClicked));
    panel->playonVideoButton = PictureButton(root, "playonVideoButton", {0.5f, 0.5f}, {225, -300}, {430, 150},
                                             hud::RectButton(430, 150, hud::ButtonColor::Red, hud::Icon::PlayVideo,
                                                             "Watch Ad", s),
                                             call(&GameoverPanel::OnRewardedVideoButtonClicked));
    PictureButton(root, "playAgainButton", {0.5f, 0.5f}, {0, -520}, {660, 170},
                  hud::RectButton(660, 170, hud::ButtonColor::Green, hud::Icon::Replay, "Play Again", s),
                  call(&GameoverPanel::OnPlayAgainButtonClicked));
    PictureButton(root, "homeButton", {0.5f, 0.5f}, {0, -730}, {170, 170},
                  hud::RoundButton(170, hud::ButtonColor::White, hud::Icon::Home, s),
                  call(&GameoverPanel::OnHomeButtonClicked));
}

void BuildGameoverScene() {
    auto* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->transform.localPosition = {0, 0, -10};
    camera->AddComponent<engine::Camera>()->orthographicSize = 5;

    GameObject* canvas = engine::UI::CreateCanvas("gameoverCanvas", 0);

    // The panel's own image shows the street of the game that ended.
    GameObject* root = Element("GameoverPanel", canvas);
    root->GetComponent<engine::RectTransform>()->Stretch();
    auto* street = root->AddComponent<engine::UIImage>();
    street->raycastTarget = false;
    auto* panel = root->AddComponent<GameoverPanel>();
    AddStreets(panel);
    if (!panel->bgs.empty()) street->sprite = panel->bgs.front();

    GameObject* veil = Element("veil", root);
    veil->GetComponent<engine::RectTransform>()->Stretch();
    auto* dim = veil->AddComponent<engine::UIImage>();
    dim->color = Color::Hex(0x1d2b4a, 0.45f);
    dim->raycastTarget = false;

    GameObject* banner = Element("gameoverBanner", root);
    Place(banner, {0.5f, 1}, {0, -250}, {940, 280});
    Picture(banner, Sprite(hud::GameOverBanner(940, 280, Scale()), "gameoverBanner"));
    GameObject* title = Element("gameoverTitle", banner);
    Place(title, {0.5f, 0.5f}, {0, 24}, {800, 160});
    Label(title, "Game Over", 96, Color::White());

    BuildCard(panel, root);
    BuildButtons(panel, root);

    panel->buttonSoundSource = root->AddComponent<engine::AudioSource>();
    panel->buttonAudioClip = {art::sounds::ButtonClick(), 0.8f};
    panel->messagePanel = screenui::BuildMessagePopup(canvas);
}

}  // namespace

void RegisterGameoverScene() { engine::SceneManager::Register("Gameover", BuildGameoverScene); }
