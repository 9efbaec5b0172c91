#include "scenes/GameScene.h"

#include "art/Sounds.h"
#include "engine/render/Renderer.h"

float GameArtPixelsPerUnit() { return 192.0f * engine::Renderer::DisplayScale(); }

void BuildGameScene() {
    // What the builders below ask for that is slow to make, made side by side
    // first (a load through the loading screen has made it in its preload).
    PreloadGameField([](float) {});
    GameManagerGM* manager = BuildGameCore();
    BuildGameField(manager);
    BuildGameLauncher(manager);
    engine::Transform* canvas = BuildGameHud(manager);
    BuildGamePause(canvas);
}

void PreloadGameScene(const std::function<void(float)>& report) {
    constexpr float kFieldShare = 0.85f;
    PreloadGameField([&](float s) { report(s * kFieldShare); });
    const auto& sounds = art::sounds::AllSounds();
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].make();
        report(kFieldShare + (1 - kFieldShare) * float(i + 1) / float(sounds.size()));
    }
}
