// TEMPORARY stand-ins for the front end's "Loading" and "Start" scenes, so
// that home -> play -> game over -> home runs end to end. Each is registered
// only while the real scene is not; remove this file when they exist.
#include "art/Hud.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/GameConstants.h"
#include "scenes/ScreenKit.h"

namespace {

using engine::Color;
using kit::At;
using kit::Node;

/// TEMPORARY: opens GameConstants::NextScene on its first frame.
class TempLoadingScreen : public engine::Component {
public:
    void Start() override {
        const std::string next = GameConstants::NextScene.empty() ? "Start" : GameConstants::NextScene;
        engine::SceneManager::LoadScene(next);
    }
};

void BuildTempLoading() {
    kit::MainCamera();
    Node canvas = kit::Canvas("loadingCanvas");
    canvas.Veil("loadingBack", art::hud::Navy());
    canvas.Label("loadingText", At(kit::Centre, {0, 0}, {800, 120}), "Loading...", {.size = 80});
    canvas.Add<TempLoadingScreen>();
}

void BuildTempStart() {
    kit::MainCamera();
    Node canvas = kit::Canvas("startCanvas");
    canvas.Element("startBack", kit::Fill()).Backdrop(kit::StreetSprite(0), true);
    canvas.Veil("startVeil", Color::Hex(0x1d2b4a, 0.35f));
    canvas.Label("startTitle", At(kit::Top, {0, -420}, {1000, 200}), "Tunnel Street",
                 {.size = 130, .color = art::hud::Gold()});
    canvas.Button("playbutton", At(kit::Centre, {0, -200}, {620, 190}),
                  kit::RectButton(art::hud::ButtonColor::Green, art::hud::Icon::Play, "Play"),
                  [] { engine::SceneManager::LoadScene("Game"); });
}

}  // namespace

void RegisterTempFrontEnd() {
    if (!engine::SceneManager::IsRegistered("Loading")) engine::SceneManager::Register("Loading", BuildTempLoading);
    if (!engine::SceneManager::IsRegistered("Start")) engine::SceneManager::Register("Start", BuildTempStart);
}
