/*
 * Drives the real game scene through a pause and out again and checks what a player would notice:
 * the clock, the swipe, the sounds and the scene that follows. The fixture swaps the stub "Game"
 * scene for the real one and lets its opening play out; each test then pauses with the back key
 * and leaves through a button or a direct call on the panel. The tests turn on
 * GameConstants::pause, a flag that can outlive the panel and makes one pointer release throw no
 * ball. What happens to the first release after a pause therefore depends on how the panel was
 * closed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ball/FootballHandler.h"
#include "ball/SwipeHandler.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics2D.h"
#include "field/CarManager.h"
#include "field/PlayerManager.h"
#include "game/GameManagerGM.h"
#include "game/SoundManager.h"
#include "scenes/GameScene.h"
#include "screens/GameUIManager.h"
#include "screens/PausePanel.h"
#include "test_gameover_fixture.h"

using namespace gameover_test;

namespace {

class PauseTest : public GameoverTest {
protected:
    // The base set-up registers its stub under "Game", so the real scene has to be registered
    // after it to take its place. The empty bag is saved before the load, so the scene starts with
    // it.
    void SetUp() override {
        GameoverTest::SetUp();
        engine::Physics2D::Install();
        engine::SceneManager::Register("Game", BuildGameScene);
        SaveBag(0);
        engine::SceneManager::LoadSceneNow("Game");
        engine::Engine::RunFor(1.5f);  // the opening fade and the first walkers
    }

    static int BallsInFlight() {
        int n = 0;
        for (auto& obj : engine::SceneManager::ActiveScene()->objects())
            if (obj->activeInHierarchy() && obj->GetComponent<Tolvar::Brisko::FootballHandler>()) ++n;
        return n;
    }

    /// An upward swipe from above the launcher; true when it threw a ball.
    static bool Kick() {
        // The throw is judged by a rise in the count, so a ball already flying is not mistaken for
        // a new one.
        const int before = BallsInFlight();
        engine::Input::PointerPress({540, 1600});
        engine::Engine::Frame(1 / 60.f);
        // Fifteen steps of 40 units, one per frame, take the pointer from y 1600 to 1000 in a
        // quarter of a second, and the release comes at the last position.
        for (int i = 1; i <= 15; ++i) {
            engine::Input::PointerMove({540, 1600 - 40.f * i});
            engine::Engine::Frame(1 / 60.f);
        }
        engine::Input::PointerRelease({540, 1000});
        engine::Engine::RunFrames(3);
        // Taken before the long wait below, because the ball may be gone by its end.
        const bool thrown = BallsInFlight() > before;
        engine::Engine::RunFor(2.5f);  // the ball flies off, swiping comes back
        return thrown;
    }

    // Holds the key for three frames, so a press that was handled once per frame instead of once
    // per hold would show up. It opens the pause screen but does not close it; a second call
    // leaves it up.
    static void HoldBack() {
        engine::Input::BackKey(true);
        engine::Engine::RunFrames(3);
        engine::Input::BackKey(false);
        engine::Engine::Frame(1 / 60.f);
    }
};

TEST_F(PauseTest, BackKeyPausesAndTheReleaseOfTheResumeTapThrowsNoBall) {
    HoldBack();
    nlohmann::json state = PausePanel::DumpState();
    EXPECT_TRUE(state["visible"]);
    // Frames keep running at time scale 0, so the pause screen still gets the key and the tap that
    // follow.
    EXPECT_EQ(state["timeScale"], 0.0);
    EXPECT_FALSE(state["canSwipe"]);
    HoldBack();  // held again while paused: nothing more happens
    EXPECT_TRUE(PausePanel::DumpState()["visible"]);

    // The tap's release comes in the frame the panel hides: it is the
    // release that the pause flag swallows.
    ASSERT_TRUE(Click("playButton"));
    state = PausePanel::DumpState();
    EXPECT_FALSE(state["visible"]);
    EXPECT_EQ(state["timeScale"], 1.0);
    EXPECT_TRUE(state["canSwipe"]);
    EXPECT_EQ(BallsInFlight(), 0);
    EXPECT_FALSE(GameConstants::pause) << "used up by the tap's own release";
    EXPECT_TRUE(Kick()) << "the next release throws";
}

// Calling the handler directly closes the panel without any pointer event, so the flag is still
// set afterwards. The first Kick spends its release on clearing it and throws nothing; the second
// finds it clear and throws.
TEST_F(PauseTest, ClosedWithoutATapTheNextReleaseIsSwallowedAndTheOneAfterThrows) {
    HoldBack();
    engine::GameObject* panel = GameUIManager::Instance->pausePanel.get();
    ASSERT_TRUE(panel);
    panel->GetComponent<PausePanel>()->OnPlayButtonClicked();
    engine::Engine::Frame(1 / 60.f);
    EXPECT_TRUE(GameConstants::pause);
    EXPECT_FALSE(Kick());
    EXPECT_FALSE(GameConstants::pause);
    EXPECT_TRUE(Kick());
}

TEST_F(PauseTest, RetryAndHomeRestoreTimeAndLeave) {
    struct Case {
        const char* button;
        const char* scene;
    };
    for (const Case c : {Case{"retryButton", "Game"}, Case{"homeButton", "Start"}}) {
        SCOPED_TRACE(c.button);
        HoldBack();
        ASSERT_TRUE(Click(c.button));
        // Both buttons get the same number of frames; retry goes straight back to the game and
        // simply has time to spare.
        engine::Engine::RunFrames(8);  // home goes through the loading scene
        // The time scale is global and survives a scene change, so a 0 left behind would freeze
        // the next scene.
        EXPECT_EQ(engine::Time::timeScale, 1.0f);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), c.scene);
        // The panel was still up when its scene went: the first release of
        // the next game is swallowed too.
        EXPECT_TRUE(GameConstants::pause);
        // Home ends in the start menu, and the next round needs a game in which the back key can
        // pause.
        engine::SceneManager::LoadSceneNow("Game");
        engine::Engine::RunFor(1.0f);
    }
}

TEST_F(PauseTest, PauseSoundsLoopStoppedPauseMusicStartedAndStoppedOnlyWithMusicOn) {
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music ? "music on" : "music off");
        SoundManager::SetMusic(music);
        engine::Audio::ClearHistory();
        // Fetched anew in each round, because the retry at the end of the round before has
        // reloaded the scene.
        auto* gm = GameManagerGM::Instance.get();
        auto* sm = SoundManager::Instance.get();
        ASSERT_TRUE(gm && sm && sm->musicSource && gm->LoopSoundSource);
        engine::AudioSource& loop = *gm->LoopSoundSource;
        engine::AudioSource& musicSource = *sm->musicSource;
        // The low-hand loop is sounding when the player pauses.
        loop.loop = true;
        // Started by hand, so the test need not bring the game into a low-hand state first.
        gm->LowBalls.PlayOn(loop);
        ASSERT_TRUE(loop.isPlaying());

        HoldBack();
        EXPECT_FALSE(loop.isPlaying()) << "the game's loop stops, music or not";
        EXPECT_EQ(musicSource.isPlaying(), music) << "the pause screen plays the intro music";
        ASSERT_TRUE(Click("playButton"));
        EXPECT_FALSE(musicSource.isPlaying()) << "resuming stops it";

        HoldBack();
        EXPECT_EQ(musicSource.isPlaying(), music);
        PausePanel* panel = GameUIManager::Instance->pausePanel->GetComponent<PausePanel>();
        ASSERT_TRUE(panel->introMusic.audio);
        // Copied before the retry, since the panel belongs to the scene that is about to be
        // reloaded.
        const std::string introClip = panel->introMusic.audio->name;
        // Called directly with no frame before the next check, which shows that the handler itself
        // stops the music and not the scene change.
        panel->OnRetryButtonClicked();
        EXPECT_FALSE(musicSource.isPlaying()) << "retry stops it before the game reloads";
        engine::Engine::RunFrames(4);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Game");
        EXPECT_FALSE(musicSource.isPlaying());

        bool musicPlayed = false;
        // The history covers both pauses of this round, so it also catches music that started and
        // stopped between two isPlaying checks.
        for (const auto& r : engine::Audio::History())
            if (r.clipName == introClip) musicPlayed = true;
        EXPECT_EQ(musicPlayed, music) << "with music off the pause screen starts no music at all";
        engine::Engine::RunFor(1.5f);
    }
    SoundManager::SetMusic(true);
}

// The street stands still under the pause screen and so do its sounds: the
// footsteps and engines that were sounding hold while it is up (a second of
// it here) and go on from where they were when it closes.
TEST_F(PauseTest, TheStreetsSoundsHoldWhilePausedAndGoOnAfter) {
    auto* gm = GameManagerGM::Instance.get();
    ASSERT_NE(gm, nullptr);
    // Only sources that sound at this moment are followed; silent ones would prove nothing about
    // holding and going on.
    std::vector<engine::AudioSource*> street;
    for (PlayerManager* w : gm->playerManagers)
        if (w && w->footStepSource && w->footStepSource->isPlaying()) street.push_back(w->footStepSource);
    for (CarManager* c : gm->carManagers)
        if (c && c->audioSource && c->audioSource->isPlaying()) street.push_back(c->audioSource);
    ASSERT_GE(street.size(), 2u) << "a walker and a vehicle are on the street";

    HoldBack();
    std::vector<float> heldAt;
    for (engine::AudioSource* s : street) {
        EXPECT_FALSE(s->isPlaying()) << s->gameObject()->name << " sounds under the pause screen";
        heldAt.push_back(s->time());
    }
    engine::Engine::RunFrames(60);
    ASSERT_TRUE(Click("playButton"));
    for (std::size_t i = 0; i < street.size(); ++i) {
        EXPECT_TRUE(street[i]->isPlaying()) << street[i]->gameObject()->name << " silent after the pause";
        // The tolerance leaves room for the frames of the resume tap, in which the sources may
        // already run again.
        EXPECT_NEAR(street[i]->time(), heldAt[i], 0.1) << street[i]->gameObject()->name << " goes on where it was";
    }
}

}  // namespace
