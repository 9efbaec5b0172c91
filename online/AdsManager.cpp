/*
 * Keeps an interstitial and the service's rewarded video ready, and lowers the music while either
 * is on screen. OnCreate reads the identifiers; Start then picks the service, subscribes to the
 * video's events and requests both adverts. Showing goes through OnAdvertOpened and the closing
 * events lead to OnAdvertClosed, with advertOpen_ pairing the two. The video belongs to the
 * service, while the interstitial is owned here.
 */
#include "online/AdsManager.h"

#include "art/Sounds.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "game/SoundManager.h"
#include "services/AdsInterstitial.h"
#include "services/AdsRewardedVideo.h"
#include "services/AdsService.h"
#include "services/DeploymentSettings.h"

AdsManager* AdsManager::Create(std::shared_ptr<AdsService> adsService) {
    auto* obj = engine::GameObject::Create("AdsManager");
    // The service is set before the component's creation steps run.
    auto* manager = obj->AddComponent<AdsManager>();
    if (adsService) manager->service = std::move(adsService);
    return manager;
}

void AdsManager::OnCreate() {
    if (!engine::KeepFirstInstance(Instance, this)) {
        // A rejected copy may still reach Start before it is gone; the flag keeps it from
        // subscribing or requesting adverts.
        duplicate_ = true;
        return;
    }
    AndroidAppId = DeploymentSettings::GetString("AndroidAppId");
    AndroidInterstitialAdId = DeploymentSettings::GetString("AndroidInterstitialAdId");
    AndroidRewardedAdId = DeploymentSettings::GetString("AndroidRewardedAdId");
    IOSAppId = DeploymentSettings::GetString("IOSAppId");
    IOSInterstitialAdId = DeploymentSettings::GetString("IOSInterstitialAdId");
    IOSRewardedAdId = DeploymentSettings::GetString("IOSRewardedAdId");
    openingSource = gameObject()->AddComponent<engine::AudioSource>();
    openingAudio = {art::sounds::AdvertJingle(), 0.5f};
}

void AdsManager::Start() {
    if (duplicate_) return;
    if (!service) service = AdsService::Current();
    if (!service) return;
    service->Initialize(AndroidAppId);
    rewardBasedVideo = &service->RewardBasedVideo();
    rewardBasedVideo->OnAdRewarded.Add(
        [this](AdsRewardedVideo* sender, AdsReward reward) { HandleRewardBasedVideoRewarded(sender, reward); }, this);
    rewardBasedVideo->OnAdClosed.Add([this](AdsRewardedVideo* sender) { HandleRewardBasedVideoClosed(sender); },
                                     this);
    RequestInterstitial();
    RequestRewardBasedVideo();
}

void AdsManager::OnDestroy() {
    if (rewardBasedVideo) {
        // The handlers hold a plain pointer to this object, and the service's video can outlive
        // it.
        rewardBasedVideo->OnAdRewarded.RemoveOwner(this);
        rewardBasedVideo->OnAdClosed.RemoveOwner(this);
    }
    interstitial.reset();
    rewardBasedVideo = nullptr;
    // An advert still marked open would otherwise leave the music ducked after this controller is
    // gone.
    OnAdvertClosed();
}

void AdsManager::RequestInterstitial() {
    if (!service || duplicate_) return;
    // Always a fresh advert, even when the current one is loaded and unseen.
    // One dropped while on screen never reports its closing.
    if (interstitial && advertOpen_) OnAdvertClosed();
    interstitial = service->NewInterstitial(AndroidInterstitialAdId);
    interstitial->LoadAd();
}

void AdsManager::RequestRewardBasedVideo() {
    if (rewardBasedVideo) rewardBasedVideo->LoadAd(AndroidRewardedAdId);
}

void AdsManager::ShowInterstitialAd() {
    if (IsInterstitialLoaded()) {
        interstitial->OnAdClosed.Add([this] { OnAdvertClosed(); }, this);
        // Marked open before Show, so that a closing reported from inside Show still finds
        // advertOpen_ set and lifts the ducking.
        OnAdvertOpened();
        interstitial->Show();
    } else {
        RequestInterstitial();
    }
}

void AdsManager::ShowRewardBasedVideo(std::function<void()> onComplete) {
    if (IsRewardedVideoLoaded()) {
        // Stored only for a video that is really shown, so a stray reward
        // event can never run a callback whose video never appeared.
        rewardAction = std::move(onComplete);
        OnAdvertOpened();
        rewardBasedVideo->Show();
    }
    // With no video loaded this request is all that happens: onComplete is dropped without being
    // called.
    RequestRewardBasedVideo();
}

bool AdsManager::IsRewardedVideoLoaded() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

bool AdsManager::IsInterstitialLoaded() const { return interstitial && interstitial->IsLoaded(); }

void AdsManager::HandleRewardBasedVideoRewarded(AdsRewardedVideo*, const AdsReward&) {
    if (!rewardAction) return;
    // Cleared before it runs: the callback may load a scene or show again.
    std::function<void()> action = std::move(rewardAction);
    // A moved-from std::function has an unspecified value, so it is emptied by hand; a second
    // reward event then stops at the check above.
    rewardAction = nullptr;
    action();
}

void AdsManager::HandleRewardBasedVideoClosed(AdsRewardedVideo*) {
    OnAdvertClosed();
    RequestRewardBasedVideo();
}

// --- Sound under an advert ---

void AdsManager::OnAdvertOpened() {
    advertOpen_ = true;
    if (SoundManager::Sound() && openingSource && openingAudio.audio) openingAudio.PlayOn(*openingSource);
    if (auto* sm = SoundManager::Instance.get()) sm->SetMusicDucked(true);
}

void AdsManager::OnAdvertClosed() {
    // A closing can arrive twice, from the advert and again from OnDestroy or RequestInterstitial;
    // only the first one restores the music.
    if (!advertOpen_) return;
    advertOpen_ = false;
    if (auto* sm = SoundManager::Instance.get()) sm->SetMusicDucked(false);
}
