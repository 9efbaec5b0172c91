#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Object.h"
#include "engine/Random.h"
#include "services/AdsService.h"

class AdsHouseOverlay;

/// Creation data of the house advertising service; the run reads it from the
/// settings file.
struct AdsHouseServiceDef {
    /// Seconds (real time) from a load request to its completion.
    float loadLatency = 1.0f;
    /// Share of loads that succeed, 0..1; 0 makes every load fail.
    float fillRate = 1.0f;
    /// Seconds before an interstitial offers its close button.
    float interstitialCloseDelay = 3.0f;
    /// Length of a rewarded video's countdown in seconds.
    float rewardedVideoDuration = 15.0f;
    /// Drawing order of the advert's canvas: above every scene's UI.
    int sortingOrder = 30000;
};

/// Adverts for the game's own features, drawn with its own art, for a desktop
/// that reaches no advertising network. Loads complete on a worker thread
/// after the latency (on the service's clock, advanced every frame on real
/// time by the engine's background tick, which waits until the worker has
/// handed every due completion to the dispatcher, so a run with a fixed frame
/// time sees each one at the same frame) and succeed at the fill rate; every
/// event reaches the main thread through engine::MainThread. A shown advert
/// is a full-screen canvas on a persistent object that takes all pointer
/// input until it is closed, and it pauses the app (Engine::SetAppPaused)
/// while it is up: the game beneath gets no time and no updates.
class AdsHouseService : public AdsService {
public:
    explicit AdsHouseService(AdsHouseServiceDef def = {});
    /// Stops and joins the worker; completions still queued are dropped.
    ~AdsHouseService() override;

    void Initialize(const std::string& appId) override;
    std::unique_ptr<AdsInterstitial> NewInterstitial(const std::string& adUnitId) override;
    AdsRewardedVideo& RewardBasedVideo() override;
    /// One frame of real time: the advert on screen, then the loads. The
    /// engine calls it every frame, paused or not.
    void Update(float realDelta);
    Showing ShowingKind() const override;
    float ShowingCountdown() const override;

    const AdsHouseServiceDef& def() const { return def_; }

    // --- Internal: used by the house adverts ---
    struct LoadTicket;
    /// Queues a load; `done(success)` runs on the main thread after the latency.
    void StartLoad(std::shared_ptr<LoadTicket> ticket, std::function<void(bool)> done);
    /// Shows an advert overlay; `onRewarded` / `onClosed` are posted to the
    /// main thread when they happen. Returns false when one is already up.
    bool ShowOverlay(bool rewarded, std::function<void()> onRewarded, std::function<void()> onClosed);

private:
    struct Job {
        double due = 0;
        std::weak_ptr<LoadTicket> ticket;
        std::function<void(bool)> done;
        bool success = true;
    };
    void WorkerLoop();
    void ResumeApp();

    AdsHouseServiceDef def_;
    engine::Rng rng_;
    std::unique_ptr<AdsRewardedVideo> video_;
    engine::Ref<AdsHouseOverlay> overlay_;
    int nextAdvert_ = 0;
    bool pausedApp_ = false;  // this service's advert has paused the app

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable handedOver_;
    std::vector<Job> jobs_;
    double clock_ = 0;  // seconds of the service's clock
    bool stopping_ = false;
    std::thread worker_;
};
