#include "services/AdsHouseOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "art/Adverts.h"
#include "art/Hud.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIImage.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

float PixelScale() { return std::max(engine::Renderer::DisplayScale(), 0.25f); }

engine::SpritePtr SpriteOf(engine::Image image, const std::string& name) {
    return engine::Sprite::Make(engine::Texture::FromImage(std::move(image), name), 100);
}

/// An element anchored at a point of its parent (0..1, bottom-left origin).
engine::RectTransform* Place(GameObject* obj, Vec2 anchor, Vec2 position, Vec2 size) {
    auto* rt = obj->GetComponent<engine::RectTransform>();
    rt->SetAnchors(anchor);
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

engine::Text* AddText(GameObject* obj, float size, Color color) {
    auto* t = obj->AddComponent<engine::Text>();
    t->fontSize = size;
    t->bold = true;
    t->color = color;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->outlineColor = Color::Hex(0x1d2b4a, 0.9f);
    t->outlineWidth = 4;
    return t;
}

engine::Button* AddPictureButton(GameObject* parent, const std::string& name, engine::Image picture, Vec2 anchor,
                                 Vec2 position, Vec2 size) {
    GameObject* obj = engine::UI::CreateElement(name, parent);
    Place(obj, anchor, position, size);
    auto* img = obj->AddComponent<engine::UIImage>();
    img->sprite = SpriteOf(std::move(picture), name);
    return obj->AddComponent<engine::Button>();
}

}  // namespace

AdsHouseOverlay* AdsHouseOverlay::Create(bool rewarded, int advert, float closeDelay, float duration,
                                         int sortingOrder) {
    const float s = PixelScale();
    GameObject* root = engine::UI::CreateCanvas(rewarded ? "HouseRewardedVideo" : "HouseInterstitial", sortingOrder);
    engine::GameObject::DontDestroyOnLoad(root);

    // The backdrop takes every press, so nothing under the advert reacts.
    GameObject* backdrop = engine::UI::CreateElement("advertBackdrop", root);
    backdrop->GetComponent<engine::RectTransform>()->Stretch();
    auto* dark = backdrop->AddComponent<engine::UIImage>();
    dark->color = Color::Hex(0x101522);
    dark->raycastTarget = true;

    GameObject* picture = engine::UI::CreateElement("advertPicture", root);
    picture->GetComponent<engine::RectTransform>()->Stretch();
    auto* pic = picture->AddComponent<engine::UIImage>();
    pic->sprite = SpriteOf(art::MakeHouseAdvert(advert, s), "houseAdvert");
    pic->preserveAspect = true;

    // Top bar: the "AD" badge and the countdown.
    GameObject* badge = engine::UI::CreateElement("advertBadge", root);
    Place(badge, {0, 1}, {110, -90}, {140, 70});
    badge->AddComponent<engine::UIImage>()->sprite = SpriteOf(art::hud::Panel(140, 70, s), "advertBadge");
    GameObject* badgeLabel = engine::UI::CreateElement("advertBadgeText", badge);
    badgeLabel->GetComponent<engine::RectTransform>()->Stretch();
    AddText(badgeLabel, 38, art::hud::Gold())->text = "AD";

    GameObject* countdown = engine::UI::CreateElement("advertCountdown", root);
    Place(countdown, {0.5f, 1}, {0, -90}, {620, 80});
    countdown->AddComponent<engine::UIImage>()->sprite = SpriteOf(art::hud::Panel(620, 80, s), "advertCountdownBack");
    GameObject* countdownLabel = engine::UI::CreateElement("advertCountdownText", countdown);
    countdownLabel->GetComponent<engine::RectTransform>()->Stretch();
    engine::Text* countdownText = AddText(countdownLabel, 40, Color::White());

    engine::Button* close = AddPictureButton(root, "advertClose",
                                             art::hud::RoundButton(130, art::hud::ButtonColor::White,
                                                                   art::hud::Icon::Close, s),
                                             {1, 1}, {-100, -95}, {130, 130});
    engine::Button* skip = nullptr;
    if (rewarded) {
        skip = AddPictureButton(root, "advertSkip",
                                art::hud::RectButton(300, 100, art::hud::ButtonColor::Navy, art::hud::Icon::Close,
                                                     "Skip", s),
                                {0.5f, 0}, {0, 62}, {300, 100});
    }

    auto* overlay = root->AddComponent<AdsHouseOverlay>();
    overlay->rewarded = rewarded;
    overlay->closeDelay = closeDelay;
    overlay->duration = duration;
    overlay->countdownText = countdownText;
    overlay->closeButton = close;
    overlay->skipButton = skip;
    close->onClick.Add([overlay] { overlay->Close(); }, overlay);
    if (skip) skip->onClick.Add([overlay] { overlay->Close(); }, overlay);
    overlay->Refresh();
    return overlay;
}

float AdsHouseOverlay::Countdown() const {
    return std::max(0.0f, (rewarded ? duration : closeDelay) - elapsed_);
}

void AdsHouseOverlay::Close() {
    if (closed_) return;
    closed_ = true;
    if (onClosed) onClosed();
    engine::GameObject::Destroy(gameObject());
}

void AdsHouseOverlay::Update() {
    if (closed_) return;
    // Real time: the advert runs the same whatever the game's time scale.
    elapsed_ += engine::Time::unscaledDeltaTime;
    if (rewarded && !granted_ && elapsed_ >= duration) {
        granted_ = true;
        if (onRewarded) onRewarded();
    }
    Refresh();
}

void AdsHouseOverlay::Refresh() {
    const float left = Countdown();
    const int whole = int(std::ceil(left - 1e-4f));
    if (auto* t = countdownText.get()) {
        if (rewarded) t->text = granted_ ? "Reward earned!" : "Reward in " + std::to_string(whole) + " s";
        else t->text = left > 0 ? "You can close this in " + std::to_string(whole) : "Thanks for watching";
    }
    const bool canClose = rewarded ? granted_ : left <= 0;
    if (auto* c = closeButton.get()) c->gameObject()->SetActive(canClose);
    if (auto* s = skipButton.get()) s->gameObject()->SetActive(!granted_);
}
