#pragma once
#include "engine/Event.h"

/// One interstitial advert (a full-screen advert between games) of an
/// advertising service, made for one ad unit. It is loaded once and shown at
/// most once; a fresh one is made for every request. Its events are raised on
/// the main thread only: services deliver them through engine::MainThread.
class AdsInterstitial {
public:
    virtual ~AdsInterstitial() = default;

    /// Starts loading with a default request (no targeting, keywords or
    /// extras); ends later in OnAdLoaded or OnAdFailedToLoad.
    virtual void LoadAd() = 0;
    virtual bool IsLoaded() const = 0;
    /// Covers the screen with the advert when it is loaded; nothing otherwise.
    virtual void Show() = 0;

    engine::Event<> OnAdLoaded;
    engine::Event<> OnAdFailedToLoad;
    engine::Event<> OnAdClosed;
};
