/*
 * Checks AdsManager over two advert services and then the deployment settings. The first tests use
 * a scripted service whose events the test raises by hand; the house tests use AdsHouseService,
 * whose loads and countdowns run as engine frames pass and whose adverts are closed through real
 * taps on their buttons. In both, service events are posted to the main thread, so a check on
 * their effect has to follow a frame or a drain of that queue. The settings tests need no engine:
 * they load, override and refuse values, and clear the settings after each test because these are
 * shared by the process.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/Button.h"
#include "services/AdsHouseOverlay.h"
#include "services/AdsHouseService.h"
#include "services/AdsInterstitial.h"
#include "services/AdsRewardedVideo.h"
#include "test_gameover_fixture.h"

using namespace gameover_test;

using AdsTest = GameoverTest;

// --- AdsManager over the scripted service ---

TEST_F(AdsTest, FirstFrameInitialisesAndRequestsBothWithTheSettingsIdentifiers) {
    // An empty string means the settings were accepted; otherwise the text is the error. They are
    // loaded before the manager is created, so that its first frame finds these identifiers.
    ASSERT_EQ(DeploymentSettings::LoadText(R"({"AndroidAppId":"app-1","AndroidInterstitialAdId":"int-1",
                                    "AndroidRewardedAdId":"vid-1"})",
                                 "test"),
              "");
    AdsManager::Create(ads);
    engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(ads->initializedWith, std::vector<std::string>{"app-1"});
    ASSERT_TRUE(ads->LatestInterstitial());
    EXPECT_EQ(ads->LatestInterstitial()->adUnitId, "int-1");
    EXPECT_EQ(ads->videoUnits, std::vector<std::string>{"vid-1"});
}

// Both events are raised before a frame runs, so both are waiting when the queue is worked off.
// The first has to use up the callback for the second to find nothing to run.
TEST_F(AdsTest, RewardCallbackRunsOnceForTwoRewardEvents) {
    AdsManager* m = BringAds();
    int runs = 0;
    m->ShowRewardBasedVideo([&] { ++runs; });
    ads->RaiseVideoRewarded();
    ads->RaiseVideoRewarded();
    engine::Engine::RunFrames(2);
    EXPECT_EQ(runs, 1);
}

// The interstitial is loaded and the video is not, so the show call does nothing. The callback
// must be dropped as well: if it were kept, the stray reward event here, or the reward of a later
// video, would run it.
TEST_F(AdsTest, RewardNeverRunsTheCallbackOfAVideoThatWasNotShown) {
    AdsManager* m = BringAds(true, /*videoLoaded=*/false);
    int runs = 0;
    m->ShowRewardBasedVideo([&] { ++runs; });
    EXPECT_EQ(ads->videoShows, 0);
    ads->RaiseVideoRewarded();
    engine::Engine::RunFrames(2);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(m->rewardAction);
}

TEST_F(AdsTest, RewardEventsArriveOnlyThroughTheFrame) {
    AdsManager* m = BringAds();
    int runs = 0;
    m->ShowRewardBasedVideo([&] { ++runs; });
    ads->RaiseVideoRewarded();
    EXPECT_EQ(runs, 0) << "posted, not run on the caller's stack";
    // Draining the queue without a frame shows that the queue alone delivers the reward, not some
    // other step of the frame.
    engine::MainThread::Drain();
    EXPECT_EQ(runs, 1);
}

TEST_F(AdsTest, ShowingAVideoStartsTheNextLoadAtOnceAndClosingStartsAnother) {
    AdsManager* m = BringAds();
    // Counted after BringAds, so that the loads made while setting up do not matter. The first new
    // load is checked with no frame in between, as it starts inside the show call; the second
    // needs a frame because the close event is posted.
    const int loads = ads->videoLoads;
    m->ShowRewardBasedVideo([] {});
    EXPECT_EQ(ads->videoLoads, loads + 1);
    ads->RaiseVideoClosed();
    engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(ads->videoLoads, loads + 2);
}

TEST_F(AdsTest, ClosedWithoutRewardKeepsTheCallbackUnrun) {
    AdsManager* m = BringAds();
    int runs = 0;
    m->ShowRewardBasedVideo([&] { ++runs; });
    ads->RaiseVideoClosed();
    engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(runs, 0);
    // Closing leaves the callback in place, and only a reward event takes it.
    EXPECT_TRUE(m->rewardAction);
}

// With nothing loaded, the show call turns into a request: no show, one more interstitial made.
// Once that one has loaded, the second call shows it and requests no other, so the count stays at
// made + 1.
TEST_F(AdsTest, InterstitialShowOrRequest) {
    AdsManager* m = BringAds(/*interstitialLoaded=*/false, false);
    const int made = ads->interstitialsMade;
    m->ShowInterstitialAd();
    EXPECT_EQ(ads->interstitialShows, 0);
    EXPECT_EQ(ads->interstitialsMade, made + 1);
    ads->FinishInterstitialLoad(true);
    engine::Engine::Frame(1 / 60.f);
    m->ShowInterstitialAd();
    EXPECT_EQ(ads->interstitialShows, 1);
    EXPECT_EQ(ads->interstitialsMade, made + 1);
}

TEST_F(AdsTest, RequestReplacesEvenALoadedInterstitial) {
    AdsManager* m = BringAds();
    ASSERT_TRUE(m->IsInterstitialLoaded());
    m->RequestInterstitial();
    // The loaded interstitial is given up inside the request itself, so until the new one
    // completes there is none to show.
    EXPECT_FALSE(m->IsInterstitialLoaded());
    // A completion of the dropped one reaches nobody.
    engine::Engine::Frame(1 / 60.f);
    EXPECT_FALSE(m->IsInterstitialLoaded());
}

TEST_F(AdsTest, OneControllerSurvivesSceneChanges) {
    AdsManager* first = BringAds();
    // A second manager is made while the first lives. After the scene change the first must still
    // be the instance, the second reference must be empty, and the service must have been
    // initialised once.
    engine::Ref<AdsManager> second = AdsManager::Create(ads);
    engine::SceneManager::LoadSceneNow("Gameover");
    engine::Engine::RunFrames(2);
    EXPECT_EQ(AdsManager::Instance.get(), first);
    EXPECT_FALSE(second);
    EXPECT_EQ(ads->initializedWith.size(), 1u);
}

// --- House adverts ---

class HouseAdsTest : public GameoverTest {
protected:
    // Installs a house service with the given latency in seconds and share of loads that succeed.
    // The close delay of 2 s and the video length of 5 s are what the waits in the tests below are
    // measured against, so change them together.
    std::shared_ptr<AdsHouseService> House(float latency, float fillRate) {
        AdsHouseServiceDef def;
        def.loadLatency = latency;
        def.fillRate = fillRate;
        def.interstitialCloseDelay = 2;
        def.rewardedVideoDuration = 5;
        auto house = std::make_shared<AdsHouseService>(def);
        AdsService::Install(house);
        return house;
    }
    /// Frames until the worker's completion has reached the main thread.
    void SettleFrames(AdsManager* m, float seconds) {
        (void)m;
        // Runs past the latency, then gives the worker up to 50 more frames, stopping early once a
        // completion is queued or the video is loaded. The bound matters at a fill rate of 0,
        // where the video never loads. The last frame delivers what is still queued.
        engine::Engine::RunFor(seconds);
        for (int i = 0; i < 50 && engine::MainThread::Pending() == 0 && !m->IsRewardedVideoLoaded(); ++i)
            engine::Engine::Frame(1 / 60.f);
        engine::Engine::Frame(1 / 60.f);
    }
    // The press and the release each get a frame of their own, so that the UI sees the pointer go
    // down and then up at the same point.
    static bool TapAt(engine::Vec2 p) {
        engine::Input::PointerPress(p);
        engine::Engine::Frame(1 / 60.f);
        engine::Input::PointerRelease(p);
        engine::Engine::Frame(1 / 60.f);
        return true;
    }
};

TEST_F(HouseAdsTest, LoadsCompleteAfterTheLatencyAtTheFillRate) {
    struct Case {
        float fillRate;
        bool loads;
    };
    // Fill rates of 1 and 0 leave nothing to chance. With a latency of 0.5 s, the check at 0.25 s
    // comes too early for either case, and SettleFrames then brings the time to at least 0.75 s.
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.fillRate);
        engine::Engine::Reset(true);
        engine::UI::Install();
        auto house = House(0.5f, c.fillRate);
        AdsManager* m = AdsManager::Create(house);
        engine::Engine::RunFor(0.25f);
        EXPECT_FALSE(m->IsRewardedVideoLoaded()) << "not before the latency";
        SettleFrames(m, 0.5f);
        EXPECT_EQ(m->IsRewardedVideoLoaded(), c.loads);
        EXPECT_EQ(m->IsInterstitialLoaded(), c.loads);
        engine::Engine::Reset(true);
        // Takes the case's service out again, so that the next case and later tests do not find it
        // installed.
        AdsService::Install(nullptr);
    }
}

TEST_F(HouseAdsTest, RewardedVideoCountsDownGrantsOnceThenOffersClose) {
    auto house = House(0, 1);
    AdsManager* m = AdsManager::Create(house);
    SettleFrames(m, 0.1f);
    ASSERT_TRUE(m->IsRewardedVideoLoaded());
    int runs = 0;
    m->ShowRewardBasedVideo([&] { ++runs; });
    EXPECT_EQ(house->ShowingKind(), AdsService::Showing::RewardedVideo);
    // The advert covers everything: any point hits it.
    EXPECT_TRUE(engine::UI::IsPointOverUI({540, 960}));
    EXPECT_FALSE(engine::UI::FindClickableButton("advertClose"));
    engine::Engine::RunFor(2);
    // 5 s less the 2 s run leaves 3; the tolerance allows for time passing in whole frames. A
    // further 3.2 s makes 5.2 s, just past the end, where the reward falls due.
    EXPECT_NEAR(house->ShowingCountdown(), 3, 0.1);
    EXPECT_EQ(runs, 0);
    engine::Engine::RunFor(3.2f);
    EXPECT_EQ(runs, 1);
    engine::GameObject* close = engine::UI::FindClickableButton("advertClose");
    ASSERT_TRUE(close);
    TapAt(engine::UI::CenterOf(close));
    engine::Engine::RunFrames(2);
    EXPECT_EQ(house->ShowingKind(), AdsService::Showing::None);
    EXPECT_EQ(runs, 1);
}

TEST_F(HouseAdsTest, SkippingAVideoGrantsNothing) {
    auto house = House(0, 1);
    AdsManager* m = AdsManager::Create(house);
    SettleFrames(m, 0.1f);
    int runs = 0;
    m->ShowRewardBasedVideo([&] { ++runs; });
    engine::Engine::RunFor(1);
    engine::GameObject* skip = engine::UI::FindClickableButton("advertSkip");
    ASSERT_TRUE(skip);
    TapAt(engine::UI::CenterOf(skip));
    // With the second before the skip this makes 7 s, longer than the 5 s video, so a countdown
    // that went on after the skip would have granted the reward by now.
    engine::Engine::RunFor(6);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(house->ShowingKind(), AdsService::Showing::None);
}

TEST_F(HouseAdsTest, InterstitialCanBeClosedAfterItsDelayAndTakesInputMeanwhile) {
    auto house = House(0, 1);
    AdsManager* m = AdsManager::Create(house);
    SettleFrames(m, 0.1f);
    engine::SceneManager::LoadSceneNow("Gameover");
    engine::Engine::Frame(1 / 60.f);
    m->ShowInterstitialAd();
    EXPECT_EQ(house->ShowingKind(), AdsService::Showing::Interstitial);
    // The game-over buttons are covered.
    EXPECT_FALSE(engine::UI::FindClickableButton("advertClose"));
    engine::GameObject* play = engine::GameObject::Find("playAgainButton");
    ASSERT_TRUE(play);
    // The point is the middle of the play button, yet the topmost thing there must be the advert,
    // or a tap meant for the advert would start a game.
    EXPECT_NE(engine::UI::Raycast(engine::UI::CenterOf(play)), play);
    engine::Engine::RunFor(2.1f);
    engine::GameObject* close = engine::UI::FindClickableButton("advertClose");
    ASSERT_TRUE(close);
    TapAt(engine::UI::CenterOf(close));
    engine::Engine::RunFrames(2);
    EXPECT_EQ(house->ShowingKind(), AdsService::Showing::None);
    // The tap that closed the advert must not also reach a button beneath it, which could have
    // changed the scene.
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Gameover");
}

TEST_F(HouseAdsTest, TheGameBeneathAnAdvertStandsStillUntilItCloses) {
    auto house = House(0, 1);
    AdsManager* m = AdsManager::Create(house);
    SettleFrames(m, 0.1f);
    GameConstants::GameScore = 12;
    GameoverPanel* panel = GameOver();
    ASSERT_TRUE(panel);
    const int adsCounter = GameConstants::ADS_COUNTER;
    panel->OnRewardedVideoButtonClicked();
    ASSERT_EQ(house->ShowingKind(), AdsService::Showing::RewardedVideo);
    EXPECT_TRUE(engine::Engine::AppPaused()) << "the advert sends the app to the background";
    // Noted while the app is paused. The advert's countdown goes on below although this clock
    // stands still, so the two must not share a clock.
    const double gameClock = engine::Time::time;

    engine::Engine::RunFor(5.2f);  // the video's 5 s: the reward is granted
    EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::adover, 0), 1);
    EXPECT_TRUE(GameConstants::playOn);
    engine::Engine::RunFor(70);
    EXPECT_EQ(house->ShowingKind(), AdsService::Showing::RewardedVideo) << "held open a minute after the reward";
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Gameover") << "the continued game waits for the advert";
    EXPECT_EQ(engine::Time::time, gameClock) << "no game time passed";
    EXPECT_EQ(GameConstants::GameScore, 12);
    EXPECT_EQ(GameConstants::ADS_COUNTER, adsCounter);

    engine::GameObject* close = engine::UI::FindClickableButton("advertClose");
    ASSERT_TRUE(close);
    TapAt(engine::UI::CenterOf(close));
    EXPECT_FALSE(engine::Engine::AppPaused());
    // The reward only marked the game to be continued; the scene change waits until the app is
    // resumed by the close.
    EXPECT_EQ(SceneAfterFrames(2), "Game") << "closing it starts the continued game";
    EXPECT_GT(engine::Time::time, gameClock);
}

// --- Deployment settings ---

class DeploymentSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { DeploymentSettings::Clear(); }
};

TEST_F(DeploymentSettingsTest, ShippedFileHasEveryKeyAndTheReadmeDocumentsThem) {
    ASSERT_EQ(DeploymentSettings::Load({}), "");
    std::ifstream in(std::string(TUNNEL_SOURCE_DIR) + "/README.md");
    std::string readme((std::istreambuf_iterator<char>(in)), {});
    // The name is looked for between backquotes, so a key that is merely part of a longer name or
    // of the running text does not count as documented.
    for (const DeploymentSettings::Key& k : DeploymentSettings::Keys()) {
        EXPECT_TRUE(DeploymentSettings::Has(k.name)) << k.name;
        EXPECT_NE(readme.find(std::string("`") + k.name + "`"), std::string::npos) << k.name << " not in README";
    }
}

TEST_F(DeploymentSettingsTest, OverridesKeyByKeyAndNamesFileAndKeyOfABadValue) {
    ASSERT_EQ(DeploymentSettings::Load({}), "");
    const std::string appId = DeploymentSettings::GetString("AndroidAppId");
    ASSERT_EQ(DeploymentSettings::Apply(nlohmann::json{{"adsFillRate", 0.25}}, "over.json"), "");
    EXPECT_DOUBLE_EQ(DeploymentSettings::GetNumber("adsFillRate"), 0.25);
    EXPECT_EQ(DeploymentSettings::GetString("AndroidAppId"), appId);

    struct Case {
        const char* json;
        const char* key;
    };
    // A share above 1, a negative time, text for a number, a number for text, and a key that
    // differs from a real one only in the case of its last letter. The error must name the key as
    // it was written.
    const Case bad[] = {
        {R"({"adsFillRate": 1.5})", "adsFillRate"},
        {R"({"adsLoadLatency": -1})", "adsLoadLatency"},
        {R"({"adsRewardedVideoDuration": "long"})", "adsRewardedVideoDuration"},
        {R"({"AndroidAppId": 7})", "AndroidAppId"},
        {R"({"AndroidAppID": "x"})", "AndroidAppID"},
    };
    for (const Case& c : bad) {
        const std::string e = DeploymentSettings::Apply(nlohmann::json::parse(c.json), "over.json");
        EXPECT_NE(e.find("over.json"), std::string::npos) << e;
        EXPECT_NE(e.find(std::string("'") + c.key + "'"), std::string::npos) << e;
        // A refused file changes nothing: the 0.25 set above stays, even after the first case,
        // which tries to set this same key to 1.5.
        EXPECT_DOUBLE_EQ(DeploymentSettings::GetNumber("adsFillRate"), 0.25) << "kept on failure";
    }
    EXPECT_NE(DeploymentSettings::LoadText("{not json", "broken.json").find("broken.json"), std::string::npos);
}
