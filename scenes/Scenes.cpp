#include "scenes/Scenes.h"

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Values.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIImage.h"

namespace {

/// Counts what the pointer and the back key do, into the preference store and
/// the state dump, so that scripted runs can check that input arrives.
class InputProbe : public engine::Component {
    void OnEnable() override {
        engine::Values::Publish("InputProbe", [this] {
            return nlohmann::json{{"presses", presses}, {"releases", releases}, {"backFrames", backFrames},
                                  {"x", last.x}, {"y", last.y}};
        }, this);
    }
    void OnDisable() override { engine::Values::UnpublishOwner(this); }
    void Update() override {
        if (engine::Input::GetPointerDown()) {
            ++presses;
            engine::Prefs::SetInt("probe.presses", engine::Prefs::GetInt("probe.presses") + 1);
        }
        if (engine::Input::GetPointerUp()) ++releases;
        if (engine::Input::GetBackKey()) ++backFrames;
        last = engine::Input::PointerPosition();
    }
    int presses = 0, releases = 0, backFrames = 0;
    engine::Vec2 last;
};

void BuildProbeScene() {
    auto* camera = engine::GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->transform.localPosition = {0, 0, -10};
    camera->AddComponent<engine::Camera>();
    auto* probe = engine::GameObject::Create("probe");
    probe->AddComponent<InputProbe>();

    // A button near the top centre (canvas y 360) that counts its clicks.
    auto* canvas = engine::UI::CreateCanvas("Canvas");
    auto* button = engine::UI::CreateElement("probeButton", canvas);
    auto* rect = button->GetComponent<engine::RectTransform>();
    rect->anchoredPosition = {0, 600};
    rect->sizeDelta = {300, 150};
    button->AddComponent<engine::UIImage>()->color = engine::Color::Hex(0x3070c0);
    button->AddComponent<engine::Button>()->onClick.Add(
        [] { engine::Prefs::SetInt("probe.clicks", engine::Prefs::GetInt("probe.clicks") + 1); });
}

}  // namespace

void RegisterScenes() {
    engine::SceneManager::Register("Probe", BuildProbeScene);
}
