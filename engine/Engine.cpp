#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Input.h"
#include "engine/Internal.h"
#include "engine/MainThread.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/Values.h"

namespace engine::Engine {

namespace {
std::function<void()> gPhysicsHook, gRenderHook, gPollHook, gInputHook;
std::function<void(float)> gLateHook;
double gAccumulator = 0;
// Set from a signal handler too (Platform::QuitOnStopSignals), hence atomic.
std::atomic<bool> gQuit{false};
bool gPaused = false;
// Owned registrations, removed by their owners; a reset keeps them.
std::vector<std::pair<const void*, std::function<void(float)>>> gBackgroundTicks;
}  // namespace

namespace {

/// Fixed steps: spend the scaled time in steps of fixedDeltaTime. A frame
/// within the snap of one step takes exactly one (its difference is kept, and
/// only a whole step of drift adds or drops one), so jittery frames of about
/// a step each never take none or two.
void FixedSteps(float scaled) {
    gAccumulator += scaled;
    if (Time::fixedDeltaTime <= 0) return;
    const double step = Time::fixedDeltaTime;
    const double snap = std::clamp(double(Time::fixedStepSnap), 0.0, 0.5) * step;
    int steps = 0;
    if (scaled <= 0) {
        // A stopped clock takes no step, whatever is left over.
    } else if (snap > 0 && std::abs(double(scaled) - step) <= snap) {
        if (gAccumulator > 0) {  // else behind by a whole step: this frame skips it
            steps = 1;
            gAccumulator -= step;
        }
        while (gAccumulator + 1e-9 >= step) {
            ++steps;
            gAccumulator -= step;
        }
    } else {
        while (gAccumulator + 1e-9 >= step) {
            ++steps;
            gAccumulator -= step;
        }
    }
    for (int i = 0; i < steps; ++i) {
        Time::fixedTime += step;
        Time::inFixedStep = true;
        Time::deltaTime = Time::fixedDeltaTime;
        core::RunPass(core::Pass::Fixed, [](Component* c) { c->FixedUpdate(); });
        if (gPhysicsHook) gPhysicsHook();
        core::ResumeFixedStepRoutines();
        Time::inFixedStep = false;
    }
}

/// The game's share of a frame: everything that game time drives.
void GameStep(float unscaledDelta) {
    Time::unscaledDeltaTime = unscaledDelta;
    Time::unscaledTime += unscaledDelta;
    const float scaled = std::min(unscaledDelta, Time::maximumDeltaTime) * std::max(0.0f, Time::timeScale);
    Time::time += scaled;
    FixedSteps(scaled);
    Time::deltaTime = scaled;

    core::RunPass(core::Pass::Start, [](Component* c) {
        ComponentAccess::started(c) = true;
        c->Start();
    });
    core::RunPass(core::Pass::Update, [](Component* c) {
        if (ComponentAccess::started(c)) c->Update();
    });

    core::ResumeFrameRoutines();
    core::RunInvokes();
    core::RunDelayedDestroys();
    Tweens::Update(Time::deltaTime, Time::unscaledDeltaTime);
    core::RunPass(core::Pass::Late, [](Component* c) {
        if (ComponentAccess::started(c)) c->LateUpdate();
    });
}

void RunBackgroundTicks(float realDelta) {
    // A copy: a tick may add or remove ticks.
    const auto ticks = gBackgroundTicks;
    for (const auto& [owner, fn] : ticks) {
        const bool stillThere = std::any_of(gBackgroundTicks.begin(), gBackgroundTicks.end(),
                                            [o = owner](const auto& t) { return t.first == o; });
        if (stillThere && fn) fn(realDelta);
    }
}

}  // namespace

void Frame(float realDelta) {
    if (realDelta < 0) realDelta = 0;
    ++Time::frameCount;
    if (gPollHook) gPollHook();
    Input::BeginFrame();
    if (gInputHook) gInputHook();

    Time::realtimeSinceStartup += realDelta;
    WallClock::Tick(realDelta);
    // Taken after the pointer step, whose tap may have just opened or closed
    // the screen in front: the game stops, or comes back, in this frame.
    const bool paused = gPaused;
    if (paused) {
        Time::unscaledDeltaTime = 0;
        Time::deltaTime = 0;
    } else {
        GameStep(realDelta);
    }

    RunBackgroundTicks(realDelta);
    MainThread::Drain();
    if (gLateHook) gLateHook(realDelta);

    core::ProcessDestroyQueue();
    // No scene is built behind a system screen (one may have come up during
    // this frame); a scene asked for meanwhile loads once the app is back.
    if (!paused && !gPaused) SceneManager::ProcessPending();
    core::ProcessDestroyQueue();
    core::CompactComponents();

    if (gRenderHook) gRenderHook();
}

void RunFor(float seconds, float dt) {
    double end = Time::realtimeSinceStartup + seconds - 1e-9;
    while (Time::realtimeSinceStartup < end && !gQuit) Frame(dt);
}

void RunFrames(int n, float dt) {
    for (int i = 0; i < n && !gQuit; ++i) Frame(dt);
}

void SetPhysicsStepHook(std::function<void()> fn) { gPhysicsHook = std::move(fn); }
void SetRenderHook(std::function<void()> fn) { gRenderHook = std::move(fn); }
void SetPollHook(std::function<void()> fn) { gPollHook = std::move(fn); }
void SetInputHook(std::function<void()> fn) { gInputHook = std::move(fn); }
void SetLateHook(std::function<void(float)> fn) { gLateHook = std::move(fn); }

void Reset(bool everything) {
    if (everything) SceneManager::Reset();
    else SceneManager::UnloadAll();
    core::ProcessDestroyQueue();
    core::ResetScheduler();
    core::CompactComponents();
    Tweens::Reset();
    MainThread::Clear();
    Input::Reset();
    Time::Reset();
    gAccumulator = 0;
    gQuit = false;
    gPaused = false;
    if (everything) {
        Values::Clear();
        gPhysicsHook = gRenderHook = gPollHook = gInputHook = nullptr;
        gLateHook = nullptr;
    }
}

void SetAppPaused(bool paused) { gPaused = paused; }
bool AppPaused() { return gPaused; }

void AddBackgroundTick(const void* owner, std::function<void(float)> fn) {
    RemoveBackgroundTick(owner);
    gBackgroundTicks.emplace_back(owner, std::move(fn));
}

void RemoveBackgroundTick(const void* owner) {
    std::erase_if(gBackgroundTicks, [owner](const auto& t) { return t.first == owner; });
}

void RequestQuit() { gQuit = true; }
bool QuitRequested() { return gQuit; }

}  // namespace engine::Engine
