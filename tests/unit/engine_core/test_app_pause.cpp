// The app in the background: a paused frame keeps the pointer, the background
// ticks, the dispatcher, the wall clock and drawing, and runs nothing of the
// game until the app is back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/MainThread.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

/// Everything a game component can be driven by, counted.
struct Counts {
    int starts = 0, updates = 0, fixedSteps = 0;
    int frameWaits = 0, scaledWaits = 0, realtimeWaits = 0, invokes = 0;
};

// Counts is a base rather than a member so that a test can copy the counters alone out of a live
// component, as `const Counts before = *game` does.
struct Game : Component, Counts {
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedSteps; }
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            ++frameWaits;
        }
    }
    Routine EveryScaledTenth() {
        for (;;) {
            co_await Seconds(0.1f);
            ++scaledWaits;
        }
    }
    Routine EveryRealtimeTenth() {
        for (;;) {
            co_await SecondsRealtime(0.1f);
            ++realtimeWaits;
        }
    }
};

// Engine state is shared by the whole process, so it is reset on both sides of a test. The
// background tick is registered under the fixture's address and its callback refers to locals of
// the test body, which are gone by TearDown; it is removed before the engine is touched again.
class AppPauseTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(true); }
    void TearDown() override {
        Engine::RemoveBackgroundTick(this);
        Engine::Reset(true);
    }
    static constexpr float dt = 1.0f / 60.0f;
};

}  // namespace

TEST_F(AppPauseTest, APausedFrameRunsNothingOfTheGameButWhatRunsBesideIt) {
    SceneManager::Register("A", [] { GameObject::Create("game")->AddComponent<Game>(); });
    SceneManager::Register("B", [] { GameObject::Create("next"); });
    SceneManager::LoadSceneNow("A");
    Game* game = GameObject::Find("game")->GetComponent<Game>();
    game->StartRoutine(game->EveryFrame());
    game->StartRoutine(game->EveryScaledTenth());
    game->StartRoutine(game->EveryRealtimeTenth());
    game->InvokeRepeating("tick", [game] { ++game->invokes; }, 0.1f, 0.1f);
    float scaledTween = 0, unscaledTween = 0;
    Tweens::Value(game, 0, 1, 2, [&](float v) { scaledTween = v; });
    Tweens::Value(game, 0, 1, 2, [&](float v) { unscaledTween = v; }).SetUpdate(true);
    float ticked = 0;
    Engine::AddBackgroundTick(this, [&](float real) { ticked += real; });
    int pointerSteps = 0;
    Engine::SetInputHook([&] { ++pointerSteps; });
    WallClock::Set(*DateTime::ParseIso("2024-05-01T12:00:00"));
    // Half a second lets the 0.1 s waits and the repeating call come round several times, so what
    // is compared later are loops caught in the middle and not ones that had yet to begin.
    Engine::RunFor(0.5f, dt);

    const Counts before = *game;
    const double time = Time::time, unscaledTime = Time::unscaledTime, real = Time::realtimeSinceStartup;
    const float tweened = scaledTween, tweenedUnscaled = unscaledTween;
    const int frames = Time::frameCount, pointer = pointerSteps;
    // Zeroed so that the sum covers the paused stretch alone.
    ticked = 0;

    Engine::SetAppPaused(true);
    EXPECT_TRUE(Engine::AppPaused());
    SceneManager::LoadScene("B");  // asked for while in the background
    int dispatched = 0;
    MainThread::Post([&] { ++dispatched; });
    // Seventy seconds is far longer than the 0.1 s waits, so a timer that still ran would show. It
    // also carries the clock over a minute: 12:00:00 plus 0.5 s and 70 s is 12:01:10.5, printed in
    // whole seconds as 12:01:10.
    Engine::RunFor(70, dt);

    EXPECT_EQ(game->starts, before.starts);
    EXPECT_EQ(game->updates, before.updates) << "no Update";
    EXPECT_EQ(game->fixedSteps, before.fixedSteps) << "no fixed step";
    EXPECT_EQ(game->frameWaits, before.frameWaits) << "no routine";
    EXPECT_EQ(game->scaledWaits, before.scaledWaits);
    EXPECT_EQ(game->realtimeWaits, before.realtimeWaits) << "not even one on real time";
    EXPECT_EQ(game->invokes, before.invokes) << "no timed call";
    EXPECT_EQ(scaledTween, tweened) << "no tween";
    EXPECT_EQ(unscaledTween, tweenedUnscaled) << "not even one on unscaled time";
    EXPECT_EQ(Time::time, time) << "no game time";
    EXPECT_EQ(Time::unscaledTime, unscaledTime) << "no unscaled game time";
    EXPECT_EQ(Time::deltaTime, 0);
    EXPECT_EQ(Time::unscaledDeltaTime, 0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A") << "no scene change";
    // What runs beside the game goes on.
    EXPECT_NEAR(Time::realtimeSinceStartup - real, 70, 1e-3);
    // The sum is a float built from about 4200 frame times (70 s at 60 a second), hence a wider
    // tolerance than for the real-time clock above.
    EXPECT_NEAR(ticked, 70, 1e-2) << "background ticks get the real frame time";
    EXPECT_EQ(dispatched, 1) << "main-thread dispatch";
    // frameCount goes on rising during the pause, so it serves as the measure and the exact number
    // of frames in 70 s need not be known.
    EXPECT_EQ(pointerSteps - pointer, Time::frameCount - frames) << "the pointer step, every frame";
    EXPECT_EQ(WallClock::Now().ToIso(), "2024-05-01T12:01:10") << "the wall clock is real time";

    Engine::SetAppPaused(false);
    // One frame is enough: the request made during the pause was held, not dropped.
    Engine::Frame(dt);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B") << "the scene asked for loads once the app is back";
}

TEST_F(AppPauseTest, PauseTakenAfterThePointerStepAndClearedByReset) {
    auto* game = GameObject::Create("game")->AddComponent<Game>();
    Engine::Frame(dt);
    // The baseline is taken after a full frame, so the component has started and a running frame
    // adds exactly one update.
    const int updates = game->updates;
    // A tap of this frame's pointer step opens the screen in front: this
    // frame already stands still.
    Engine::SetInputHook([] { Engine::SetAppPaused(true); });
    Engine::Frame(dt);
    EXPECT_EQ(game->updates, updates);
    // A tap closes it: the game is back in the same frame.
    Engine::SetInputHook([] { Engine::SetAppPaused(false); });
    Engine::Frame(dt);
    EXPECT_EQ(game->updates, updates + 1);
    Engine::SetInputHook(nullptr);
    // Paused directly, with no hook left to clear it, so the reset alone accounts for the flag
    // being down.
    Engine::SetAppPaused(true);
    Engine::Reset();
    EXPECT_FALSE(Engine::AppPaused());
}
