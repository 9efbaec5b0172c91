// TEMPORARY stand-ins for the front end's "Loading" and "Start" scenes, so
// that home -> play -> game over -> home runs end to end. Each is registered
// only while the real scene is not; remove this file when they exist.
#include "art/Hud.h"
#include "art/Scenery.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/GameConstants.h"
#include "scenes/GameScene.h"
#include "scenes/ScreenUi.h"

namespace {

using engine::Color;
using engine::GameObject;
using namespace screenui;

void AddCamera() {
    auto* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->transform.localPosition = {0, 0, -10};
    camera->AddComponent<engine::Camera>()->orthographicSize = 5;
}

/// TEMPORARY: opens GameConstants::NextScene on its first frame.
class TempLoadingScreen : public engine::Component {
public:
    void Start() override {
        const std::string next = GameConstants::NextScene.empty() ? "Start" : GameConstants::NextScene;
        engine::SceneManager::LoadScene(next);
    }
};

void BuildTempLoading() {
    AddCamera();
    GameObject* canvas = engine::UI::CreateCanvas("loadingCanvas", 0);
    GameObject* back = Element("loadingBack", canvas);
    back->GetComponent<engine::RectTransform>()->Stretch();
    back->AddComponent<engine::UIImage>()->color = art::hud::Navy();
    GameObject* text = Element("loadingText", canvas);
    Place(text, {0.5f, 0.5f}, {0, 0}, {800, 120});
    Label(text, "Loading...", 80, Color::White());
    canvas->AddComponent<TempLoadingScreen>();
}

void BuildTempStart() {
    AddCamera();
    GameObject* canvas = engine::UI::CreateCanvas("startCanvas", 0);
    GameObject* back = Element("startBack", canvas);
    back->GetComponent<engine::RectTransform>()->Stretch();
    const float ppu = GameArtPixelsPerUnit();
    back->AddComponent<engine::UIImage>()->sprite =
        engine::Sprite::Make(engine::Texture::FromImage(art::MakeStreet(0, ppu), "startStreet"), ppu);
    GameObject* veil = Element("startVeil", canvas);
    veil->GetComponent<engine::RectTransform>()->Stretch();
    veil->AddComponent<engine::UIImage>()->color = Color::Hex(0x1d2b4a, 0.35f);
    GameObject* title = Element("startTitle", canvas);
    Place(title, {0.5f, 1}, {0, -420}, {1000, 200});
    Label(title, "Tunnel Street", 130, art::hud::Gold());
    PictureButton(canvas, "playbutton", {0.5f, 0.5f}, {0, -200}, {620, 190},
                  art::hud::RectButton(620, 190, art::hud::ButtonColor::Green, art::hud::Icon::Play, "Play", Scale()),
                  [] { engine::SceneManager::LoadScene("Game"); });
}

}  // namespace

void RegisterTempFrontEnd() {
    if (!engine::SceneManager::IsRegistered("Loading")) engine::SceneManager::Register("Loading", BuildTempLoading);
    if (!engine::SceneManager::IsRegistered("Start")) engine::SceneManager::Register("Start", BuildTempStart);
}
