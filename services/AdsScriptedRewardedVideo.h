#pragma once
#include <memory>
#include <string>

#include "services/AdsRewardedVideo.h"

class AdsScriptedService;

/// Rewarded video of the scripted advertising double (AdsScriptedService).
class AdsScriptedRewardedVideo : public AdsRewardedVideo {
public:
    explicit AdsScriptedRewardedVideo(AdsScriptedService& service);
    ~AdsScriptedRewardedVideo() override;

    void LoadAd(const std::string& adUnitId) override;
    bool IsLoaded() const override { return loaded; }
    void Show() override;

    bool loading = false;
    bool loaded = false;
    bool showing = false;

    /// Posts the end of the pending load (nothing when none is pending).
    void FinishLoad(bool success);
    /// Posts a reward event, as if the viewer had watched to the end.
    void RaiseRewarded();
    /// Posts the close of the video.
    void RaiseClosed();

private:
    AdsScriptedService& service_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
