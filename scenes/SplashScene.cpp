// The "Splash" scene: the night-sky title, the crown that drops onto the ball
// that flies in from below, the game's name, and the sound controller that
// lives on from here. The crown and the ball share a column a little left of
// centre, so that their anchored end points leave them centred.
#include "art/Sounds.h"
#include "art/Title.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "frontend/SplashScreen.h"
#include "scenes/FrontEndArt.h"
#include "uikit/ScreenKit.h"

namespace {

using kit::At;
using kit::Node;
namespace hud = art::hud;

// The column the crown and the ball end in: their end points are 75-78 to
// its right, so this sets them in the middle of the screen.
constexpr float kColumn = 0.5f - 77.0f / 1080;
constexpr float kBallSize = 420;
constexpr float kBallStartScale = 0.35f;

}  // namespace

void BuildSplashScene() {
    BringSoundManager();
    kit::MainCamera();
    Node canvas = kit::Canvas("splashCanvas");
    kit::TitleBackdrop(canvas, "splashBack");

    auto* splash = canvas.Add<SplashScreen>();
    splash->soundSource = canvas.Add<engine::AudioSource>();
    splash->sounds = {{art::sounds::TitleKick(), 0.9f}, {art::sounds::TitleFanfare(), 0.8f}};
    splash->musicSource = MenuMusics;

    canvas.Label("titleText", kit::Pin(kit::Bottom, {0, 430}, {1000, 150}), "Tunnel Street",
                 {.size = 120, .color = hud::Gold()});
    canvas.Label("taglineText", kit::Pin(kit::Bottom, {0, 340}, {1000, 80}), "Nutmeg the whole street!",
                 {.size = 54, .color = engine::Color{1, 1, 1, 0.9f}});

    // Built after the texts so the ball flies in front of them.
    Node ball = canvas.Element("BallImage", At({kColumn, 0.35f}, {0, -800}, {kBallSize, kBallSize}));
    ball.Show(kit::Sprite(art::title::Ball(kBallSize, kit::Scale()), "splashBall"));
    ball.transform()->localScale = {kBallStartScale, kBallStartScale, 1};
    splash->BallImage = ball.rect();

    Node crown = canvas.Element("CrownImage", At({kColumn, 0.556f}, {75, 1100}, {520, 390}));
    crown.Show(kit::Sprite(art::title::Crown(520, 390, kit::Scale()), "splashCrown"));
    splash->CrownImage = crown.rect();
}
