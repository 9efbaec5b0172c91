// The streak rewards panel and its red dot, built as the start menu builds
// them, on a record written for the day under test.
#include <string>

#include "GameTestEnvironment.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "frontend/MessagePanel.h"
#include "frontend/RewardPanel.h"
#include "game/RewardDataContainer.h"
#include "scenes/StartRetention.h"

namespace {

using engine::DateTime;
using engine::GameObject;

// Places the panel and its button in a small scene of their own, using the builder functions from
// StartRetention. Each test writes the streak record first and opens the menu afterwards, so any
// day can be tested without living through the days before it.
class RewardPanelTest : public game_test::GameTestEnvironment {
protected:
    RewardPanelTest() : GameTestEnvironment("ts-reward-panel") {}

    void SetUp() override {
        StartRun();
        if (HasFatalFailure()) return;
        // Set before a record is written, because SaveStreak counts the next reward time from this
        // clock.
        engine::WallClock::Set(DateTime::FromCivil(2026, 6, 10, 12, 0, 0));
        // The function runs at each load of "Menu", so every opening gets a new panel that reads
        // the record again. The order inside is fixed by the pointers: the panel needs the popup,
        // and the button needs the panel.
        engine::SceneManager::Register("Menu", [] {
            kit::MainCamera();
            kit::Node canvas = kit::Canvas("menuCanvas");
            kit::Node slot = canvas.Element("rewardSlot", kit::At(kit::Left, {110, 30}, {150, 150}));
            kit::Node panels = canvas.Element("panels", kit::Fill());
            MessagePanel* popup = kit::MessagePopup(canvas);
            GameObject* panel = retention::BuildRewardPanel(panels, popup);
            retention::BuildRewardButton(slot, panel);
        });
    }

    // The next reward lies an hour ahead, so opening the menu doesn't count a further day and the
    // counter under test stays as written.
    static void SaveStreak(int counter, bool doubleChosen) {
        RewardDataContainer r;
        r.RewardCounter = counter;
        r.Claim2xReward = doubleChosen;
        r.NextRewardTime = engine::WallClock::Now().AddSeconds(3600);
        FileManager::Save(r, FileManager::RecordPath("Reward"));
    }
    // Reads the record from disk, so it shows what has been saved and not the copy an open panel
    // holds.
    static RewardDataContainer Streak() {
        return FileManager::Load<RewardDataContainer>(FileManager::RecordPath("Reward")).value_or(RewardDataContainer{});
    }
    static int Bag() {
        return FileManager::Load<GameData>(FileManager::RecordPath("GameData")).value_or(GameData{}).TotalBallInStock;
    }

    /// Opens the menu, then the panel; its layout waits three frames.
    RewardPanel* Open() {
        engine::SceneManager::LoadSceneNow("Menu");
        engine::Engine::RunFrames(2);
        EXPECT_TRUE(Click("rewardPanelButton"));
        engine::Engine::RunFrames(4);
        GameObject* p = GameObject::Find("rewardPanel");
        return p ? p->GetComponent<RewardPanel>() : nullptr;
    }

    // Presses and releases at the button's centre with a frame after each, so the click goes
    // through the normal input path. It returns false when no clickable button has that name,
    // which makes the call a check that the player could reach it.
    static bool Click(const std::string& name) {
        GameObject* b = engine::UI::FindClickableButton(name);
        if (!b) return false;
        const engine::Vec2 c = engine::UI::CenterOf(b);
        engine::Input::PointerPress(c);
        engine::Engine::Frame(1 / 60.f);
        engine::Input::PointerRelease(c);
        engine::Engine::Frame(1 / 60.f);
        return true;
    }
    static bool Shown(const std::string& name) {
        GameObject* g = GameObject::Find(name);
        return g && g->activeInHierarchy();
    }
    /// Marks the panel switched on; those of days 6 and 7 stay out of sight while their cells are hidden.
    static int MarksShown(RewardPanel* p) {
        int n = 0;
        // Adds 1 for each mark that is set and switched on. activeSelf ignores hidden parents, so
        // on day 6 without the double choice the count is 6 although the cell of day 6 is hidden.
        for (auto& m : p->ballImages) n += m.get() && m->activeSelf();
        return n;
    }
};

TEST_F(RewardPanelTest, MarksButtonsAndRedDotsFollowTheDay) {
    // The marks follow the counter up to 7, so 8 and 9 still give 7. Collecting is possible on day
    // 5 without the double choice and on day 7 with it, and the dot goes with those same two days.
    struct Case {
        int counter;
        bool doubleChosen;
        int marks;
        bool collect, claim2x, dot, lateDays;
    } cases[] = {
        {1, false, 1, false, false, false, false}, {4, false, 4, false, false, false, false},
        {5, false, 5, true, true, true, false},    {5, true, 5, false, false, false, true},
        {6, true, 6, false, false, false, true},   {7, true, 7, true, false, true, true},
        {6, false, 6, false, false, false, false}, {9, false, 7, false, false, false, false},
        {8, true, 7, false, false, false, true},   {0, false, 0, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.counter) + (c.doubleChosen ? " double" : ""));
        SaveStreak(c.counter, c.doubleChosen);
        engine::SceneManager::LoadSceneNow("Menu");
        engine::Engine::RunFrames(3);
        // The menu's dot is read before the panel is opened. Open then loads the scene a second
        // time from the same record.
        EXPECT_EQ(Shown("rewardRedImage"), c.dot);
        RewardPanel* p = Open();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(MarksShown(p), c.marks);
        EXPECT_EQ(p->collectButton->interactable, c.collect);
        EXPECT_EQ(Shown("claim2xButton"), c.claim2x);
        EXPECT_EQ(Shown("redButton"), c.dot);
        EXPECT_EQ(Shown("day6"), c.lateDays);
        EXPECT_EQ(Shown("day7"), c.lateDays);
        // Closed before the next case writes its record: closing saves the panel's copy.
        p->gameObject()->SetActive(false);
    }
}

TEST_F(RewardPanelTest, DayFiveCollectPaysTwentyFiveAndIsSavedAtOnce) {
    SaveBag(3);
    SaveStreak(5, false);
    RewardPanel* p = Open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Click("collectButton"));
    EXPECT_EQ(Bag(), 28);
    // Saved before the panel closes: an app end now cannot pay it twice.
    EXPECT_EQ(Streak().RewardCounter, 0);
    // The next day counts from the moment of collecting and not from the time saved before, which
    // was only an hour ahead.
    EXPECT_EQ(Streak().NextRewardTime, engine::WallClock::Now().AddDays(1));
    MessagePanel* popup = p->messagePanel.get();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->gameObject()->activeInHierarchy());
    EXPECT_EQ(popup->messageText->text, "Added to the ball bag");
    EXPECT_EQ(popup->ballText->text, "+25");
    EXPECT_TRUE(popup->ballBag->activeInHierarchy());
    // The payment is saved within the click, but the panel's marks and buttons follow some frames
    // later, since its layout waits three.
    engine::Engine::RunFrames(4);
    EXPECT_EQ(MarksShown(p), 0);
    EXPECT_FALSE(p->collectButton->interactable);
    EXPECT_FALSE(Shown("redButton"));
    // Closing the panel re-checks the menu's red dot.
    ASSERT_TRUE(Shown("rewardRedImage"));
    popup->gameObject()->SetActive(false);
    ASSERT_TRUE(Click("closeButton"));
    EXPECT_FALSE(Shown("rewardPanel"));
    EXPECT_FALSE(Shown("rewardRedImage"));
}

// Taking the double choice on day 5 gives up that day's 25 balls: collecting is switched off, days
// 6 and 7 appear, and day 7 pays 50.
TEST_F(RewardPanelTest, DoubleChoiceThenDaySevenPaysFifty) {
    SaveStreak(5, false);
    RewardPanel* p = Open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Click("claim2xButton"));
    EXPECT_TRUE(Shown("claim2xPanel"));
    ASSERT_TRUE(Click("yesClaimButton"));
    EXPECT_FALSE(Shown("claim2xPanel"));
    EXPECT_TRUE(Streak().Claim2xReward) << "saved right after the choice";
    engine::Engine::RunFrames(4);
    EXPECT_TRUE(Shown("day6"));
    EXPECT_TRUE(Shown("day7"));
    EXPECT_FALSE(Shown("claim2xButton"));
    EXPECT_FALSE(p->collectButton->interactable);

    // Closing writes the panel's copy of the record, so it has to come before SaveStreak. The
    // other way round, day 5 would overwrite the day 7 written here.
    p->gameObject()->SetActive(false);
    SaveStreak(7, true);
    p = Open();
    ASSERT_TRUE(Click("collectButton"));
    // No balls were saved in this test, so the bag holds the 50 and nothing from day 5.
    EXPECT_EQ(Bag(), 50);
    EXPECT_EQ(p->messagePanel->ballText->text, "+50");
    // Collecting clears the choice along with the counter, so the next streak starts without it
    // and offers it again on day 5.
    EXPECT_FALSE(Streak().Claim2xReward);
    EXPECT_EQ(Streak().RewardCounter, 0);
}

}  // namespace
