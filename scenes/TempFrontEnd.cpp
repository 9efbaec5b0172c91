// TEMPORARY stand-in for the front end's "Start" scene, so
// that home -> play -> game over -> home runs end to end. It is registered
// only while the real scene is not; remove this file when it exists.
#include "art/Hud.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "scenes/ScreenKit.h"

namespace {

using engine::Color;
using kit::At;
using kit::Node;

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
    if (!engine::SceneManager::IsRegistered("Start")) engine::SceneManager::Register("Start", BuildTempStart);
}
