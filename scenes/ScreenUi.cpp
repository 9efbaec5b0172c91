/*
 * Builds the message popup from the small helpers of the header: a stretched veil, a box on it,
 * and the message, ball bag and close button inside the box. The MessagePanel component is added
 * to the veil once the parts exist, receives pointers to them, and is returned to the caller. The
 * whole tree starts inactive.
 */
#include "scenes/ScreenUi.h"

#include "art/Sounds.h"
#include "engine/audio/AudioSource.h"
#include "frontend/MessagePanel.h"

namespace screenui {

MessagePanel* BuildMessagePopup(engine::GameObject* canvas) {
    using engine::Color;
    engine::GameObject* popup = Element("messagePanel", canvas);
    popup->GetComponent<engine::RectTransform>()->Stretch();
    auto* dim = popup->AddComponent<engine::UIImage>();
    dim->color = Color{0, 0, 0, 0.55f};  // takes the presses meant for the screen below

    engine::GameObject* box = Element("messageBox", popup);
    Place(box, {0.5f, 0.5f}, {0, 0}, {920, 600});
    auto* boxImg = box->AddComponent<engine::UIImage>();
    boxImg->color = art::hud::Navy();
    boxImg->cornerRadius = 48;

    engine::GameObject* text = Element("messageText", box);
    Place(text, {0.5f, 0.5f}, {0, 40}, {800, 380});
    auto* message = Label(text, "", 54, Color::White());
    // Label turns wrapping off, so it has to be turned on again after the call.
    message->wrap = true;

    engine::GameObject* bag = Element("ballBag", box);
    Place(bag, {0.5f, 0}, {0, 140}, {400, 190});
    engine::GameObject* bagPicture = Element("ballBagImage", bag);
    Place(bagPicture, {0, 0.5f}, {110, 0}, {180, 180});
    Picture(bagPicture, Sprite(art::hud::BallBag(180, Scale()), "messageBag"));
    engine::GameObject* ballText = Element("ballText", bag);
    Place(ballText, {1, 0.5f}, {-105, 0}, {190, 120});
    auto* count = Label(ballText, "+0", 80, art::hud::Gold(), engine::TextAnchor::MiddleLeft);

    auto* panel = popup->AddComponent<MessagePanel>();
    panel->messageText = message;
    panel->ballText = count;
    panel->ballBag = bag;
    panel->buttonSoundSource = popup->AddComponent<engine::AudioSource>();
    panel->buttonAudioClip = {art::sounds::ButtonClick(), 0.8f};
    // The click handler outlives this function, so it captures a Ref and tests it instead of
    // relying on the raw pointer.
    engine::Ref<MessagePanel> keep = panel;
    PictureButton(box, "closeButton", {1, 1}, {-20, -20}, {150, 150},
                  art::hud::RoundButton(150, art::hud::ButtonColor::Red, art::hud::Icon::Close, Scale()), [keep] {
                      if (auto* p = keep.get()) {
                          // The sound is started before the object that carries its source is
                          // switched off.
                          p->PlayButtonSound();
                          p->gameObject()->SetActive(false);
                      }
                  });
    // Hidden only after everything is attached; activating the veil again brings back the box and
    // its children with it.
    popup->SetActive(false);
    return panel;
}

}  // namespace screenui
