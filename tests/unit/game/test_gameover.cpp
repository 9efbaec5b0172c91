/*
 * Opens the game-over screen, presses its buttons by name and checks what they leave behind: the
 * active scene, the GameConstants values, the saved bag record, the preferences and the sound
 * history. A click only asks for a scene change, so the tests let frames run before they look at
 * the scene. Through ads a test decides when an advert loads, pays its reward or closes.
 * GameConstants and the preferences outlive a scene, so tests that open several game overs set the
 * values they depend on again each time. The last tests follow the sting, the advert jingle and
 * the ducking of the music.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "test_gameover_fixture.h"

#include <algorithm>

#include "art/Sounds.h"
#include "engine/GameObject.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "game/SoundManager.h"

using namespace gameover_test;

namespace {

// The popup counts as showing only if it and all its parents are active and the text matches
// exactly. The checks run from left to right, so a missing message panel or text gives false; the
// panel argument itself must not be null.
bool PopupShows(GameoverPanel* panel, const std::string& text) {
    MessagePanel* m = panel->messagePanel.get();
    return m && m->gameObject()->activeInHierarchy() && m->messageText && m->messageText->text == text;
}

}  // namespace

// --- Interstitial frequency ---

TEST_F(GameoverTest, InterstitialOnEverySecondGameOverAndCountRestartsAfterAFailedAttempt) {
    // Nothing is loaded at the start, so each step alone decides whether its interstitial is
    // ready.
    BringAds(/*interstitialLoaded=*/false, /*videoLoaded=*/false);
    struct Step {
        bool loadedBefore;     // the current interstitial has loaded
        int shownAfter;        // interstitials shown so far
        int counterAfter;
    };
    // The counter alternates: a game over that finds 0 raises it to 1 and shows nothing, one that
    // finds 1 tries to show and sets it back to 0, whether or not the try succeeds.
    const Step steps[] = {
        {true, 0, 1},   // first game over: none even though one is ready
        {false, 0, 0},  // second: none loaded, the attempt still restarts the count
        {true, 0, 1},   // third: counting again from the restart
        {true, 1, 0},   // fourth: the loaded one is shown
    };
    int game = 0;
    for (const Step& s : steps) {
        ++game;
        // Every game start asks for a fresh interstitial.
        AdsManager::Instance->RequestInterstitial();
        if (s.loadedBefore) ads->FinishInterstitialLoad(true);
        // Lets the load result be taken in before the game over tries to show the advert.
        engine::Engine::Frame(1 / 60.f);
        // Taken after the request made at the game's start, so the difference below counts only
        // the request that follows the failed show.
        const int madeBefore = ads->interstitialsMade;
        GameOver();
        EXPECT_EQ(ads->interstitialShows, s.shownAfter) << "game over " << game;
        EXPECT_EQ(GameConstants::ADS_COUNTER, s.counterAfter) << "game over " << game;
        if (game == 2) {
            EXPECT_EQ(ads->interstitialsMade, madeBefore + 1) << "a failed show requests a new one";
        }
    }
}

TEST_F(GameoverTest, NoAdvertControllerMakesTheInterstitialStepDoNothing) {
    // With the counter at 1 the next game over is due to try an interstitial, so the step is
    // really reached and still puts the counter back to 0.
    GameConstants::ADS_COUNTER = 1;
    GameOver();
    EXPECT_EQ(GameConstants::ADS_COUNTER, 0);
    EXPECT_EQ(ads->interstitialShows, 0);
}

// --- Continue with the bag ---

TEST_F(GameoverTest, BagContinueNeedsTenBalls) {
    struct Case {
        int balls;
        bool continues;
    };
    // The limit includes 10 itself: 10 and 11 continue, 9 and 0 do not.
    for (const Case c : {Case{10, true}, Case{9, false}, Case{0, false}, Case{11, true}}) {
        SCOPED_TRACE(c.balls);
        Leave();
        // A case that continued leaves this set, and the next one would then seem to continue even
        // when refused.
        GameConstants::playOn = false;
        SaveBag(c.balls);
        GameoverPanel* panel = GameOver();
        ASSERT_TRUE(panel);
        // The bag button is hidden until play-on has been pressed, so the order of the two clicks
        // matters.
        ASSERT_TRUE(Click("playonButton"));
        ASSERT_TRUE(Click("ballBagButton"));
        // A refused continue leaves the game-over scene active, with the popup over it.
        EXPECT_EQ(SceneAfterFrames(), c.continues ? "Game" : "Gameover");
        EXPECT_EQ(GameConstants::playOn, c.continues);
        if (!c.continues) {
            EXPECT_TRUE(PopupShows(panel, "Not enough balls! You need atleast 10 balls in the ball bag"));
        }
        // No ball leaves the bag at the game-over screen.
        EXPECT_EQ(FileManager::Load<GameData>(FileManager::RecordPath("GameData"))->TotalBallInStock, c.balls);
    }
}

TEST_F(GameoverTest, ScoreIsKeptOnlyForAContinue) {
    SaveBag(20);
    GameConstants::GameScore = 7;
    GameOver();
    ASSERT_TRUE(Click("playonButton"));
    ASSERT_TRUE(Click("ballBagButton"));
    SceneAfterFrames();
    EXPECT_EQ(GameConstants::GameScore, 7);

    // The continue above has set this flag, so it is cleared and the score set to 7 again; the 0
    // at the end can then only come from the play-again path.
    GameConstants::playOn = false;
    GameConstants::GameScore = 7;
    GameOver();
    ASSERT_TRUE(Click("playAgainButton"));
    EXPECT_EQ(SceneAfterFrames(), "Game");
    EXPECT_EQ(GameConstants::GameScore, 0);
}

// --- The play-on button ---

TEST_F(GameoverTest, PlayOnIsOfferedOncePerChainOfGames) {
    // The game over that ends a continued game...
    GameConstants::playonCounter = 1;
    GameoverPanel* panel = GameOver();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->playonButton->interactable);
    // The game over that refuses the offer also clears the counter, which is why the next one
    // offers play-on again.
    EXPECT_EQ(GameConstants::playonCounter, 0);
    // ...and the one after the next plain game.
    panel = GameOver();
    EXPECT_TRUE(panel->playonButton->interactable);
}

TEST_F(GameoverTest, PlayOnPressedTwiceHidesTheTwoContinuesAgain) {
    GameoverPanel* panel = GameOver();
    // Reads the two buttons' own active flags, first the bag continue and then the video continue,
    // so that one comparison covers both.
    auto shown = [&] {
        return std::pair{panel->ballBagButton->gameObject()->activeSelf(),
                         panel->playonVideoButton->gameObject()->activeSelf()};
    };
    EXPECT_EQ(shown(), std::pair(false, false));
    ASSERT_TRUE(Click("playonButton"));
    EXPECT_EQ(shown(), std::pair(true, true));
    ASSERT_TRUE(Click("playonButton"));
    EXPECT_EQ(shown(), std::pair(false, false));
}

// --- Running totals ---

TEST_F(GameoverTest, TotalsOnlineAndOffline) {
    struct Case {
        const char* name;
        bool online;
        bool tempScore;
        int gameScore, tempGameScore;
        // Online, the total grows by the whole score, 100 + 12 = 112, or after a continue only by
        // the points made since, 100 + 5 = 105. Offline it stays at 100.
        int highscoreAfter;  // from 100
        const char* log;
    };
    const Case cases[] = {
        {"offline", false, false, 12, 0, 100, "NotReacHable"},
        {"offline after a continue", false, true, 12, 5, 100, "NotReacHable"},
        {"online", true, false, 12, 0, 112, "ReacHable"},
        {"online after a continue adds the points since it", true, true, 12, 5, 105, "ReacHable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Leave();
        // Emptied for each case, so that a message from the case before cannot satisfy the check.
        engine::Log::Clear();
        engine::Prefs::SetInt(PrefKeys::highscore, 100);
        engine::Prefs::SetInt(PrefKeys::ballsscore, 0);
        device->reachable = c.online;
        GameConstants::GameScore = c.gameScore;
        GameConstants::tempScore = c.tempScore;
        GameConstants::TempGameScore = c.tempGameScore;
        GameOver();
        EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::highscore), c.highscoreAfter);
        // The balls total grows by the full score of 12 in every case, with or without a
        // connection and whether or not the game was continued.
        EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::ballsscore), c.gameScore);
        EXPECT_TRUE(engine::Log::Contains(c.log));
        if (c.online) {
            // Once the points have been added online, the continue's marks are cleared so that
            // they cannot affect a later game over.
            EXPECT_FALSE(GameConstants::tempScore);
            EXPECT_EQ(GameConstants::TempGameScore, 0);
        } else {
            // Offline nothing was added to the total, so the marks stay exactly as they were.
            EXPECT_EQ(GameConstants::tempScore, c.tempScore);
            EXPECT_EQ(GameConstants::TempGameScore, c.tempGameScore);
        }
    }
}

TEST_F(GameoverTest, ShowsScoreBagAndTheStreetOfTheGameThatEnded) {
    SaveBag(23);
    GameConstants::GameScore = 41;
    GameConstants::CurrentBg = 2;
    GameoverPanel* panel = GameOver();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->ScoreText->text, "Score:41");
    EXPECT_EQ(panel->stockBallBagText->text, "23");
    // Guards the index used on the next line; a shorter list ends the test here.
    ASSERT_GT(panel->bgs.size(), 2u);
    EXPECT_EQ(panel->GetComponent<engine::UIImage>()->sprite, panel->bgs[2]);
    // The bag picture flies into place.
    engine::Engine::RunFor(1.2f);
    EXPECT_NEAR(panel->ballImage->anchoredPosition.x, -160, 0.01);
    EXPECT_NEAR(panel->ballImage->anchoredPosition.y, -72, 0.01);
    EXPECT_NEAR(panel->ballImage->gameObject()->transform.localScale.x, 2.1, 0.01);
}

TEST_F(GameoverTest, BagRecordIsSavedWhenTheScreenIsLeft) {
    SaveBag(5);
    GameoverPanel* panel = GameOver();
    // Changes only the panel's copy in memory. The record still says 5 until the screen is left,
    // so reading 8 afterwards proves that leaving writes it.
    panel->gameData.TotalBallInStock = 8;
    ASSERT_TRUE(Click("homeButton"));
    SceneAfterFrames(1);
    EXPECT_EQ(FileManager::Load<GameData>(FileManager::RecordPath("GameData"))->TotalBallInStock, 8);
}

// --- Home ---

TEST_F(GameoverTest, HomeGoesThroughLoadingToStart) {
    engine::Prefs::SetInt("tutorial", 1);  // a player who has had the lesson: play opens the game
    GameOver();
    ASSERT_TRUE(Click("homeButton"));
    // The target is already set when the click returns, before any frame has run; the loading
    // scene in between then leads there.
    EXPECT_EQ(GameConstants::NextScene, "Start");
    EXPECT_EQ(SceneAfterFrames(8), "Start");
    ASSERT_TRUE(Click("playbutton"));
    // Play goes to the game within eight frames too, given the tutorial mark set above.
    EXPECT_EQ(SceneAfterFrames(8), "Game");
}

// --- Continue after a rewarded video ---

TEST_F(GameoverTest, RewardedVideoContinue) {
    BringAds();
    GameConstants::GameScore = 9;
    GameOver();
    ASSERT_TRUE(Click("playonButton"));
    ASSERT_TRUE(Click("playonVideoButton"));
    EXPECT_EQ(ads->videoShows, 1);
    // Closing without the reward would leave the screen as it is; the reward
    // grants the continue.
    EXPECT_EQ(SceneAfterFrames(), "Gameover");
    // The reward is raised twice before a frame runs. It must still end in one continue, with the
    // adover preference at 1 and the score of 9 kept.
    ads->RaiseVideoRewarded();
    ads->RaiseVideoRewarded();
    EXPECT_EQ(SceneAfterFrames(), "Game");
    EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::adover), 1);
    EXPECT_TRUE(GameConstants::playOn);
    EXPECT_TRUE(GameConstants::playOnAd);
    EXPECT_EQ(GameConstants::GameScore, 9);
}

TEST_F(GameoverTest, VideoClosedWithoutRewardStaysOnTheScreen) {
    BringAds();
    GameOver();
    ASSERT_TRUE(Click("playonButton"));
    ASSERT_TRUE(Click("playonVideoButton"));
    // Only the closing is raised, with no reward before it, so no continue is granted and adover
    // stays 0.
    ads->RaiseVideoClosed();
    EXPECT_EQ(SceneAfterFrames(), "Gameover");
    EXPECT_FALSE(GameConstants::playOn);
    EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::adover), 0);
}

TEST_F(GameoverTest, NoVideoLoadedShowsTheMessage) {
    // The interstitial is ready and only the video is missing, which shows that one kind of advert
    // does not stand in for the other.
    BringAds(true, /*videoLoaded=*/false);
    GameoverPanel* panel = GameOver();
    ASSERT_TRUE(Click("playonButton"));
    ASSERT_TRUE(Click("playonVideoButton"));
    EXPECT_TRUE(PopupShows(panel, "Unfortunately, no ads are available at this point"));
    EXPECT_EQ(ads->videoShows, 0);
    EXPECT_EQ(SceneAfterFrames(), "Gameover");
}

TEST_F(GameoverTest, NoAdvertControllerMakesTheVideoButtonAPlainNewGame) {
    GameConstants::GameScore = 9;
    GameOver();
    ASSERT_TRUE(Click("playonButton"));
    ASSERT_TRUE(Click("playonVideoButton"));
    // With no controller the button does not show the no-ads message; it starts a new game at
    // once, and the score of 9 is lost as with play again.
    EXPECT_EQ(SceneAfterFrames(), "Game");
    EXPECT_FALSE(GameConstants::playOn);
    EXPECT_EQ(GameConstants::GameScore, 0);
}

TEST_F(GameoverTest, FirstPanelStaysRegistered) {
    GameoverPanel* first = GameOver();
    auto* other = engine::GameObject::Create("second")->AddComponent<GameoverPanel>();
    // A second panel does not take over the shared instance, and it is not destroyed for coming
    // second either.
    EXPECT_EQ(GameoverPanel::Instance.get(), first);
    EXPECT_TRUE(other->IsAlive());
}

namespace {

// The game over opens with its soft sting (sound on), then stays quiet: no
// music starts on it.
TEST_F(GameoverTest, OpensWithItsStingThenStaysQuiet) {
    for (bool sound : {true, false}) {
        SoundManager::SetSound(sound);
        // Drops what earlier passes and tests played, so that a sting found below belongs to this
        // game over.
        engine::Audio::ClearHistory();
        ASSERT_NE(GameOver(), nullptr);
        // Gives music that would start a little late the time to do so, since the check below is
        // about what does not play.
        engine::Engine::RunFrames(30);
        const auto& played = engine::Audio::History();
        const bool sting = std::any_of(played.begin(), played.end(),
                                       [](const engine::Audio::PlayRecord& r) { return r.clipName == "GameOverSting"; });
        EXPECT_EQ(sting, sound);
        // A looping play is taken as music. With sound off the history may be empty, and the check
        // then holds as well.
        EXPECT_TRUE(std::none_of(played.begin(), played.end(), [](const engine::Audio::PlayRecord& r) { return r.loop; }))
            << "no music on the game over";
        Leave();
    }
}

}  // namespace

namespace {

// Counts how often a clip was started, whether or not it is still playing.
int Plays(const std::string& clip) {
    const auto& h = engine::Audio::History();
    return int(std::count_if(h.begin(), h.end(), [&](const engine::Audio::PlayRecord& r) { return r.clipName == clip; }));
}

// An advert is not silent: a soft jingle as it covers the screen (with sound
// on), and the music ducked under it until it closes, then back at the
// track's volume (or still muted when music is off). An advert that is not
// shown changes nothing.
TEST_F(GameoverTest, AnAdvertOpensWithItsJingleAndDucksTheMusicUntilItCloses) {
    AdsManager* m = BringAds(/*interstitialLoaded=*/false, /*videoLoaded=*/false);
    auto* obj = engine::GameObject::Create("SoundManager");
    auto* sm = obj->AddComponent<SoundManager>();
    // The source has to be assigned before the intro music is asked for, because the test reads
    // its volume and playing state throughout.
    sm->musicSource = obj->AddComponent<engine::AudioSource>();
    const float trackVolume = 0.6f;
    sm->PlayIntroMusic({art::sounds::MenuMusic(), trackVolume});
    // Without music running, the volume checks below would say nothing about ducking, so the test
    // stops here if it did not start.
    ASSERT_TRUE(sm->musicSource->isPlaying());

    struct Case {
        const char* name;
        bool interstitial;
        bool sound, music;
    };
    const Case cases[] = {{"interstitial", true, true, true},
                          {"rewarded video", false, true, true},
                          {"interstitial, sound off", true, false, true},
                          {"rewarded video, music off", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundManager::SetSound(c.sound);
        SoundManager::SetMusic(c.music);
        // The volume expected outside an advert: 0.6 with music on, 0 with it off. With music off
        // the ducked volume is 0 as well, so the advert must not make the music heard.
        const float full = c.music ? trackVolume : 0.0f;
        engine::Audio::ClearHistory();

        // Not loaded: nothing is shown, nothing sounds, nothing is ducked.
        if (c.interstitial) m->ShowInterstitialAd();
        else m->ShowRewardBasedVideo([] {});
        EXPECT_FALSE(m->IsAdvertOpen());
        EXPECT_EQ(Plays("AdvertJingle"), 0);
        EXPECT_FLOAT_EQ(sm->musicSource->volume, full);

        // The failed interstitial attempt above has asked for a new one, and its load is completed
        // here.
        if (c.interstitial) ads->FinishInterstitialLoad(true);
        else ads->FinishVideoLoad(true);
        engine::Engine::Frame(1 / 60.f);
        if (c.interstitial) m->ShowInterstitialAd();
        else m->ShowRewardBasedVideo([] {});
        ASSERT_TRUE(m->IsAdvertOpen());
        // The jingle follows the sound setting alone; with sound off the music is still ducked.
        EXPECT_EQ(Plays("AdvertJingle"), c.sound ? 1 : 0);
        EXPECT_FLOAT_EQ(sm->musicSource->volume, full * SoundManager::kDuckedShare) << "ducked under the advert";
        EXPECT_TRUE(sm->musicSource->isPlaying()) << "ducked, not stopped";

        if (c.interstitial) {
            ads->RaiseInterstitialClosed();
        } else {
            // The reward comes before the closing, and the advert is over only with the closing.
            ads->RaiseVideoRewarded();
            ads->RaiseVideoClosed();
        }
        // The closing is followed by a frame before the checks, so that it has taken effect and
        // the volume is back.
        engine::Engine::Frame(1 / 60.f);
        EXPECT_FALSE(m->IsAdvertOpen());
        EXPECT_FLOAT_EQ(sm->musicSource->volume, full) << "back when the advert closes";
    }
    // The settings are shared by all tests and the last case leaves music off, so both are
    // switched on again.
    SoundManager::SetSound(true);
    SoundManager::SetMusic(true);
}

// The interstitial of the second game over opens with the jingle, after the
// game over's own sting.
TEST_F(GameoverTest, TheSecondGameOversInterstitialOpensWithTheJingle) {
    SoundManager::SetSound(true);
    BringAds();
    // This first game over shows no advert but raises the counter to 1, which makes the next one
    // due.
    GameOver();
    Leave();
    // Cleared after the first game over, so its sting is not counted and exactly one is expected
    // below.
    engine::Audio::ClearHistory();
    // Asks for an interstitial as a game start does and completes its load, so that one is ready
    // when the second game over tries to show it.
    AdsManager::Instance->RequestInterstitial();
    ads->FinishInterstitialLoad(true);
    engine::Engine::Frame(1 / 60.f);
    GameOver();
    // The total since the start is still 1, so the first game over showed none. If the advert
    // never opened, the jingle count would mean nothing, hence the assertion.
    ASSERT_EQ(ads->interstitialShows, 1);
    EXPECT_EQ(Plays("GameOverSting"), 1);
    EXPECT_EQ(Plays("AdvertJingle"), 1);
    Leave();
}

}  // namespace
