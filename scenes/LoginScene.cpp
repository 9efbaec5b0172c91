// The "Login" scene: the game's mark, a card that says what an account adds,
// the sign-in button and the guest's way on.
#include "art/Hud.h"
#include "art/Title.h"
#include "frontend/LoginPanel.h"
#include "scenes/FrontEndArt.h"
#include "uikit/ScreenKit.h"

// The LoginPanel goes onto the canvas before the card is built, since both button handlers are
// bound to that pointer. The panel gets no references to the labels or buttons, so their texts
// stay as written here.
void BuildLoginScene() {
    using kit::At;
    using kit::Centre;
    namespace hud = art::hud;
    kit::MainCamera();
    kit::Node canvas = kit::Canvas("loginCanvas");
    kit::TitleBackdrop(canvas, "loginBack");
    auto* login = canvas.Add<LoginPanel>();

    canvas.Picture("loginMark", At(kit::Top, {0, -400}, {640, 640}),
                   kit::Sprite(art::title::Mark(640, 640, kit::Scale()), "loginMark"));
    kit::Node card = canvas.Frame("loginCard", At(Centre, {0, -330}, {900, 700}), kit::CardFrame(0.82f, 56));
    card.Label("loginTitle", At(kit::Top, {0, -90}, {820, 100}), "Welcome!", {.size = 80, .color = hud::Gold()});
    card.Label("loginInfo", At(kit::Top, {0, -215}, {800, 170}),
               "Sign in to keep your name and total score in the players' registry.",
               {.size = 42, .wrap = true});
    // The two buttons are 190 units apart and 160 high, which leaves 30 between them. A taller
    // button needs the other one moved, as nothing here lays them out automatically.
    card.Button("loginButton", At(Centre, {0, -40}, {680, 160}),
                kit::RectButton(hud::ButtonColor::White, hud::Icon::Star, "Sign in"),
                kit::Call(login, &LoginPanel::OnLoginButtonClicked));
    card.Button("guestButton", At(Centre, {0, -230}, {680, 160}),
                kit::RectButton(hud::ButtonColor::Green, hud::Icon::Play, "Play as guest"),
                kit::Call(login, &LoginPanel::OnGuestButtonClicked));
}
