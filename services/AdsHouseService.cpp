#include "services/AdsHouseService.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/MainThread.h"
#include "services/AdsHouseOverlay.h"
#include "services/AdsInterstitial.h"
#include "services/AdsRewardedVideo.h"

/// Identifies one load; an advert drops it when it is replaced or destroyed,
/// so a late completion finds nothing to report to.
struct AdsHouseService::LoadTicket {};

namespace {

/// What both house adverts keep: the service, the load in flight, whether an
/// advert is ready, and a token that tells a late closing whether the advert
/// still lives (it may be replaced while its picture is still up).
struct HouseAdvert {
    explicit HouseAdvert(AdsHouseService& s) : service(s) {}
    ~HouseAdvert() { *alive = false; }

    /// Loads anew; `onLoaded` or `onFailed` is raised on the main thread.
    void Load(engine::Event<>& onLoaded, engine::Event<>& onFailed) {
        loaded = false;
        ticket = std::make_shared<AdsHouseService::LoadTicket>();
        service.StartLoad(ticket, [this, &onLoaded, &onFailed](bool success) {
            ticket.reset();
            loaded = success;
            if (success) onLoaded.Raise();
            else onFailed.Raise();
        });
    }

    AdsHouseService& service;
    bool loaded = false;
    std::shared_ptr<AdsHouseService::LoadTicket> ticket;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class HouseInterstitial : public AdsInterstitial {
public:
    HouseInterstitial(AdsHouseService& service, std::string unit) : ad_(service), unit_(std::move(unit)) {}

    void LoadAd() override { ad_.Load(OnAdLoaded, OnAdFailedToLoad); }
    bool IsLoaded() const override { return ad_.loaded; }
    void Show() override {
        if (!ad_.loaded) return;
        std::weak_ptr<bool> alive = ad_.alive;
        if (!ad_.service.ShowOverlay(false, {}, [this, alive] {
                if (auto a = alive.lock(); a && *a) OnAdClosed.Raise();
            }))
            return;
        ad_.loaded = false;  // one showing per interstitial
    }

private:
    HouseAdvert ad_;
    std::string unit_;
};

class HouseRewardedVideo : public AdsRewardedVideo {
public:
    explicit HouseRewardedVideo(AdsHouseService& service) : ad_(service) {}

    void LoadAd(const std::string& unit) override {
        unit_ = unit;
        ad_.Load(OnAdLoaded, OnAdFailedToLoad);
    }
    bool IsLoaded() const override { return ad_.loaded; }
    void Show() override {
        if (!ad_.loaded) return;
        std::weak_ptr<bool> alive = ad_.alive;
        auto rewarded = [this, alive] {
            if (auto a = alive.lock(); a && *a) OnAdRewarded.Raise(this, AdsReward{"balls", 1});
        };
        auto closed = [this, alive] {
            if (auto a = alive.lock(); a && *a) OnAdClosed.Raise(this);
        };
        if (ad_.service.ShowOverlay(true, rewarded, closed)) ad_.loaded = false;
    }

private:
    HouseAdvert ad_;
    std::string unit_;
};

}  // namespace

AdsHouseService::AdsHouseService(AdsHouseServiceDef def)
    : def_(def), video_(std::make_unique<HouseRewardedVideo>(*this)) {
    worker_ = std::thread([this] { WorkerLoop(); });
    // Beside the game, not part of it: the service's clock and the advert on
    // screen go on while the game beneath is paused.
    engine::Engine::AddBackgroundTick(this, [this](float realDelta) { Update(realDelta); });
}

AdsHouseService::~AdsHouseService() {
    engine::Engine::RemoveBackgroundTick(this);
    if (pausedApp_) engine::Engine::SetAppPaused(false);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    handedOver_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (auto* o = overlay_.get()) o->onRewarded = o->onClosed = nullptr;
}

void AdsHouseService::Initialize(const std::string&) {}

std::unique_ptr<AdsInterstitial> AdsHouseService::NewInterstitial(const std::string& adUnitId) {
    return std::make_unique<HouseInterstitial>(*this, adUnitId);
}

AdsRewardedVideo& AdsHouseService::RewardBasedVideo() { return *video_; }

void AdsHouseService::Update(float realDelta) {
    if (auto* o = overlay_.get()) o->Advance(realDelta);
    else ResumeApp();  // the advert went without being closed (its scene was torn down)
    std::unique_lock lock(mutex_);
    clock_ += realDelta;
    wake_.notify_all();
    // The completions that are due now are handled in this frame, not
    // whenever the worker happens to be scheduled.
    handedOver_.wait(lock, [this] {
        return stopping_ || std::none_of(jobs_.begin(), jobs_.end(), [this](const Job& j) { return j.due <= clock_ + 1e-9; });
    });
}

void AdsHouseService::StartLoad(std::shared_ptr<LoadTicket> ticket, std::function<void(bool)> done) {
    // Drawn here, on the main thread, so a seeded run fills the same loads.
    const bool success = def_.fillRate >= 1 || (def_.fillRate > 0 && rng_.Value() < def_.fillRate);
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({clock_ + def_.loadLatency, ticket, std::move(done), success});
    }
    wake_.notify_all();
}

void AdsHouseService::WorkerLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        auto ripe = [this](const Job& j) { return j.due <= clock_ + 1e-9; };
        wake_.wait(lock, [&] { return stopping_ || std::any_of(jobs_.begin(), jobs_.end(), ripe); });
        if (stopping_) break;
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (!ripe(*it)) {
                ++it;
                continue;
            }
            // Completions are handled in the frame, on the main thread; a
            // ticket dropped meanwhile (the advert was replaced) ends it silently.
            engine::MainThread::Post([ticket = it->ticket, done = std::move(it->done), success = it->success] {
                if (ticket.lock()) done(success);
            });
            it = jobs_.erase(it);
        }
        handedOver_.notify_all();
    }
    handedOver_.notify_all();
}

bool AdsHouseService::ShowOverlay(bool rewarded, std::function<void()> onRewarded, std::function<void()> onClosed) {
    if (overlay_) return false;
    AdsHouseOverlay* o = AdsHouseOverlay::Create(rewarded, nextAdvert_++, def_.interstitialCloseDelay,
                                                 def_.rewardedVideoDuration, def_.sortingOrder);
    // The overlay's own steps run in the frame; its events go through the
    // dispatcher like every other advertising event.
    if (onRewarded) o->onRewarded = [fn = std::move(onRewarded)] { engine::MainThread::Post(fn); };
    // The game comes back the moment the advert goes, before the closing is
    // reported to it.
    o->onClosed = [this, fn = std::move(onClosed)] {
        ResumeApp();
        if (fn) engine::MainThread::Post(fn);
    };
    overlay_ = o;
    // A full-screen advert sends the app to the background, as a phone does:
    // the game beneath stands still until the advert is closed.
    pausedApp_ = true;
    engine::Engine::SetAppPaused(true);
    return true;
}

void AdsHouseService::ResumeApp() {
    if (!pausedApp_) return;
    pausedApp_ = false;
    engine::Engine::SetAppPaused(false);
}

AdsService::Showing AdsHouseService::ShowingKind() const {
    if (auto* o = overlay_.get()) return o->rewarded ? Showing::RewardedVideo : Showing::Interstitial;
    return Showing::None;
}

float AdsHouseService::ShowingCountdown() const {
    if (auto* o = overlay_.get()) return o->Countdown();
    return 0;
}
