#pragma once
#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

/// The house advert on screen: the advert picture over the whole canvas, a
/// countdown and a close button. An interstitial offers its close button after
/// `closeDelay` seconds; a rewarded video counts `duration` seconds down, then
/// reports the reward and offers close; its skip button closes it early
/// without a reward. Counts real time, advanced by the advertising service
/// (not by the frame's updates), so it runs while the game beneath it is
/// paused. Lives on a persistent root object with the topmost canvas and
/// destroys it on close.
class AdsHouseOverlay : public engine::Component {
public:
    bool rewarded = false;
    float closeDelay = 3;   ///< interstitial
    float duration = 15;    ///< rewarded video
    std::function<void()> onRewarded;
    std::function<void()> onClosed;

    engine::Ref<engine::Text> countdownText;
    engine::Ref<engine::Button> closeButton;
    /// Rewarded video only: ends the video early, without a reward.
    engine::Ref<engine::Button> skipButton;

    /// Builds the whole overlay (canvas, picture, texts, buttons) as a new
    /// persistent root object. `advert` picks the picture.
    static AdsHouseOverlay* Create(bool rewarded, int advert, float closeDelay, float duration, int sortingOrder);

    /// Seconds left on the countdown (0 once it has run out).
    float Countdown() const;
    bool RewardGranted() const { return granted_; }
    /// Closes now (the close or skip button).
    void Close();

    /// Counts `realSeconds` down; grants the reward when a video's time is up.
    void Advance(float realSeconds);

private:
    void Refresh();
    float elapsed_ = 0;
    bool granted_ = false;
    bool closed_ = false;
};
