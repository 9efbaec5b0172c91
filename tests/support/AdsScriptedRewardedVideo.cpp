/*
 * Runs a rewarded video that can be loaded and shown repeatedly, recording each request in the
 * service and raising its events from posted steps.
 */
#include "tests/support/AdsScriptedRewardedVideo.h"

#include "tests/support/AdsScriptedService.h"

AdsScriptedRewardedVideo::AdsScriptedRewardedVideo(AdsScriptedService& service) : AdsScriptedAd(service) {}

AdsScriptedRewardedVideo::~AdsScriptedRewardedVideo() = default;

void AdsScriptedRewardedVideo::LoadAd(const std::string& adUnitId) {
    ++service_.videoLoads;
    service_.videoUnits.push_back(adUnitId);
    BeginLoad();
}

void AdsScriptedRewardedVideo::Show() {
    if (!loaded) return;
    ++service_.videoShows;
    // Showing uses up the load, so a second Show does nothing until another load succeeds.
    loaded = false;
    showing = true;
    service_.showing = AdsService::Showing::RewardedVideo;
}

void AdsScriptedRewardedVideo::RaiseLoadResult(bool success) {
    if (success) OnAdLoaded.Raise();
    else OnAdFailedToLoad.Raise();
}

void AdsScriptedRewardedVideo::RaiseRewarded() {
    PostWhileAlive([this] { OnAdRewarded.Raise(this, AdsReward{"balls", 1}); });
}

void AdsScriptedRewardedVideo::RaiseClosed() {
    PostWhileAlive([this] {
        // State is cleared before the event, so a handler that shows something from OnAdClosed
        // does not have its new state wiped afterwards.
        showing = false;
        if (service_.showing == AdsService::Showing::RewardedVideo) service_.showing = AdsService::Showing::None;
        OnAdClosed.Raise(this);
    });
}
