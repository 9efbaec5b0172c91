/*
 * Keeps the run's one advertising service in a shared pointer that Install exchanges and Current
 * copies out.
 */
#include "services/AdsService.h"

namespace {
std::shared_ptr<AdsService> gCurrent;
}

std::shared_ptr<AdsService> AdsService::Current() { return gCurrent; }

std::shared_ptr<AdsService> AdsService::Install(std::shared_ptr<AdsService> service) {
    // After the swap `service` holds the previous one, so the caller decides how long it lives.
    std::swap(gCurrent, service);
    return service;
}

const char* AdsService::ShowingName(Showing kind) {
    switch (kind) {
        case Showing::Interstitial: return "interstitial";
        case Showing::RewardedVideo: return "rewardedVideo";
        case Showing::None: break;
    }
    return "none";
}
