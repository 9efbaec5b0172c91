#pragma once
#include <functional>
#include <memory>

class AdsScriptedService;

/// What the scripted interstitial and video share: a load that ends only when
/// a test says so, and events posted to engine::MainThread that are dropped
/// when the advert is gone by the time they are handled.
class AdsScriptedAd {
public:
    virtual ~AdsScriptedAd();
    AdsScriptedAd(const AdsScriptedAd&) = delete;
    AdsScriptedAd& operator=(const AdsScriptedAd&) = delete;

    bool loading = false;
    bool loaded = false;

    /// Posts the end of the pending load (nothing when none is pending).
    void FinishLoad(bool success);

protected:
    explicit AdsScriptedAd(AdsScriptedService& service) : service_(service) {}

    /// A load was asked for: it is pending, and what was loaded is dropped.
    void BeginLoad();
    /// Runs `step` later on the main thread, unless this advert is gone by then.
    void PostWhileAlive(std::function<void()> step);
    /// Raises the advert's own loaded or failed event.
    virtual void RaiseLoadResult(bool success) = 0;

    AdsScriptedService& service_;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
