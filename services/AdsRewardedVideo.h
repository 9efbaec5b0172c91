#pragma once
#include <string>

#include "engine/Event.h"

class AdsRewardedVideo;

/// What a watched video earned; the game grants its own reward and ignores it.
struct AdsReward {
    std::string type;
    double amount = 0;
};

/// The advertising service's one shared rewarded video: an advert that grants
/// something once it has been watched to its end. Loaded again after every
/// showing. Events are raised on the main thread only (services deliver them
/// through engine::MainThread); the sender is this video.
class AdsRewardedVideo {
public:
    virtual ~AdsRewardedVideo() = default;

    /// Starts loading for an ad unit with a default request; ends later in
    /// OnAdLoaded or OnAdFailedToLoad. A load while one is loaded replaces it.
    virtual void LoadAd(const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    /// Covers the screen with the video when loaded (it is then no longer
    /// loaded); nothing otherwise.
    virtual void Show() = 0;

    engine::Event<> OnAdLoaded;
    engine::Event<> OnAdFailedToLoad;
    /// The viewer watched to the end.
    engine::Event<AdsRewardedVideo*, AdsReward> OnAdRewarded;
    /// The video was closed, with or without a reward.
    engine::Event<AdsRewardedVideo*> OnAdClosed;
};
