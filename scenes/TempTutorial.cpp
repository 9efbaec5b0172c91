// TEMPORARY stand-in for the "Tutorial" scene, so that the first press of
// play has somewhere to go: one button into the game. Replace it with the
// real lesson and remove this file.
#include "art/Hud.h"
#include "engine/Component.h"
#include "engine/Scene.h"
#include "game/GameConstants.h"
#include "scenes/ScreenKit.h"

namespace {

using engine::Color;
using kit::At;
using kit::Node;

/// TEMPORARY: sends the player on to the game.
class TempTutorialScreen : public engine::Component {
public:
    void OnGameButtonClicked() {
        GameConstants::NextScene = "Game";
        engine::SceneManager::LoadScene("Loading");
    }
};

void BuildTempTutorial() {
    kit::MainCamera();
    Node canvas = kit::Canvas("tutorialCanvas");
    Node root = canvas.Element("TempTutorial", kit::Fill());
    root.Backdrop(kit::StreetSprite(0), true);
    root.Veil("veil", Color::Hex(0x1d2b4a, 0.55f), false);
    auto* screen = root.Add<TempTutorialScreen>();
    Node card = root.Frame("tutorialCard", At(kit::Centre, {0, 80}, {900, 820}), kit::CardFrame(0.9f, 56));
    card.Label("tutorialTitle", At(kit::Top, {0, -130}, {800, 140}), "How to Play",
               {.size = 96, .color = art::hud::Gold()});
    card.Label("tutorialText", At(kit::Centre, {0, 20}, {780, 360}),
               "Swipe up from the ball to kick it between a walker's legs or under a car. Every nutmeg scores!",
               {.size = 50, .wrap = true});
    card.Button("gameButton", At(kit::Bottom, {0, 150}, {620, 180}),
                kit::RectButton(art::hud::ButtonColor::Green, art::hud::Icon::Play, "Let's Play"),
                kit::Call(screen, &TempTutorialScreen::OnGameButtonClicked));
}

}  // namespace

void RegisterTempTutorial() {
    if (!engine::SceneManager::IsRegistered("Tutorial")) engine::SceneManager::Register("Tutorial", BuildTempTutorial);
}
