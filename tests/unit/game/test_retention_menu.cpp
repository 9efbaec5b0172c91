// The daily gift and the milestones in the real "Start" scene, on a movable
// local clock, with the scripted advertising service for the second bag.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Notifications.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "frontend/DailyGiftPanel.h"
#include "frontend/MileStonePanel.h"
#include "frontend/StartScreen.h"
#include "game/RewardDataContainer.h"
#include "game/GameConstants.h"
#include "test_gameover_fixture.h"

namespace {

using engine::DateTime;
namespace fs = std::filesystem;

// The clock starts here in each test of this fixture, and saved due times are written as offsets
// from it, so expected texts such as "Next Gift: 00:00:02" are exact and don't depend on the day
// of the run.
const DateTime kNow = DateTime::FromCivil(2026, 6, 10, 12, 0, 0);

// Drives the real menu through clicks and frames, then checks two places: the panel's own fields
// for what the player sees, and the record on disk for what has been saved. The open helpers hand
// back the panel component, or null when it isn't found, so the tests can read its fields
// directly.
class RetentionMenuTest : public gameover_test::GameoverTest {
protected:
    // A fatal assertion in the base SetUp only leaves the base function, so its failure has to be
    // asked for before going on. The clock is set before a test loads the menu, because the menu
    // compares due times with it while opening.
    void SetUp() override {
        GameoverTest::SetUp();
        if (HasFatalFailure()) return;
        engine::WallClock::Set(kNow);
        // The claim test expects this address right after "mailto:" in the link the panel opens.
        ASSERT_EQ(DeploymentSettings::LoadText(R"({"MilestoneClaimAddress":"claims@example.org"})", "test"), "");
    }
    // The clock setting is static and would carry over into later tests of the same process. It's
    // released last, so the base class still tears down on the test's clock.
    void TearDown() override {
        GameoverTest::TearDown();
        engine::WallClock::UseSystemTime();
    }

    /// Opens the menu and runs its first frames (the red dots wait two).
    StartScreen* OpenMenu() {
        engine::SceneManager::LoadSceneNow("Start");
        engine::Engine::RunFrames(3);
        return StartScreen::Instance.get();
    }
    // Uses EXPECT because a fatal assertion can't stand in a function that returns a value. A
    // failed click is recorded and the function goes on, so callers check the returned pointer
    // before reading from it.
    DailyGiftPanel* OpenGift() {
        EXPECT_TRUE(Click("dailyGiftPanelButton"));
        engine::Engine::RunFrames(2);
        engine::GameObject* p = engine::GameObject::Find("dailyGiftPanel");
        return p ? p->GetComponent<DailyGiftPanel>() : nullptr;
    }
    MileStonePanel* OpenMileStones() {
        EXPECT_TRUE(Click("mileStonePanelButton"));
        engine::Engine::RunFrames(2);
        engine::GameObject* p = engine::GameObject::Find("mileStonePanel");
        return p ? p->GetComponent<MileStonePanel>() : nullptr;
    }
    // Counts 60 frames to the second, drops the fraction and adds two frames, so that a delay of
    // exactly that length has run out: 3 s gives 182 frames and 0.1 s gives 8.
    static void RunSeconds(float seconds) { engine::Engine::RunFrames(int(seconds * 60) + 2); }

    // Loads the record anew at each call, so a change that a panel keeps in memory doesn't show
    // here until it has been saved. When nothing can be loaded the result is a default GameData.
    static GameData Bag() {
        return FileManager::Load<GameData>(FileManager::RecordPath("GameData")).value_or(GameData{});
    }
    // Looks among inactive objects too and then asks for activeInHierarchy, so an object under a
    // hidden parent counts as not shown. A name that doesn't exist gives false as well.
    static bool Shown(const std::string& name) {
        engine::GameObject* g = engine::GameObject::FindIncludingInactive(name);
        return g && g->activeInHierarchy();
    }
    static std::string Info(DailyGiftPanel* p) { return p->infoText->text; }
    static std::vector<std::string> BagTexts(DailyGiftPanel* p) {
        return {p->bag1Text->text, p->bag2Text->text, p->bag3Text->text};
    }
    // Takes the bag's index from 0, while the scene names count from 1: "bag1" is index 0. The
    // amount goes through the shuffled order: with an order of {2, 0, 1}, bag 0 pays balls[2].
    // Reading it from the panel lets a test know the payout whatever the shuffle gave.
    static int Amount(DailyGiftPanel* p, int bag) { return p->balls[std::size_t(p->randomBagNumber[std::size_t(bag)])]; }
    // The popup is inactive until a confirmation shows, so the search has to include inactive
    // objects.
    MessagePanel* Popup() {
        engine::GameObject* g = engine::GameObject::FindIncludingInactive("messagePanel");
        return g ? g->GetComponent<MessagePanel>() : nullptr;
    }
    // Both conditions must hold for the same pending entry: id 8 and a delay of 86400 s, which is
    // 24 hours. Without a notification recorder the answer is false.
    bool GiftReminderPending() const {
        auto* n = Boot::RecordedNotifications();
        if (!n) return false;
        for (const auto& p : n->pending)
            if (p.notification.id == 8 && p.notification.delaySeconds == 86400) return true;
        return false;
    }
};

// --- Daily gift ---

TEST_F(RetentionMenuTest, FreshInstallHasTheGiftDueWithItsDotAndClosedBags) {
    OpenMenu();
    EXPECT_TRUE(Shown("dailyGiftRedImage"));
    DailyGiftPanel* p = OpenGift();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Info(p), "Choose one bag");
    EXPECT_EQ(p->scoreText->text, "Score: 0");
    EXPECT_EQ(BagTexts(p), (std::vector<std::string>{"", "", ""}));
    EXPECT_FALSE(p->startTimer);
    EXPECT_FALSE(Shown("yesButton"));
    // The sort works on a copy, since the panel still needs its own order to find the amounts.
    // Sorted, a valid shuffle is 0, 1, 2 whichever way it fell.
    std::vector<int> order = p->randomBagNumber;
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    for (int n = 1; n <= 3; ++n) {
        engine::GameObject* bag = engine::GameObject::Find("bag" + std::to_string(n));
        ASSERT_NE(bag, nullptr);
        EXPECT_FLOAT_EQ(bag->transform.localScale.x, 0.8f) << "bags rest at 0.8";
    }
}

// Follows one visit through its whole course: open a bag, decline the video, take the grant, wait
// for the confirmation and see the countdown begin. The bag starts at 7, so a grant that replaced
// the stock instead of adding to it would show.
TEST_F(RetentionMenuTest, OneBagThenNoPaysThatBagAndTheCountdownStartsAtTwentyThreeHours) {
    // One visit per bag, each on a fresh install.
    for (int bag = 0; bag < 3; ++bag) {
        SCOPED_TRACE("bag " + std::to_string(bag));
        engine::SceneManager::LoadSceneNow("Game");
        // The record of the pass before holds a due time 24 hours ahead, which would lock the bags
        // of this pass. The removal comes after the menu scene has been left and before SaveBag
        // writes the new stock.
        fs::remove(fs::path(dir) / "GameData");
        SaveBag(7);
        OpenMenu();
        DailyGiftPanel* p = OpenGift();
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(Click("bag" + std::to_string(bag + 1)));
        const int amount = Amount(p, bag);
        // The score text already shows the amount here, but the record stays at 7 until the
        // answer: opening a bag is not yet a grant.
        EXPECT_EQ(p->scoreText->text, "Score: " + std::to_string(amount));
        EXPECT_EQ(BagTexts(p)[std::size_t(bag)], std::to_string(amount));
        EXPECT_EQ(Info(p), "Watch ad to open another bag?");
        EXPECT_TRUE(Shown("yesButton") && Shown("noButton"));
        EXPECT_FALSE(Shown("cross"));

        // Before the answer, neither this bag nor another does anything.
        const std::string other = "bag" + std::to_string((bag + 1) % 3 + 1);
        // The other bag's name wraps round after the last one: for bag 2 it's (2 + 1) % 3 + 1, so
        // "bag1".
        ASSERT_TRUE(Click("bag" + std::to_string(bag + 1)));
        ASSERT_TRUE(Click(other));
        EXPECT_EQ(Info(p), "Watch ad to open another bag?");
        EXPECT_EQ(Bag().TotalBallInStock, 7);
        EXPECT_FALSE(p->rewardGift);

        ASSERT_TRUE(Click("noButton"));
        EXPECT_EQ(Bag().TotalBallInStock, 7 + amount);
        const auto due = DateTime::ParseGeneral(Bag().rewardTime);
        ASSERT_TRUE(due);
        // The click goes on running frames after the grant, and the clock moves with them. If it
        // passes a full second meanwhile, 86399 remain instead of 86400.
        const std::int64_t ahead = due->seconds - engine::WallClock::Now().seconds;
        EXPECT_TRUE(ahead <= 86400 && ahead >= 86399) << "due 24 hours after the grant (a frame ago): " << ahead;
        EXPECT_EQ(Info(p), "");
        // Every bag shows its amount: the three amounts, this one on the bag opened.
        const auto texts = BagTexts(p);
        // The shuffle decides which bag holds which amount, so the three texts are compared
        // without regard to order. The check after this one ties the paid amount to the opened
        // bag.
        EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()),
                  (std::multiset<std::string>{"2", "4", "10"}));
        EXPECT_EQ(texts[std::size_t(bag)], std::to_string(amount));
        EXPECT_TRUE(GiftReminderPending());
        EXPECT_FALSE(Popup()->gameObject()->activeSelf()) << "the confirmation waits 3 s";

        RunSeconds(3);
        EXPECT_TRUE(Popup()->gameObject()->activeSelf());
        EXPECT_EQ(Popup()->messageText->text, "Added to ball bag");
        EXPECT_EQ(Popup()->ballText->text, "+" + std::to_string(amount));
        EXPECT_TRUE(Shown("cross"));
        // About three seconds after the grant some 86397 of the 86400 seconds are left, which
        // reads 23:59:57. Only the hours are compared, so a few frames more or less don't matter.
        EXPECT_EQ(Info(p).substr(0, 14), "Next Gift: 23:");
        EXPECT_TRUE(p->startTimer);
    }
}

// The second bag is paid for by the video: the click on it shows the video, and the grant for both
// bags comes with the reward event. A close event without a reward leaves the panel waiting for
// another bag, so the same bag can be tried again.
TEST_F(RetentionMenuTest, YesWithAVideoPaysTwoBagsOnceEarnedAndNotWhenClosedEarly) {
    BringAds(false, true);
    OpenMenu();
    DailyGiftPanel* p = OpenGift();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Click("bag1"));
    ASSERT_TRUE(Click("yesButton"));
    EXPECT_EQ(Info(p), "Choose another bag!");
    EXPECT_TRUE(Shown("redIxon"));
    ASSERT_TRUE(Click("bag1"));
    EXPECT_EQ(ads->videoShows, 0) << "the first bag again does nothing";

    ASSERT_TRUE(Click("bag3"));
    EXPECT_EQ(ads->videoShows, 1);
    ads->RaiseVideoClosed();
    engine::Engine::RunFrames(2);
    EXPECT_EQ(Bag().TotalBallInStock, 0) << "closed early: nothing";
    EXPECT_FALSE(p->rewardGift);

    // The first video has been shown, so a new one must be loaded before the retry. Without a
    // loaded video the panel would give the second bag at once, and the count of shows would stay
    // at 1.
    ads->FinishVideoLoad(true);
    engine::Engine::RunFrames(1);
    ASSERT_TRUE(Click("bag3"));
    EXPECT_EQ(ads->videoShows, 2);
    ads->RaiseVideoRewarded();
    engine::Engine::RunFrames(2);
    // Both bags are paid in one sum. Two different amounts out of 2, 4 and 10 can only make 6, 12
    // or 14, so a bag counted twice, such as 2 + 2, would fail here.
    const int total = Amount(p, 0) + Amount(p, 2);
    EXPECT_TRUE(total == 6 || total == 12 || total == 14) << total;
    EXPECT_EQ(Bag().TotalBallInStock, total);
    EXPECT_EQ(Info(p), "Reward Completed!");
    EXPECT_EQ(p->scoreText->text, "Score: " + std::to_string(total));
    // The last bag would pay nothing more: it offers no video either.
    ads->FinishVideoLoad(true);
    engine::Engine::RunFrames(1);
    ASSERT_TRUE(Click("bag2"));
    EXPECT_EQ(ads->videoShows, 2);
    EXPECT_EQ(Bag().TotalBallInStock, total);
    RunSeconds(3);
    // The popup names the sum of both bags, not the second bag alone.
    EXPECT_EQ(Popup()->ballText->text, "+" + std::to_string(total));
}

TEST_F(RetentionMenuTest, YesWithoutAVideoGivesTheSecondBagAtOnce) {
    // The order of the cases matters: the one without a controller has to run before BringAds has
    // created one, since the loop never takes a controller away.
    const struct {
        const char* name;
        bool controller;
    } cases[] = {{"no advert controller", false}, {"no video loaded", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneManager::LoadSceneNow("Game");
        fs::remove(fs::path(dir) / "GameData");
        // Brings the controller up with no video loaded, and only if none exists yet.
        if (c.controller && !AdsManager::Instance) BringAds(false, false);
        OpenMenu();
        DailyGiftPanel* p = OpenGift();
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(Click("bag2"));
        ASSERT_TRUE(Click("yesButton"));
        ASSERT_TRUE(Click("bag1"));
        EXPECT_EQ(ads->videoShows, 0);
        // The record was removed at the start of the pass, so the stock is exactly the two bags:
        // index 1 for "bag2" and index 0 for "bag1".
        EXPECT_EQ(Bag().TotalBallInStock, Amount(p, 1) + Amount(p, 0));
        EXPECT_EQ(Info(p), "Reward Completed!");
        // A panel grants once: another bag after the grant pays nothing more.
        ASSERT_TRUE(Click("bag3"));
        EXPECT_EQ(Bag().TotalBallInStock, Amount(p, 1) + Amount(p, 0));
    }
}

// The bags are locked by the full due time, while the text shows the hours modulo 24. The two
// differ here, so the test can tell them apart.
TEST_F(RetentionMenuTest, CountdownLocksTheBagsUntilTheDueTimeEvenAfterTheClockWentBack) {
    SaveBag(0);
    GameData d = Bag();
    // A clock set back by two days: the due time lies 71:59:59 ahead.
    d.rewardTime = kNow.AddSeconds(72 * 3600 - 1).ToGeneral();
    FileManager::Save(d, FileManager::RecordPath("GameData"));
    OpenMenu();
    EXPECT_FALSE(Shown("dailyGiftRedImage"));
    DailyGiftPanel* p = OpenGift();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->startTimer);
    // 71 % 24 is 23, so the text looks like an ordinary day's wait although almost three days
    // remain.
    EXPECT_EQ(Info(p).substr(0, 14), "Next Gift: 23:") << "hours modulo 24";
    ASSERT_TRUE(Click("bag1"));
    EXPECT_FALSE(p->chooseBag) << "bags ignore clicks during the countdown";
    EXPECT_EQ(BagTexts(p)[0], "");

    // Closed, then reopened after the due time: the bags respond.
    ASSERT_TRUE(Click("cross"));
    // Goes 72 hours forward, at least one second past the due time, which was set one second short
    // of that.
    engine::WallClock::Advance(72 * 3600);
    p = OpenGift();
    EXPECT_FALSE(p->startTimer);
    EXPECT_EQ(Info(p), "Choose one bag");
    ASSERT_TRUE(Click("bag1"));
    EXPECT_TRUE(p->chooseBag);
}

TEST_F(RetentionMenuTest, CountdownEndsWhileThePanelIsOpenAndTheBagsRespond) {
    SaveBag(0);
    GameData d = Bag();
    // Two seconds are long enough to see the countdown running and short enough to let it end with
    // the panel still open.
    d.rewardTime = kNow.AddSeconds(2).ToGeneral();
    FileManager::Save(d, FileManager::RecordPath("GameData"));
    OpenMenu();
    DailyGiftPanel* p = OpenGift();
    ASSERT_NE(p, nullptr);
    // Opening the menu and the panel takes only a few frames, so the clock still reads the same
    // whole second and the full two seconds show.
    EXPECT_EQ(Info(p), "Next Gift: 00:00:02");
    engine::WallClock::Advance(3);
    // The clock has jumped past the due time, but the panel notices only while frames run. This
    // gives it 74 of them, a little over a second.
    RunSeconds(1.2f);
    EXPECT_FALSE(p->startTimer);
    EXPECT_EQ(Info(p).substr(0, 11), "Next Gift: ") << "the text keeps its last value";
    ASSERT_TRUE(Click("bag2"));
    EXPECT_TRUE(p->chooseBag);
}

// A damaged due time must not lock the player out: the gift counts as due, the stock of 5 is kept,
// and the next grant replaces the bad text.
TEST_F(RetentionMenuTest, UnreadableDueTimeCountsAsDueWithALogLine) {
    SaveBag(5);
    GameData d = Bag();
    d.rewardTime = "not a time";
    FileManager::Save(d, FileManager::RecordPath("GameData"));
    OpenMenu();
    EXPECT_TRUE(engine::Log::Contains("rewardTime 'not a time' is not a date and time; the daily gift counts as due"));
    EXPECT_TRUE(Shown("dailyGiftRedImage"));
    DailyGiftPanel* p = OpenGift();
    ASSERT_TRUE(Click("bag1"));
    ASSERT_TRUE(Click("noButton"));
    EXPECT_EQ(Bag().TotalBallInStock, 5 + Amount(p, 0));
    EXPECT_TRUE(DateTime::ParseGeneral(Bag().rewardTime)) << "the grant writes a good due time";
}

// The grant is saved when it's made and not when the popup confirms it, so leaving the scene
// within the three seconds of waiting loses nothing.
TEST_F(RetentionMenuTest, ClosingAfterAGrantHidesTheDotAndKeepsTheDueTime) {
    OpenMenu();
    ASSERT_TRUE(Shown("dailyGiftRedImage"));
    OpenGift();
    ASSERT_TRUE(Click("bag3"));
    ASSERT_TRUE(Click("noButton"));
    // Leaving before the confirmation: the balls and due time stay, no popup.
    const GameData granted = Bag();
    engine::SceneManager::LoadSceneNow("Game");
    EXPECT_EQ(Bag().TotalBallInStock, granted.TotalBallInStock);
    EXPECT_EQ(Bag().rewardTime, granted.rewardTime);
    OpenMenu();
    // The new menu reads the due time from the record, finds it about 24 hours ahead and leaves
    // the dot off.
    EXPECT_FALSE(Shown("dailyGiftRedImage"));
    DailyGiftPanel* p = OpenGift();
    EXPECT_TRUE(p->startTimer);
    ASSERT_TRUE(Click("cross"));
    // Red dots wait two frames, so three are enough for a check started by the closing to show its
    // result.
    engine::Engine::RunFrames(3);
    EXPECT_FALSE(Shown("dailyGiftRedImage"));
}

// Goes through the panel's states in turn. The key works while choosing and while counting down.
// It does nothing between the opened bag and the confirmation, and a visible popup takes it before
// the panel does.
TEST_F(RetentionMenuTest, BackKeyClosesTheGiftPanelOnlyWhileItsCloseControlShows) {
    // The key is held for one frame and released for one, so each call is a press of its own and
    // closes one thing at most.
    auto back = [] {
        engine::Input::BackKey(true);
        engine::Engine::Frame(1 / 60.f);
        engine::Input::BackKey(false);
        engine::Engine::Frame(1 / 60.f);
    };
    OpenMenu();
    OpenGift();
    back();
    EXPECT_FALSE(Shown("dailyGiftPanel")) << "choosing: the back key closes it";

    DailyGiftPanel* p = OpenGift();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Click("bag2"));
    back();
    // Closing now would drop the open bag and shuffle again at the next opening.
    EXPECT_TRUE(Shown("dailyGiftPanel")) << "a bag is open";
    EXPECT_EQ(Info(p), "Watch ad to open another bag?");
    ASSERT_TRUE(Click("noButton"));
    back();
    EXPECT_TRUE(Shown("dailyGiftPanel")) << "granted, confirmation pending";
    RunSeconds(3);
    ASSERT_TRUE(Popup()->gameObject()->activeSelf());
    EXPECT_TRUE(Shown("cross"));
    // The first press closes just the popup and the next one the panel, so the player doesn't lose
    // both at once.
    back();
    EXPECT_FALSE(Popup()->gameObject()->activeSelf());
    EXPECT_TRUE(Shown("dailyGiftPanel"));
    back();
    EXPECT_FALSE(Shown("dailyGiftPanel")) << "counting down: the back key closes it";
    OpenGift();
    EXPECT_TRUE(Shown("cross")) << "a reopened panel can be closed";
}

TEST_F(RetentionMenuTest, AnOpenedBagGrowsWithAShakeAndPulsesToGrayUntilThePanelCloses) {
    OpenMenu();
    OpenGift();
    engine::GameObject* bag = engine::GameObject::Find("bag2");
    ASSERT_NE(bag, nullptr);
    auto* picture = bag->GetComponent<engine::UIImage>();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(Click("bag2"));  // two frames pass
    // With the click's two frames at most 10 have passed, about 0.17 s of the 0.3 s growth, so the
    // scale must lie between 0.8 and 1.0.
    RunSeconds(0.1f);
    const float growing = bag->transform.localScale.x;
    EXPECT_GT(growing, 0.8f);
    EXPECT_LT(growing, 1.0f) << "full size takes 0.3 s";
    EXPECT_LT(picture->color.r, 1.0f);
    EXPECT_GT(picture->color.r, 0.5f) << "on its way to gray";
    // Then toward 1.1 with the shake ease, which overshoots on its way.
    float largest = 0;
    // 24 frames are 0.4 s. The peak is kept because the overshoot is brief: the target is 1.1, so
    // a value above 1.12 can only come from the shake, and the scale at the end alone wouldn't
    // show it.
    for (int i = 0; i < 24; ++i) {
        engine::Engine::Frame(1 / 60.f);
        largest = std::max(largest, bag->transform.localScale.x);
    }
    EXPECT_GT(largest, 1.12f);
    EXPECT_GE(bag->transform.localScale.x, 1.0f - 1e-3f);
    EXPECT_LE(bag->transform.localScale.x, 1.1f + 1e-3f);
    // The greying repeats without end, each time from the bag's colour.
    float lightest = 0, darkest = 1;
    // 90 frames are 1.5 s, enough to see both ends of the pulse. The picture was already greying
    // before this loop, so a value above 0.9 means it started again from the bag's colour.
    for (int i = 0; i < 90; ++i) {
        engine::Engine::Frame(1 / 60.f);
        lightest = std::max(lightest, picture->color.r);
        darkest = std::min(darkest, picture->color.r);
    }
    EXPECT_GT(lightest, 0.9f);
    EXPECT_LT(darkest, 0.6f);
    // Closing returns every bag to rest.
    engine::GameObject::Find("dailyGiftPanel")->SetActive(false);
    // No frame runs between the hiding and these checks, so the reset has to happen in the hiding
    // itself and can't be left to an animation.
    EXPECT_FLOAT_EQ(bag->transform.localScale.x, 0.8f);
    EXPECT_FLOAT_EQ(picture->color.r, 1.0f);
}

// Two panels write to the same ball record here. If either saved an old copy of it, the other's
// balls would be lost, so the stock is checked after each.
TEST_F(RetentionMenuTest, StreakBallsAndTheDailyGiftBothStayInTheBag) {
    SaveBag(3);
    RewardDataContainer day5;
    day5.RewardCounter = 4;
    // The streak stands at 4 and the next day is due now, so opening the menu makes it 5.
    // Collecting then pays 25 on top of the 3 saved above, which gives 28.
    day5.NextRewardTime = kNow;  // the visit below counts day 5
    FileManager::Save(day5, FileManager::RecordPath("Reward"));
    StartScreen* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(Click("rewardPanelButton"));
    engine::Engine::RunFrames(4);
    ASSERT_TRUE(Click("collectButton"));
    EXPECT_EQ(Bag().TotalBallInStock, 28);
    Popup()->gameObject()->SetActive(false);
    ASSERT_TRUE(Click("closeButton"));
    engine::Engine::RunFrames(1);
    // The menu's own text has to follow as well: it was filled when the stock was 3 and is
    // refreshed after the rewards panel closes.
    EXPECT_EQ(menu->ballBagText->text, "28");

    DailyGiftPanel* p = OpenGift();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Click("bag1"));
    ASSERT_TRUE(Click("noButton"));
    EXPECT_EQ(Bag().TotalBallInStock, 28 + Amount(p, 0));
}

TEST_F(RetentionMenuTest, EveryGiftInstructionFitsOnItsLine) {
    if (!engine::Text::FontsAvailable()) GTEST_SKIP() << "no fonts to measure with";
    OpenMenu();
    DailyGiftPanel* p = OpenGift();
    ASSERT_NE(p, nullptr);
    engine::Text* info = p->infoText.get();
    // Takes the width from the laid-out text element, so a change to the panel's layout is
    // measured too. The longest countdown has 23 hours, since the hours are shown modulo 24.
    const float width = info->rectTransform()->Size().x;
    for (const char* text : {"Choose one bag", "Watch ad to open another bag?", "Choose another bag!",
                             "Reward Completed!", "Next Gift: 23:59:59"}) {
        info->text = text;
        EXPECT_LE(info->PreferredSize().x, width) << text;
    }
}

// Three values have 3! = 6 orders. With even draws, the chance that 300 of them miss one is about
// 1 in 10^23, so the test doesn't fail by bad luck.
TEST(DailyGiftShuffle, EveryDrawIsAPermutationAndAllOrdersOccur) {
    std::set<std::vector<int>> seen;
    for (int i = 0; i < 300; ++i) {
        std::vector<int> v = DailyGiftPanel::GetUniqueRandomNumber<int>(0, 3);
        std::vector<int> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2}));
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
    // The upper bound is not part of the range: 2 to 2 is empty, and 5 to 9 gives 5, 6, 7 and 8.
    EXPECT_TRUE(DailyGiftPanel::GetUniqueRandomNumber<int>(2, 2).empty());
    const auto longs = DailyGiftPanel::GetUniqueRandomNumber<long>(5, 9);
    EXPECT_EQ(std::set<long>(longs.begin(), longs.end()), (std::set<long>{5, 6, 7, 8}));
}

// --- Milestones ---

TEST_F(RetentionMenuTest, MilestoneTextsSliderClaimAndMarkersFollowTheTotal) {
    // Between milestones the expected text is 100 minus the whole percent reached of the next
    // milestone, with fractions dropped. 4999 of 10000 is 49 percent, so 51 are left; 15000 of
    // 25000 and 30000 of 50000 are both 60 percent, so 40 are left.
    const struct {
        int total;
        const char* percentage;
        bool claimOffered, claimedMarker;
    } cases[] = {
        {0, "100% left to achieve your next milestone", false, false},
        {4999, "51% left to achieve your next milestone", false, false},
        {10000, "100% left to achieve your next milestone", false, false},
        // Between the first two milestones: progress toward 25000, no claim.
        {15000, "40% left to achieve your next milestone", false, false},
        {24999, "1% left to achieve your next milestone", false, false},
        {25000, "100% left to achieve your next milestone", true, false},
        {30000, "40% left to achieve your next milestone", true, false},
        {50000, "100% left to achieve your next milestone", true, false},
        {75000, "25% left to achieve your next milestone", true, false},
        {99999, "1% left to achieve your next milestone", true, false},
        {100000, "100% left to achieve your next milestone", true, false},
        {100001, "Milestone Completed!", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        engine::SceneManager::LoadSceneNow("Game");
        // The total is written after the old menu is gone and before the new one loads, so both
        // the menu's dot and the panel start from it.
        engine::Prefs::SetInt(PrefKeys::highscore, c.total);
        OpenMenu();
        EXPECT_EQ(Shown("mileStoneRedimage"), c.total >= 25000);
        MileStonePanel* p = OpenMileStones();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->highScoreText->text, "TotalScore: " + std::to_string(c.total));
        EXPECT_EQ(p->percentageText->text, c.percentage);
        // The slider stops at its maximum, so a total beyond it is compared with maxValue instead.
        EXPECT_FLOAT_EQ(p->slider->value(), std::min(float(c.total), p->slider->maxValue));
        EXPECT_EQ(p->claimButton->interactable, c.claimOffered);
        EXPECT_EQ(p->redIxon->activeSelf(), c.claimOffered);
        EXPECT_EQ(p->claim->activeSelf(), c.claimedMarker);
    }
}

// A total of 60000 has passed 25000 and 50000 but not 75000, so one claim records the first two
// keys and leaves the others unset.
TEST_F(RetentionMenuTest, ClaimOpensTheEscapedLinkForAGuestAndRecordsTheKeys) {
    engine::Prefs::SetInt(PrefKeys::highscore, 60000);
    OpenMenu();
    MileStonePanel* p = OpenMileStones();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Click("claimButton"));
    ASSERT_EQ(device->openedUrls.size(), 1u);
    EXPECT_EQ(device->openedUrls[0],
              "mailto:claims@example.org?subject=Milestone%20achieved&body=CongratsGuest.%20You%20have%20achieved%20"
              "the%20milestone%20score%20of%2060000%20You%20can%20claim%20your%20free%20goodie%20by%20just%20sending"
              "%20this%20email.%20%0A%20Please%20note%20Zorvik%20productions%20would%20verify%20your%20score%20and%20"
              "be%20in%20touch%20with%20you%20in%20less%20than%207%20working%20days.");
    EXPECT_FALSE(p->claimButton->interactable);
    // The button is off as soon as the click returns, while the dot and the marker are given one
    // more frame to follow.
    engine::Engine::RunFrames(1);
    EXPECT_FALSE(p->redIxon->activeSelf());
    EXPECT_TRUE(p->claim->activeSelf());
    EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::high25000, 0), 1);
    EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::high50000, 0), 1);
    EXPECT_FALSE(engine::Prefs::HasKey(PrefKeys::high75000));
    EXPECT_FALSE(engine::Prefs::HasKey(PrefKeys::high100000));

    // The next visit still offers the claim; the marker says it was claimed.
    engine::SceneManager::LoadSceneNow("Game");
    OpenMenu();
    p = OpenMileStones();
    EXPECT_TRUE(p->claimButton->interactable);
    EXPECT_TRUE(p->claim->activeSelf());
}

TEST_F(RetentionMenuTest, ClaimBelowTheFirstMilestoneDoesNothingAndHelpOpensAndClosesFirst) {
    engine::Prefs::SetInt(PrefKeys::highscore, 24999);
    OpenMenu();
    MileStonePanel* p = OpenMileStones();
    ASSERT_NE(p, nullptr);
    // Called directly because the button isn't interactable below 25000, so a click couldn't show
    // that the method itself refuses. 24999 is the highest total that must be refused.
    p->SendEmail();
    EXPECT_TRUE(device->openedUrls.empty());
    EXPECT_FALSE(engine::Prefs::HasKey(PrefKeys::high25000));

    ASSERT_TRUE(Click("helpButton"));
    EXPECT_TRUE(Shown("helpPanel"));
    engine::Input::BackKey(true);
    engine::Engine::Frame(1 / 60.f);
    engine::Input::BackKey(false);
    engine::Engine::Frame(1 / 60.f);
    EXPECT_FALSE(Shown("helpPanel"));
    EXPECT_TRUE(Shown("mileStonePanel")) << "the back key closes the help first";
}

// Form encoding keeps letters, digits and the signs - _ . * and normally writes a blank as a plus.
// A mail link would show that plus as it is, so blanks become %20. A real plus is written as %2B,
// which keeps the two apart.
TEST(MilestoneEscape, FormEncodingWithEveryBlankAsPercentTwenty) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Milestone achieved", "Milestone%20achieved"},
        {"a+b", "a%2Bb"},
        {"line\nbreak", "line%0Abreak"},
        {"Zoë", "Zo%C3%AB"},
        {"a&b=c?d", "a%26b%3Dc%3Fd"},
        {"keep-_.*09AZaz", "keep-_.*09AZaz"},
        {"", ""},
    };
    // The "Zoë" case shows that the encoding goes byte by byte: the ë is two bytes in UTF-8, C3
    // and AB, and gives two escapes.
    for (const auto& c : cases) EXPECT_EQ(MileStonePanel::MyEscapeURL(c.in), c.out) << c.in;
}

}  // namespace
