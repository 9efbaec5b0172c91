#pragma once
#include <string>
#include <vector>

#include "services/AdsService.h"

class AdsScriptedInterstitial;
class AdsScriptedRewardedVideo;

/// Test double of the advertising service: nothing happens by itself. A test
/// finishes loads, and raises rewards and closes, when it wants; each event
/// is posted to engine::MainThread like a real service's, so it is handled in
/// the next frame (or by MainThread::Drain). The double records what it was
/// asked to do.
class AdsScriptedService : public AdsService {
public:
    AdsScriptedService();
    ~AdsScriptedService() override;

    void Initialize(const std::string& appId) override;
    std::unique_ptr<AdsInterstitial> NewInterstitial(const std::string& adUnitId) override;
    AdsRewardedVideo& RewardBasedVideo() override;
    Showing ShowingKind() const override { return showing; }

    // --- What the game asked for ---
    std::vector<std::string> initializedWith;
    int interstitialsMade = 0;
    int interstitialLoads = 0;
    int interstitialShows = 0;
    int videoLoads = 0;
    int videoShows = 0;
    std::vector<std::string> videoUnits;
    Showing showing = Showing::None;

    /// The newest interstitial, or null when none was made (or it was dropped).
    AdsScriptedInterstitial* LatestInterstitial();
    AdsScriptedRewardedVideo& Video();

    // --- Scripting ---
    /// Ends the pending load of the newest interstitial (loaded or failed).
    void FinishInterstitialLoad(bool success);
    /// Ends the pending load of the video.
    void FinishVideoLoad(bool success);
    /// The shown video was watched to its end (may be raised more than once).
    void RaiseVideoRewarded();
    void RaiseVideoClosed();
    /// Closes the shown interstitial.
    void RaiseInterstitialClosed();

private:
    friend class AdsScriptedInterstitial;
    std::unique_ptr<AdsScriptedRewardedVideo> video_;
    std::vector<AdsScriptedInterstitial*> live_;
};
