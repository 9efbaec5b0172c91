/*
 * Takes an interstitial from load to close, counting loads and shows in the service and keeping
 * the service's `showing` up to date. Show takes effect at once, while load results and closes
 * arrive as posted steps.
 */
#include "tests/support/AdsScriptedInterstitial.h"

#include <algorithm>

#include "tests/support/AdsScriptedService.h"

AdsScriptedInterstitial::AdsScriptedInterstitial(AdsScriptedService& service, std::string unit)
    : AdsScriptedAd(service), adUnitId(std::move(unit)) {}

AdsScriptedInterstitial::~AdsScriptedInterstitial() {
    // The service keeps a raw pointer to this advert, so the service must outlive it.
    std::erase(service_.live_, this);
    if (shown && service_.showing == AdsService::Showing::Interstitial) service_.showing = AdsService::Showing::None;
}

void AdsScriptedInterstitial::LoadAd() {
    ++service_.interstitialLoads;
    BeginLoad();
}

void AdsScriptedInterstitial::Show() {
    // `shown` is never reset, so an advert shows only once, even if loaded again.
    if (!loaded || shown) return;
    ++service_.interstitialShows;
    shown = true;
    loaded = false;
    service_.showing = AdsService::Showing::Interstitial;
}

void AdsScriptedInterstitial::RaiseLoadResult(bool success) {
    if (success) OnAdLoaded.Raise();
    else OnAdFailedToLoad.Raise();
}

void AdsScriptedInterstitial::RaiseClosed() {
    PostWhileAlive([this] {
        if (service_.showing == AdsService::Showing::Interstitial) service_.showing = AdsService::Showing::None;
        OnAdClosed.Raise();
    });
}
