#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/AudioStorage.h"

namespace engine {
class AudioSource;
}
class AdsService;
class AdsInterstitial;
class AdsRewardedVideo;
struct AdsReward;

/// The one controller of the advertising service: keeps an interstitial and
/// the service's rewarded video loaded, shows them on request and runs the
/// caller's reward callback once per earned video. The first one created
/// survives every scene change; later copies destroy themselves. It talks to
/// the service only through the AdsService interface.
class AdsManager : public engine::Component {
public:
    static inline engine::Ref<AdsManager> Instance;

    /// The service's shared rewarded video, taken on the first frame.
    AdsRewardedVideo* rewardBasedVideo = nullptr;
    /// Identifiers with the advertising service; set from the settings file
    /// on creation (tests may set them before the first frame).
    std::string AndroidAppId;
    std::string AndroidInterstitialAdId;
    std::string AndroidRewardedAdId;
    std::string IOSAppId;
    std::string IOSInterstitialAdId;
    std::string IOSRewardedAdId;
    /// The current interstitial; replaced at every request.
    std::unique_ptr<AdsInterstitial> interstitial;
    /// Reward callback of the video being shown; empty otherwise.
    std::function<void()> rewardAction;

    /// The service used; AdsService::Current() when none is set before the
    /// first frame.
    std::shared_ptr<AdsService> service;

    /// A new persistent object carrying an AdsManager for `service` (null:
    /// the installed one). The app makes the run's controller this way.
    static AdsManager* Create(std::shared_ptr<AdsService> service = nullptr);

    void RequestInterstitial();
    void RequestRewardBasedVideo();
    /// Shows the interstitial if loaded; otherwise only requests a new one.
    void ShowInterstitialAd();
    /// When the video is loaded: stores `onComplete` and shows it. Then, in
    /// every case, requests the next video.
    void ShowRewardBasedVideo(std::function<void()> onComplete);
    bool IsRewardedVideoLoaded() const;
    bool IsInterstitialLoaded() const;

    void HandleRewardBasedVideoRewarded(AdsRewardedVideo* sender, const AdsReward& reward);
    void HandleRewardBasedVideoClosed(AdsRewardedVideo* sender);

    /// Played as an advert covers the screen (while sound is on); the music
    /// is ducked under the advert until it closes.
    engine::Ref<engine::AudioSource> openingSource;
    AudioStorage openingAudio;
    /// An advert shown by this controller is on screen.
    bool IsAdvertOpen() const { return advertOpen_; }

    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnAdvertOpened();
    void OnAdvertClosed();

    bool duplicate_ = false;
    bool advertOpen_ = false;
};
