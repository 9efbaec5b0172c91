/*
 * Hands out scripted adverts and forwards a test's commands to them: to the one video it owns, or
 * to the newest interstitial still alive. The adverts write their counts and the showing state
 * back here.
 */
#include "tests/support/AdsScriptedService.h"

#include <algorithm>

#include "tests/support/AdsScriptedInterstitial.h"
#include "tests/support/AdsScriptedRewardedVideo.h"

AdsScriptedService::AdsScriptedService() : video_(std::make_unique<AdsScriptedRewardedVideo>(*this)) {}

// Defined here because unique_ptr needs the complete video type to delete it.
AdsScriptedService::~AdsScriptedService() = default;

void AdsScriptedService::Initialize(const std::string& appId) { initializedWith.push_back(appId); }

std::unique_ptr<AdsInterstitial> AdsScriptedService::NewInterstitial(const std::string& adUnitId) {
    ++interstitialsMade;
    auto ad = std::make_unique<AdsScriptedInterstitial>(*this, adUnitId);
    // The caller owns the advert; this pointer is erased by the advert's destructor. With A then B
    // made, destroying B makes A the newest again.
    live_.push_back(ad.get());
    return ad;
}

AdsRewardedVideo& AdsScriptedService::RewardBasedVideo() { return *video_; }

AdsScriptedInterstitial* AdsScriptedService::LatestInterstitial() { return live_.empty() ? nullptr : live_.back(); }

AdsScriptedRewardedVideo& AdsScriptedService::Video() { return *video_; }

void AdsScriptedService::FinishInterstitialLoad(bool success) {
    if (auto* ad = LatestInterstitial()) ad->FinishLoad(success);
}

void AdsScriptedService::FinishVideoLoad(bool success) { video_->FinishLoad(success); }

void AdsScriptedService::RaiseVideoRewarded() { video_->RaiseRewarded(); }

void AdsScriptedService::RaiseVideoClosed() { video_->RaiseClosed(); }

void AdsScriptedService::RaiseInterstitialClosed() {
    if (auto* ad = LatestInterstitial()) ad->RaiseClosed();
}
