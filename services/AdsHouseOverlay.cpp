/*
 * Shows a full-screen advert built from the game's own art and counts it down. Create builds the
 * canvas and returns the overlay; after that, time moves only through Advance, which adds the
 * seconds it is given, grants a reward once and has Refresh update the caption and buttons. Both
 * buttons lead to Close, which reports onClosed and destroys the object. The reward has its own
 * callback, so a rewarded advert skipped early reports only the close.
 */
#include "services/AdsHouseOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "art/Adverts.h"
#include "art/Hud.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "uikit/ScreenKit.h"

namespace {

using engine::Color;
using kit::At;
using kit::Node;

/// The advert's own captions: a thinner outline than the game's labels, no shadow.
kit::TextStyle Caption(float size, Color color) {
    return {.size = size, .color = color, .outlineColor = Color::Hex(0x1d2b4a, 0.9f), .outlineWidth = 4,
            .shadowColor = Color::Clear(), .wrap = true};
}

}  // namespace

AdsHouseOverlay* AdsHouseOverlay::Create(bool rewarded, int advert, float closeDelay, float duration,
                                         int sortingOrder) {
    using art::hud::ButtonColor;
    using art::hud::Icon;
    Node root = kit::Canvas(rewarded ? "HouseRewardedVideo" : "HouseInterstitial", sortingOrder);
    // The advert stays up across a scene change; Close is what removes it.
    engine::GameObject::DontDestroyOnLoad(root.object());
    auto* overlay = root.Add<AdsHouseOverlay>();
    overlay->rewarded = rewarded;
    overlay->closeDelay = closeDelay;
    overlay->duration = duration;

    // The backdrop takes every press, so nothing under the advert reacts.
    root.Veil("advertBackdrop", Color::Hex(0x101522));
    root.Element("advertPicture", kit::Fill())
        .Show(kit::Sprite(art::MakeHouseAdvert(advert, kit::Scale()), "houseAdvert"), true);

    // Top bar: the "AD" badge and the countdown.
    Node badge = root.Element("advertBadge", At(kit::TopLeft, {110, -90}, {140, 70}));
    badge.Backdrop(kit::Sprite(art::hud::Panel(140, 70, kit::Scale()), "advertBadge"), true);
    badge.Label("advertBadgeText", kit::Fill(), "AD", Caption(38, art::hud::Gold()));
    Node countdown = root.Element("advertCountdown", At(kit::Top, {0, -90}, {620, 80}));
    countdown.Backdrop(kit::Sprite(art::hud::Panel(620, 80, kit::Scale()), "advertCountdownBack"), true);
    overlay->countdownText = countdown.Label("advertCountdownText", kit::Fill(), "", Caption(40, Color::White()));

    overlay->closeButton = root.Button("advertClose", At(kit::TopRight, {-100, -95}, {130, 130}),
                                       kit::RoundButton(ButtonColor::White, Icon::Close),
                                       kit::Call(overlay, &AdsHouseOverlay::Close));
    if (rewarded)
        overlay->skipButton = root.Button("advertSkip", At(kit::Bottom, {0, 62}, {300, 100}),
                                          kit::RectButton(ButtonColor::Navy, Icon::Close, "Skip"),
                                          kit::Call(overlay, &AdsHouseOverlay::Close));
    // Must come after closeDelay and duration are set, since Refresh reads them through Countdown.
    // It fills the empty caption and sets which buttons show before the first Advance.
    overlay->Refresh();
    return overlay;
}

// A rewarded advert counts down duration and ignores closeDelay; an interstitial does the reverse.
// The result stops at 0: a closeDelay of 5 with 7 s elapsed gives 0, not -2.
float AdsHouseOverlay::Countdown() const {
    return std::max(0.0f, (rewarded ? duration : closeDelay) - elapsed_);
}

void AdsHouseOverlay::Close() {
    if (closed_) return;
    // Set before the callback, so a Close made from inside onClosed returns at once and the close
    // is reported only once.
    closed_ = true;
    if (onClosed) onClosed();
    engine::GameObject::Destroy(gameObject());
}

void AdsHouseOverlay::Advance(float realSeconds) {
    if (closed_) return;
    elapsed_ += realSeconds;
    if (rewarded && !granted_ && elapsed_ >= duration) {
        // Set before the callback, so the reward cannot be granted twice even if onRewarded leads
        // back into Advance.
        granted_ = true;
        if (onRewarded) onRewarded();
    }
    Refresh();
}

void AdsHouseOverlay::Refresh() {
    const float left = Countdown();
    // Rounds up, so 2.3 s left reads 3. The small subtraction absorbs float error: 3.00005 still
    // reads 3, not 4.
    const int whole = int(std::ceil(left - 1e-4f));
    if (auto* t = countdownText.get()) {
        if (rewarded) t->text = granted_ ? "Reward earned!" : "Reward in " + std::to_string(whole) + " s";
        else t->text = left > 0 ? "You can close this in " + std::to_string(whole) : "Thanks for watching";
    }
    // On a rewarded advert the two buttons swap: skip shows until the reward is granted, close
    // from then on. An interstitial has no skip button, and its close button waits for the
    // countdown to reach 0.
    const bool canClose = rewarded ? granted_ : left <= 0;
    if (auto* c = closeButton.get()) c->gameObject()->SetActive(canClose);
    if (auto* s = skipButton.get()) s->gameObject()->SetActive(!granted_);
}
