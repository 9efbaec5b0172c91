/*
 * Plays an interstitial by script: LoadAd only marks a load as pending, and the outcome comes when
 * FinishLoad is called. FinishLoad and RaiseClosed post their work to the main thread, so `loaded`
 * and the service's `showing` change when the posted step runs, not at the call. Each step holds a
 * weak token and does nothing once the advert is destroyed.
 */
#include "services/AdsScriptedInterstitial.h"

#include <algorithm>

#include "engine/MainThread.h"
#include "services/AdsScriptedService.h"

AdsScriptedInterstitial::AdsScriptedInterstitial(AdsScriptedService& service, std::string unit)
    : adUnitId(std::move(unit)), service_(service) {}

AdsScriptedInterstitial::~AdsScriptedInterstitial() {
    *alive_ = false;
    std::erase(service_.live_, this);
    // An advert that was never shown leaves `showing` alone, since another interstitial may be the
    // one on screen.
    if (shown && service_.showing == AdsService::Showing::Interstitial) service_.showing = AdsService::Showing::None;
}

void AdsScriptedInterstitial::LoadAd() {
    ++service_.interstitialLoads;
    loading = true;
    loaded = false;
}

void AdsScriptedInterstitial::Show() {
    // `shown` is never reset, so a second load cannot bring a second showing.
    if (!loaded || shown) return;
    ++service_.interstitialShows;
    shown = true;
    loaded = false;
    service_.showing = AdsService::Showing::Interstitial;
}

void AdsScriptedInterstitial::FinishLoad(bool success) {
    if (!loading) return;
    loading = false;
    // Delivered like a real service's completion: later, on the main thread.
    engine::MainThread::Post([this, alive = std::weak_ptr<bool>(alive_), success] {
        auto token = alive.lock();
        if (!token || !*token) return;
        loaded = success;
        if (success) OnAdLoaded.Raise();
        else OnAdFailedToLoad.Raise();
    });
}

void AdsScriptedInterstitial::RaiseClosed() {
    engine::MainThread::Post([this, alive = std::weak_ptr<bool>(alive_)] {
        auto token = alive.lock();
        if (!token || !*token) return;
        if (service_.showing == AdsService::Showing::Interstitial) service_.showing = AdsService::Showing::None;
        OnAdClosed.Raise();
    });
}
