/*
 * Scripts the shared rewarded video: LoadAd records the unit and waits, FinishLoad settles the
 * outcome, and Show turns a finished load into a showing. Outcomes, rewards and closings are
 * posted to the main thread and dropped if the video has been destroyed by then. Show called
 * straight after FinishLoad(true) therefore does nothing until the posted step has set `loaded`.
 */
#include "services/AdsScriptedRewardedVideo.h"

#include "engine/MainThread.h"
#include "services/AdsScriptedService.h"

AdsScriptedRewardedVideo::AdsScriptedRewardedVideo(AdsScriptedService& service) : service_(service) {}

AdsScriptedRewardedVideo::~AdsScriptedRewardedVideo() { *alive_ = false; }

void AdsScriptedRewardedVideo::LoadAd(const std::string& adUnitId) {
    ++service_.videoLoads;
    service_.videoUnits.push_back(adUnitId);
    loading = true;
    loaded = false;
}

void AdsScriptedRewardedVideo::Show() {
    if (!loaded) return;
    ++service_.videoShows;
    // Uses up the load, so another showing needs a new LoadAd and FinishLoad.
    loaded = false;
    showing = true;
    service_.showing = AdsService::Showing::RewardedVideo;
}

void AdsScriptedRewardedVideo::FinishLoad(bool success) {
    if (!loading) return;
    loading = false;
    engine::MainThread::Post([this, alive = std::weak_ptr<bool>(alive_), success] {
        auto token = alive.lock();
        if (!token || !*token) return;
        loaded = success;
        if (success) OnAdLoaded.Raise();
        else OnAdFailedToLoad.Raise();
    });
}

// Changes no state: the video counts as showing until RaiseClosed's step runs.
void AdsScriptedRewardedVideo::RaiseRewarded() {
    engine::MainThread::Post([this, alive = std::weak_ptr<bool>(alive_)] {
        auto token = alive.lock();
        if (!token || !*token) return;
        OnAdRewarded.Raise(this, AdsReward{"balls", 1});
    });
}

void AdsScriptedRewardedVideo::RaiseClosed() {
    engine::MainThread::Post([this, alive = std::weak_ptr<bool>(alive_)] {
        auto token = alive.lock();
        if (!token || !*token) return;
        // Cleared before the event, so a close handler already sees that nothing is showing.
        showing = false;
        if (service_.showing == AdsService::Showing::RewardedVideo) service_.showing = AdsService::Showing::None;
        OnAdClosed.Raise(this);
    });
}
