/*
 * Splits a load into a pending flag and a later posted result, and guards posted steps with a
 * shared liveness token.
 */
#include "tests/support/AdsScriptedAd.h"

#include "engine/MainThread.h"

AdsScriptedAd::~AdsScriptedAd() { *alive_ = false; }

void AdsScriptedAd::BeginLoad() {
    loading = true;
    loaded = false;
}

void AdsScriptedAd::FinishLoad(bool success) {
    if (!loading) return;
    loading = false;
    // Delivered like a real service's completion: later, on the main thread.
    PostWhileAlive([this, success] {
        loaded = success;
        RaiseLoadResult(success);
    });
}

void AdsScriptedAd::PostWhileAlive(std::function<void()> step) {
    // The closure holds only a weak_ptr, so a step that captured `this` is skipped once the advert
    // is destroyed.
    engine::MainThread::Post([alive = std::weak_ptr<bool>(alive_), step = std::move(step)] {
        auto token = alive.lock();
        if (!token || !*token) return;
        step();
    });
}
