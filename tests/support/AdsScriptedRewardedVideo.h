#pragma once
#include <string>

#include "services/AdsRewardedVideo.h"
#include "tests/support/AdsScriptedAd.h"

class AdsScriptedService;

/// Rewarded video of the scripted advertising double (AdsScriptedService).
class AdsScriptedRewardedVideo : public AdsRewardedVideo, public AdsScriptedAd {
public:
    explicit AdsScriptedRewardedVideo(AdsScriptedService& service);
    ~AdsScriptedRewardedVideo() override;

    void LoadAd(const std::string& adUnitId) override;
    bool IsLoaded() const override { return loaded; }
    void Show() override;

    bool showing = false;

    /// Posts a reward event, as if the viewer had watched to the end.
    void RaiseRewarded();
    /// Posts the close of the video.
    void RaiseClosed();

private:
    void RaiseLoadResult(bool success) override;
};
