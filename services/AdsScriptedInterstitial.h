#pragma once
#include <memory>
#include <string>

#include "services/AdsInterstitial.h"

class AdsScriptedService;

/// Interstitial of the scripted advertising double (AdsScriptedService).
class AdsScriptedInterstitial : public AdsInterstitial {
public:
    AdsScriptedInterstitial(AdsScriptedService& service, std::string adUnitId);
    ~AdsScriptedInterstitial() override;

    void LoadAd() override;
    bool IsLoaded() const override { return loaded; }
    void Show() override;

    const std::string adUnitId;
    bool loading = false;
    bool loaded = false;
    bool shown = false;

    /// Posts the end of the pending load (nothing when none is pending).
    void FinishLoad(bool success);
    /// Posts the close of the shown advert.
    void RaiseClosed();

private:
    AdsScriptedService& service_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
