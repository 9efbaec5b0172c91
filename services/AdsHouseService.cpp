#include "services/AdsHouseService.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/MainThread.h"
#include "services/AdsHouseOverlay.h"
#include "services/AdsInterstitial.h"
#include "services/AdsRewardedVideo.h"

/// Identifies one load; an advert drops it when it is replaced or destroyed,
/// so a late completion finds nothing to report to.
struct AdsHouseService::LoadTicket {};

namespace {

class HouseInterstitial : public AdsInterstitial {
public:
    HouseInterstitial(AdsHouseService& service, std::string unit) : service_(service), unit_(std::move(unit)) {}

    void LoadAd() override {
        loaded_ = false;
        ticket_ = std::make_shared<AdsHouseService::LoadTicket>();
        service_.StartLoad(ticket_, [this](bool success) {
            ticket_.reset();
            loaded_ = success;
            if (success) OnAdLoaded.Raise();
            else OnAdFailedToLoad.Raise();
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        if (!loaded_) return;
        // The closing is reported through the alive token: the advert may be
        // replaced while its picture is still up.
        std::weak_ptr<bool> alive = alive_;
        if (!service_.ShowOverlay(false, {}, [this, alive] {
                if (auto a = alive.lock(); a && *a) OnAdClosed.Raise();
            }))
            return;
        loaded_ = false;  // one showing per interstitial
    }
    ~HouseInterstitial() override { *alive_ = false; }

private:
    AdsHouseService& service_;
    std::string unit_;
    bool loaded_ = false;
    std::shared_ptr<AdsHouseService::LoadTicket> ticket_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class HouseRewardedVideo : public AdsRewardedVideo {
public:
    explicit HouseRewardedVideo(AdsHouseService& service) : service_(service) {}
    ~HouseRewardedVideo() override { *alive_ = false; }

    void LoadAd(const std::string& unit) override {
        unit_ = unit;
        loaded_ = false;
        ticket_ = std::make_shared<AdsHouseService::LoadTicket>();
        service_.StartLoad(ticket_, [this](bool success) {
            ticket_.reset();
            loaded_ = success;
            if (success) OnAdLoaded.Raise();
            else OnAdFailedToLoad.Raise();
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        if (!loaded_) return;
        std::weak_ptr<bool> alive = alive_;
        auto rewarded = [this, alive] {
            if (auto a = alive.lock(); a && *a) OnAdRewarded.Raise(this, AdsReward{"balls", 1});
        };
        auto closed = [this, alive] {
            if (auto a = alive.lock(); a && *a) OnAdClosed.Raise(this);
        };
        if (service_.ShowOverlay(true, rewarded, closed)) loaded_ = false;
    }

private:
    AdsHouseService& service_;
    std::string unit_;
    bool loaded_ = false;
    std::shared_ptr<AdsHouseService::LoadTicket> ticket_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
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
