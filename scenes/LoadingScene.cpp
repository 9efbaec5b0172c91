// The "Loading" scene: the game's mark over the title backdrop and a bar that
// follows the background load of the next scene.
#include "art/Hud.h"
#include "art/Title.h"
#include "engine/ui/UIImage.h"
#include "frontend/LoadingScreen.h"
#include "scenes/FrontEndArt.h"
#include "uikit/ScreenKit.h"

// The LoadingScreen component sits on the canvas and is given the bar once that is built.
void BuildLoadingScene() {
    using kit::At;
    kit::MainCamera();
    kit::Node canvas = kit::Canvas("loadingCanvas");
    kit::TitleBackdrop(canvas, "loadingBack");
    auto* screen = canvas.Add<LoadingScreen>();

    canvas.Picture("loadingMark", At(kit::Centre, {0, 180}, {720, 720}),
                   kit::Sprite(art::title::Mark(720, 720, kit::Scale()), "loadingMark"));
    kit::Node track = canvas.Frame("loadingTrack", At(kit::Centre, {0, -420}, {760, 56}),
                                   {engine::Color{1, 1, 1, 0.18f}, 28});
    // The bar is inset by 8 on each side, so it is 40 high inside the 56 high track. The radii 20
    // and 28 are half of those heights, which rounds both ends fully.
    kit::Node fill = track.Frame("loadingBar", kit::Fill(8), {art::hud::Gold(), 20});
    auto* bar = fill.object()->GetComponent<engine::UIImage>();
    bar->type = engine::UIImage::Type::Filled;
    bar->fillMethod = engine::UIImage::FillMethod::Horizontal;
    // Starts empty; 1 would show the whole bar.
    bar->fillAmount = 0;
    screen->progressBar = bar;
    canvas.Label("loadingText", At(kit::Centre, {0, -520}, {800, 90}), "Loading...", {.size = 60});
}
