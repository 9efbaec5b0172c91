#pragma once
#include <string>

#include "services/AdsInterstitial.h"
#include "tests/support/AdsScriptedAd.h"

class AdsScriptedService;

/// Interstitial of the scripted advertising double (AdsScriptedService).
class AdsScriptedInterstitial : public AdsInterstitial, public AdsScriptedAd {
public:
    AdsScriptedInterstitial(AdsScriptedService& service, std::string adUnitId);
    ~AdsScriptedInterstitial() override;

    void LoadAd() override;
    bool IsLoaded() const override { return loaded; }
    void Show() override;

    const std::string adUnitId;
    bool shown = false;

    /// Posts the close of the shown advert.
    void RaiseClosed();

private:
    void RaiseLoadResult(bool success) override;
};
