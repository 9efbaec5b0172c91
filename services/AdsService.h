#pragma once
#include <memory>
#include <string>

class AdsInterstitial;
class AdsRewardedVideo;

/// The advertising service as the game sees it. The run installs one
/// implementation (house adverts, or a scripted double in tests); AdsManager
/// is its only user. Every call is made on the main thread; implementations
/// that work on other threads deliver their events through
/// engine::MainThread, so handlers always run inside the frame. A service's
/// own timers run beside the game (an engine background tick), since a
/// full-screen advert pauses the game.
class AdsService {
public:
    enum class Showing { None, Interstitial, RewardedVideo };

    virtual ~AdsService() = default;

    /// Once, before anything else, with the app's identifier.
    virtual void Initialize(const std::string& appId) = 0;
    /// A new, unloaded interstitial for an ad unit.
    virtual std::unique_ptr<AdsInterstitial> NewInterstitial(const std::string& adUnitId) = 0;
    /// The service's single shared rewarded video; lives as long as the service.
    virtual AdsRewardedVideo& RewardBasedVideo() = 0;
    /// What covers the screen now, and the seconds left on its countdown
    /// (0 when none runs); for state dumps and tests.
    virtual Showing ShowingKind() const { return Showing::None; }
    virtual float ShowingCountdown() const { return 0; }

    /// The service of this run; null when none is installed.
    static std::shared_ptr<AdsService> Current();
    /// Installs a service (null: none) and returns the previous one.
    static std::shared_ptr<AdsService> Install(std::shared_ptr<AdsService> service);
    static const char* ShowingName(Showing kind);
};
