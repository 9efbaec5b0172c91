// The way into the game: the splash sequence and its preload of the next
// scene, the loading scene and the login screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "game/SoundManager.h"
#include "frontend/SplashScreen.h"
#include "scenes/FrontEndArt.h"
#include "scenes/Scenes.h"
#include "tests/unit/game/GameTestEnvironment.h"

namespace {

using engine::Engine::Frame;
using engine::SceneManager;
// One frame at 60 a second; the time limits below are counted in these steps, not in real time.
constexpr float dt = 1.0f / 60;

class FrontEndFlowTest : public game_test::GameTestEnvironment {
protected:
    FrontEndFlowTest() : GameTestEnvironment("ts-frontend") {}
    void SetUp() override {
        GameTestEnvironment::SetUp();
        // A static flag, so it would carry over from one test to the next. It is cleared on both
        // sides of each test.
        SplashScreen::activeScene = false;
        RegisterScenes();
    }
    void TearDown() override {
        SplashScreen::activeScene = false;
        GameTestEnvironment::TearDown();
    }
    static engine::RectTransform* Rect(const char* name) {
        auto* go = engine::GameObject::Find(name);
        // Null if there is no such object or it has no RectTransform. The tests use the result
        // unchecked, so they ask only for objects their scene is meant to contain.
        return go ? go->GetComponent<engine::RectTransform>() : nullptr;
    }
    /// Frames until `done` holds (at most `seconds`); the time it took.
    template <class F>
    static float RunUntil(F done, float seconds) {
        float t = 0;
        // The condition is tested before the first frame, so the result is 0 if it holds already.
        // Running out of time returns normally, so the caller has to check the condition or the
        // time.
        while (!done() && t < seconds) {
            Frame(dt);
            t += dt;
        }
        return t;
    }
};

engine::AudioClipPtr Silence(float seconds) {
    auto clip = std::make_shared<engine::AudioClip>();
    // The sample count follows the clip's own rate, so the clip lasts the time asked for. Only its
    // length matters to the sequence.
    clip->samples.assign(std::size_t(seconds * float(clip->sampleRate)), 0);
    return clip;
}

// Each seed gives one draw of the starting x. Over 24 seeds the values must be whole numbers
// within -500 to 499 and not all the same.
TEST_F(FrontEndFlowTest, SplashBallStartsBelowTheScreenInItsRangeAndEndsAtItsPoint) {
    int lowest = 1000, highest = -1000;
    for (int seed = 1; seed <= 24; ++seed) {
        engine::RandomSource::SetSeed(std::uint64_t(seed));
        SceneManager::LoadSceneNow("Splash");
        Frame(dt);
        const engine::Vec2 start = Rect("BallImage")->anchoredPosition;
        EXPECT_EQ(start.y, -800);
        EXPECT_EQ(start.x, std::round(start.x));
        lowest = std::min(lowest, int(start.x));
        highest = std::max(highest, int(start.x));
        // One run to the end is enough, as the end points are fixed and only the start is drawn.
        if (seed == 1) {
            engine::Engine::RunFor(2.8f, dt);  // both have landed; the scene is still on
            EXPECT_EQ(Rect("BallImage")->anchoredPosition, (engine::Vec2{78, 185}));
            EXPECT_EQ(Rect("BallImage")->transform()->localScale, (engine::Vec3{1, 1, 1}));
            EXPECT_EQ(Rect("CrownImage")->anchoredPosition, (engine::Vec2{75, 195}));
        }
    }
    EXPECT_GE(lowest, -500);
    EXPECT_LE(highest, 499);
    EXPECT_LT(lowest, highest);  // drawn, not fixed
}

TEST_F(FrontEndFlowTest, SplashStepsAreTimedByTheTwoTitleSounds) {
    // Sounds of 1.0 s and 3.0 s: the first at 0, the ball and the second at
    // 1.0 (the ball grows once 40% of its flight is done), the crown at
    // 1.0 + 3.0 - 2.5 = 1.5, the music at 4.0 and the scene may go on at 4.1.
    // With sound or music off those stay silent and the sequence runs on.
    struct Case {
        bool sound, music;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.sound ? "sound on" : "sound off");
        SplashScreen::activeScene = false;
        SoundManager::SetSound(c.sound);
        SoundManager::SetMusic(c.music);
        auto first = Silence(1.0f), second = Silence(3.0f);
        // The clips are captured by reference, which holds because the scene is loaded within the
        // same pass. The second pass registers the name again with its own clips.
        SceneManager::Register("TimedSplash", [&] {
            BringSoundManager();
            auto* go = engine::GameObject::Create("splash");
            auto* ball = engine::GameObject::Create("ball", &go->transform)->AddComponent<engine::RectTransform>();
            auto* crown = engine::GameObject::Create("crown", &go->transform)->AddComponent<engine::RectTransform>();
            // A known starting size, so that growth can be seen as a scale above 0.3.
            ball->transform()->localScale = {0.3f, 0.3f, 1};
            auto* s = go->AddComponent<SplashScreen>();
            s->BallImage = ball;
            s->CrownImage = crown;
            s->soundSource = go->AddComponent<engine::AudioSource>();
            s->sounds = {{first, 0.9f}, {second, 0.7f}};
            s->musics = {{Silence(2.0f), 0.5f}};
        });
        // An empty scene in place of the real login, so what follows the splash does not affect
        // the timing.
        SceneManager::Register("Login", [] {});
        // A value other than 60, so the check after the load proves that the splash set the rate.
        engine::Time::targetFrameRate = 30;
        SceneManager::LoadSceneNow("TimedSplash");
        EXPECT_EQ(engine::Time::targetFrameRate, 60);
        auto* source = engine::GameObject::Find("splash")->GetComponent<engine::AudioSource>();
        Frame(dt);  // Start: the routine places the ball
        const engine::Vec2 ballStart = Rect("ball")->anchoredPosition;
        const engine::Vec2 crownStart = Rect("crown")->anchoredPosition;
        Frame(dt);  // the one frame the routine waits; the sequence starts here
        Frame(dt);
        EXPECT_EQ(source->isPlaying() && source->clip == first, c.sound);
        if (c.sound) {
            EXPECT_FLOAT_EQ(source->volume, 0.9f);
        }
        auto* music = SoundManager::Instance->musicSource;
        // The times are running totals: each RunUntil adds the wait since the event before. The 2
        // * dt stands for the two frames already run since the ball was placed.
        const float ballMoves = 2 * dt + RunUntil([&] { return Rect("ball")->anchoredPosition != ballStart; }, 10);
        EXPECT_EQ(source->isPlaying() && source->clip == second, c.sound);
        const float grows = ballMoves + RunUntil([&] { return Rect("ball")->transform()->localScale.x > 0.3f; }, 10);
        const float crownMoves = grows + RunUntil([&] { return Rect("crown")->anchoredPosition != crownStart; }, 10);
        // With music off nothing starts to play, so the wait also ends when the scene may go on.
        // The value is then not a music time and is checked only with music on.
        const float musicStarts = crownMoves + RunUntil([&] { return music->isPlaying() || SplashScreen::activeScene; }, 10);
        EXPECT_EQ(music->isPlaying(), c.music);
        const float goesOn = musicStarts + RunUntil([] { return SplashScreen::activeScene; }, 10);
        // Two and a half frames, about 0.04 s, allow for events landing on whole frames, yet still
        // keep the music at 4.0 apart from the change at 4.1.
        EXPECT_NEAR(ballMoves, 1.0f, 2.5f * dt);
        EXPECT_NEAR(grows, 1.4f, 2.5f * dt);
        EXPECT_NEAR(crownMoves, 1.5f, 2.5f * dt);
        if (c.music) {
            EXPECT_NEAR(musicStarts, 4.0f, 2.5f * dt);
            EXPECT_FLOAT_EQ(music->volume, 0.5f);
        }
        EXPECT_NEAR(goesOn, 4.1f, 2.5f * dt);
        SceneManager::UnloadAll();  // the next case brings a new sound controller
    }
}

TEST_F(FrontEndFlowTest, SplashHoldsTheNextSceneUntilTheSequenceEndsThenOpensItBySignIn) {
    struct Case {
        int signin;
        const char* next;
    };
    for (const Case c : {Case{0, "Login"}, Case{1, "Start"}}) {
        SCOPED_TRACE(c.next);
        // The pass before has left the flag set, which would let this splash give way early.
        SplashScreen::activeScene = false;
        engine::Prefs::SetInt("signin", c.signin);
        SceneManager::LoadSceneNow("Splash");
        // Long enough for the load, well before the sequence ends.
        engine::Engine::RunFor(1.0f, dt);
        EXPECT_EQ(SceneManager::ActiveSceneName(), "Splash");
        EXPECT_FALSE(SplashScreen::activeScene);
        RunUntil([] { return SplashScreen::activeScene; }, 10);
        // Measured from the moment the flag is set, so it covers only the switch itself.
        const float after = RunUntil([&] { return SceneManager::ActiveSceneName() == c.next; }, 1);
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.next);
        EXPECT_LE(after, 3 * dt);  // within the two-frame poll
    }
}

TEST_F(FrontEndFlowTest, ASplashAfterALogoutGivesWayAsSoonAsTheNextSceneHasLoaded) {
    // Set before the load, as if the sequence had already been shown, so nothing holds the next
    // scene back. The limit of 0.2 s is far below the 2.8 s after which a full splash is still on.
    SplashScreen::activeScene = true;
    SceneManager::LoadSceneNow("Splash");
    const float t = RunUntil([] { return SceneManager::ActiveSceneName() == "Login"; }, 2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Login");
    EXPECT_LT(t, 0.2f);
}

TEST_F(FrontEndFlowTest, LoadingShowsTheRealProgressAndSwitchesOnlyOnceTheLoadIsComplete) {
    // A next scene whose preload stops halfway until the test lets it go on.
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    // Reports half and then blocks, so the loading scene can be watched in a state that would
    // otherwise pass too quickly to see.
    SceneManager::Register("Slow", [] {}, [&](const std::function<void(float)>& report) {
        report(0.5f);
        std::unique_lock lock(m);
        // The condition is tested before waiting and after each wake-up, so neither an early
        // notify nor a false wake-up matters.
        cv.wait(lock, [&] { return go; });
    });
    // The preload has to run on a thread of its own here: blocked on the test's thread, it would
    // wait for a flag that thread could no longer set.
    SceneManager::loadsByFrames = false;  // as in a real-time run
    // Named before the load, since the loading scene takes its target from here.
    GameConstants::NextScene = "Slow";
    SceneManager::LoadSceneNow("Loading");
    auto* bar = engine::GameObject::Find("loadingBar")->GetComponent<engine::UIImage>();
    EXPECT_EQ(bar->fillAmount, 0);
    for (int i = 0; i < 1000 && bar->fillAmount == 0; ++i) {  // the loader thread runs when it is scheduled
        Frame(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Another second of frames must leave the bar at half and the scene in place, which shows that
    // the bar follows the load and not the time.
    engine::Engine::RunFor(1, dt);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Loading");
    EXPECT_NEAR(bar->fillAmount, 0.5f, 1e-4);
    {
        // Setting the flag under the lock keeps it from falling between the loader's test and its
        // wait, where the notify would be lost.
        std::lock_guard lock(m);
        go = true;
    }
    cv.notify_all();
    for (int i = 0; i < 500 && SceneManager::ActiveSceneName() == "Loading"; ++i) {
        Frame(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Put back before the last check because it is shared with the other tests.
    SceneManager::loadsByFrames = true;
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Slow");
}

TEST_F(FrontEndFlowTest, LoadingWithNoNextSceneNamedOpensTheMenu) {
    GameConstants::NextScene.clear();
    SceneManager::LoadSceneNow("Loading");
    // Waits for any change of scene, so a wrong target shows up in the check below and not as a
    // timeout.
    RunUntil([] { return SceneManager::ActiveSceneName() != "Loading"; }, 2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Start");
}

TEST_F(FrontEndFlowTest, LoadingOpensTheGameWithItsArtMadeDuringTheLoad) {
    GameConstants::NextScene = "Game";
    SceneManager::LoadSceneNow("Loading");
    const float t = RunUntil([] { return SceneManager::ActiveSceneName() == "Game"; }, 2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Game");
    // Game time, so this limits the number of frames to about 12 and says nothing about how long
    // the art takes to make.
    EXPECT_LT(t, 0.2f);
}

TEST_F(FrontEndFlowTest, LoginButtonsOpenTheMenuAtOnceWithoutASignInController) {
    for (const char* button : {"guestButton", "loginButton"}) {
        SCOPED_TRACE(button);
        // Loaded again for each button, as the one before has already left for the menu.
        SceneManager::LoadSceneNow("Login");
        // Raises the click event directly, without a pointer or layout. A single frame is then all
        // the switch may take.
        engine::GameObject::Find(button)->GetComponent<engine::Button>()->onClick.Raise();
        Frame(dt);
        EXPECT_EQ(SceneManager::ActiveSceneName(), "Start");
    }
}

}  // namespace
