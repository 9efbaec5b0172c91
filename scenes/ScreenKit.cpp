/*
 * Builds the message popup as one hidden tree and turns the painted street looks into sprites. The
 * popup's MessagePanel component sits on the veil, so switching that one object on or off shows or
 * hides everything in it. Callers keep the returned panel and reach the texts and the bag through
 * it.
 */
#include "scenes/ScreenKit.h"

#include <string>

#include "art/Hud.h"
#include "art/Scenery.h"
#include "art/Sounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "frontend/MessagePanel.h"
#include "scenes/GameScene.h"

namespace kit {

MessagePanel* MessagePopup(Node canvas) {
    namespace hud = art::hud;
    Node popup = canvas.Veil("messagePanel", Color{0, 0, 0, 0.55f});
    Node box = popup.Frame("messageBox", At(Centre, {0, 0}, {920, 600}), {hud::Navy(), 48, true});
    engine::Text* message =
        box.Label("messageText", At(Centre, {0, 40}, {800, 380}), "", {.size = 54, .wrap = true});

    Node bag = box.Element("ballBag", At(Bottom, {0, 140}, {400, 190}));
    bag.Picture("ballBagImage", At(Left, {110, 0}, {180, 180}), Sprite(hud::BallBag(180, Scale()), "messageBag"));
    engine::Text* count = bag.Label("ballText", At(Right, {-105, 0}, {190, 120}), "+0",
                                    {.size = 80, .color = hud::Gold(), .align = engine::TextAnchor::MiddleLeft});

    auto* panel = popup.Add<MessagePanel>();
    panel->messageText = message;
    panel->ballText = count;
    panel->ballBag = bag.object();
    // The close control clicks like every other button of the game.
    panel->buttonSoundSource = popup.Add<engine::AudioSource>();
    panel->buttonAudioClip = {art::sounds::ButtonClick(), 0.8f};
    // The handler holds a Ref and checks it on each press, so it does nothing once the panel is
    // gone.
    engine::Ref<MessagePanel> keep = panel;
    const Art close = RoundButton(hud::ButtonColor::Red, hud::Icon::Close);
    box.Button("closeButton", At(TopRight, {-20, -20}, {150, 150}), close, [keep] {
        if (auto* p = keep.get()) {
            p->PlayButtonSound();
            p->gameObject()->SetActive(false);
        }
    });
    popup.Hide();
    return panel;
}

engine::SpritePtr StreetSprite(int look) {
    // The same density serves for painting and for the sprite, so a change of art resolution
    // alters the sharpness of the street but not its size in units.
    const float ppu = GameArtPixelsPerUnit();
    return engine::Sprite::Make(engine::Texture::FromImage(art::MakeStreet(look, ppu), "street" + std::to_string(look)),
                                ppu);
}

std::vector<engine::SpritePtr> StreetSprites() {
    std::vector<engine::SpritePtr> looks;
    for (int look = 0; look < art::StreetLooks(); ++look) looks.push_back(StreetSprite(look));
    return looks;
}

}  // namespace kit
