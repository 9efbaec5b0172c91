// The start menu and its settings and merchandise panels, in the real
// "Start" scene: the red markers, the ball bag and streak records, play and
// the tutorial, sharing, the reminders and the switches, the links, and the
// back key.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameTestEnvironment.h"
#include "art/Sounds.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Notifications.h"
#include "engine/Scene.h"
#include "engine/ShareSheet.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "frontend/MerchPanel.h"
#include "frontend/SettingsPanel.h"
#include "game/SoundManager.h"
#include "frontend/StartScreen.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/RewardDataContainer.h"
#include "scenes/FrontEndArt.h"
#include "services/DeploymentSettings.h"
#include "tutorial/TutorialManager.h"

// These stand outside the unnamed namespace on purpose: inside it they would declare other
// functions, local to this file, and the link would fail.
void RegisterStartScene();
void RegisterTutorialScene();  // scenes/TutorialScene.cpp
void BuildLoadingScene();

namespace {

using engine::DateTime;
using engine::PendingNotification;
namespace fs = std::filesystem;

// The fixed present of these tests. Expected dates are worked out from it, so a change here also
// changes the literal reward time in the bag test.
const DateTime kNow = DateTime::FromCivil(2024, 5, 1, 12, 0, 0);

// Runs the real menu with taps and key presses sent through the input layer, while notifications,
// shared texts and opened links end up in recorders that the tests read back.
class StartMenuTest : public game_test::GameTestEnvironment {
protected:
    StartMenuTest() : GameTestEnvironment("ts-start") {}

    void SetUp() override {
        StartRun();
        // A fatal assertion inside StartRun() leaves that function alone, so SetUp has to stop by
        // itself before it uses a run that did not start.
        if (HasFatalFailure()) return;
        engine::Log::SetQuiet(true);
        engine::WallClock::Set(kNow);
        // Both switches start as on, which the tests of the music and of the switch texts build
        // on.
        SoundManager::SetSound(true);
        SoundManager::SetMusic(true);
        // LoadText returns an empty string on success and the error otherwise. The ball address is
        // left empty to show what a link without a target does.
        ASSERT_EQ(DeploymentSettings::LoadText(R"({"ShareInvitation":"Nutmeg the street with me: ",
            "StoreListingAddress":"https://store.example/app?id=","url":"https://example.org/privacy",
            "MerchJerseyAddress":"https://shop.example/jerseys","MerchBallAddress":"",
            "MerchScarfAddress":"https://shop.example/scarves"})",
                                              "test settings"),
                  "");
        // Borrowed from Boot, not owned here.
        notifications = Boot::RecordedNotifications();
        shares = Boot::RecordedShares();
        ASSERT_TRUE(notifications && shares);
        RegisterStartScene();
        RegisterTutorialScene();
        engine::SceneManager::Register("Loading", BuildLoadingScene);
        engine::SceneManager::Register("Game", [] { engine::GameObject::Create("GameStub"); });
    }
    void TearDown() override {
        // Ends the run before the real clock comes back, so nothing in the run sees the time jump.
        Boot::Stop();
        engine::WallClock::UseSystemTime();
    }

    /// Opens the menu and runs its first frame.
    StartScreen* OpenMenu() {
        engine::SceneManager::LoadSceneNow("Start");
        engine::Engine::RunFrames(2);
        return StartScreen::Instance.get();
    }

    /// A real tap on the centre of a visible, clickable button that nothing covers.
    void Click(const std::string& name) {
        // A failed ASSERT returns from Click() but not from the calling test, which goes on
        // without the tap; the first failure reported is then the one to look at.
        engine::GameObject* b = engine::UI::FindClickableButton(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_EQ(engine::UI::CoveringAt(b), nullptr) << name << " is covered";
        const engine::Vec2 c = engine::UI::CenterOf(b);
        // Press and release each get a frame of their own, since a button pressed and let go
        // between two frames might not be noticed.
        engine::Input::PointerPress(c);
        engine::Engine::Frame(1 / 60.f);
        engine::Input::PointerRelease(c);
        engine::Engine::Frame(1 / 60.f);
    }

    void PressBack() {
        // The key is let go again so that the next call counts as a new press.
        engine::Input::BackKey(true);
        engine::Engine::Frame(1 / 60.f);
        engine::Input::BackKey(false);
        engine::Engine::Frame(1 / 60.f);
    }

    /// Enough frames for a change through the loading scene.
    std::string SceneAfterFrames(int n = 10) {
        engine::Engine::RunFrames(n);
        return engine::SceneManager::ActiveSceneName();
    }

    static bool Shown(const char* name) {
        engine::GameObject* go = engine::GameObject::FindIncludingInactive(name);
        EXPECT_NE(go, nullptr) << name;
        // Asks for the whole chain of parents, so a marker inside a closed panel counts as hidden
        // even when it is active itself. A missing object is reported as a failure and reads as
        // hidden.
        return go && go->activeInHierarchy();
    }
    static std::string TextOf(const char* name) {
        engine::GameObject* go = engine::GameObject::FindIncludingInactive(name);
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        // The odd text makes a missing object or component show up by name in the failed
        // comparison.
        return t ? t->text : "<no text " + std::string(name) + ">";
    }

    // Points into the scheduler's list, so the result is good only until something is scheduled or
    // cancelled. It is null when no such id is pending.
    const PendingNotification* Pending(int id) const {
        for (const auto& p : notifications->pending)
            if (p.notification.id == id) return &p;
        return nullptr;
    }
    std::vector<int> PendingIds() const {
        std::vector<int> ids;
        for (const auto& p : notifications->pending) ids.push_back(p.notification.id);
        // Sorted so that a comparison does not depend on the order of scheduling.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    engine::RecordingNotificationScheduler* notifications = nullptr;
    engine::RecordingShareSheet* shares = nullptr;
};

// --- Red markers ---

TEST_F(StartMenuTest, RedMarkersFollowTheRunningTotalAndOff) {
    // The give-away marker needs a total of at least 25000: 24999 hides it and 25000 shows it. The
    // other marker shows unless "off" is 1, and an absent "off" acts like 0.
    struct Case {
        int highscore;  // -1: absent
        int off;        // -1: absent
        bool giveAway, red;
    } cases[] = {
        {-1, -1, false, true}, {24999, -1, false, true}, {25000, -1, true, true},
        {90000, 0, true, true}, {0, 1, false, false},
    };
    for (const Case& c : cases) {
        // A -1 skips the write, so the key is truly absent and the menu has to use its default.
        if (c.highscore >= 0) engine::Prefs::SetInt("highscore", c.highscore);
        if (c.off >= 0) engine::Prefs::SetInt("off", c.off);
        OpenMenu();
        EXPECT_EQ(Shown("giveAwayRedicon"), c.giveAway) << c.highscore << " off " << c.off;
        EXPECT_EQ(Shown("redIcon"), c.red) << c.highscore << " off " << c.off;
        // Leaves the menu so that the next case builds a new one. The store is then closed, its
        // file deleted and the store opened again; otherwise a high score from one case would
        // still be there in the next.
        engine::SceneManager::LoadSceneNow("Game");
        engine::Prefs::Close();
        fs::remove(fs::path(dir) / "prefs.json");
        engine::Prefs::Open(dir);
    }
}

TEST_F(StartMenuTest, MarkerOperationsHideTheirMarkers) {
    StartScreen* menu = OpenMenu();
    // The stored values decide which markers are shown at first, so they are switched on here. A
    // hidden one afterwards is then the work of the calls below.
    for (auto* m : {menu->dailyRedIcon.get(), menu->weeklyRedIcon.get(), menu->giveAwayRedicon.get(),
                    menu->nutMegRedIcon.get()})
        m->SetActive(true);
    menu->Daily();
    menu->weekly();
    EXPECT_FALSE(menu->dailyRedIcon->activeSelf());
    EXPECT_FALSE(menu->weeklyRedIcon->activeSelf());
    // The first two calls must not touch the markers of the other two.
    EXPECT_TRUE(menu->giveAwayRedicon->activeSelf());
    menu->GiveAway();
    menu->Nutmeg();
    EXPECT_FALSE(menu->giveAwayRedicon->activeSelf());
    EXPECT_FALSE(menu->nutMegRedIcon->activeSelf());
}

// --- Records ---

TEST_F(StartMenuTest, BagAndStreakRecordsOnAFirstVisit) {
    StartScreen* menu = OpenMenu();
    EXPECT_EQ(menu->GetTotalBall(), 0);
    EXPECT_EQ(TextOf("ballBagText"), "0");
    // The streak record is written on the very first visit.
    auto reward = FileManager::Load<RewardDataContainer>(FileManager::RecordPath("Reward"));
    // Fatal on purpose, because the lines below read through the optional.
    ASSERT_TRUE(reward.has_value());
    EXPECT_EQ(reward->RewardCounter, 1);
    EXPECT_EQ(reward->NextRewardTime, kNow.AddDays(1)) << "the first visit counts as day 1";
    EXPECT_FALSE(fs::exists(fs::path(dir) / "GameData")) << "nothing changed the bag";
}

TEST_F(StartMenuTest, BagOperationsSaveAndShowTheBag) {
    // Both records have to be on disk before the menu opens, since it reads them then.
    SaveBag(7);
    RewardDataContainer streak;
    streak.RewardCounter = 4;
    // A next reward time of tomorrow means that today's visit has been counted. Opening the menu
    // therefore leaves the streak at 4, and the record can be compared as a whole.
    streak.NextRewardTime = kNow.AddDays(1);
    FileManager::Save(streak, FileManager::RecordPath("Reward"));

    StartScreen* menu = OpenMenu();
    EXPECT_EQ(menu->GetTotalBall(), 7);
    EXPECT_EQ(menu->rewardDataContainer, streak);
    // The bag goes from 7 by 50 for the button and by 3 for the gift to 60.
    menu->OnAddBallsButtonClicked();
    menu->RewardDailyGift(3);
    menu->SetRewardTime(kNow.AddSeconds(86400));
    // The label is brought up to date in a frame, so it is read after one.
    engine::Engine::RunFrames(1);
    EXPECT_EQ(TextOf("ballBagText"), "60");
    EXPECT_EQ(menu->GetRewardTime(), kNow.AddSeconds(86400));

    auto saved = FileManager::Load<GameData>(FileManager::RecordPath("GameData"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->TotalBallInStock, 60);
    // The reward time is kept as text with the month first and a 12-hour clock: noon on 2 May.
    EXPECT_EQ(saved->rewardTime, "5/2/2024 12:00:00 PM");
    EXPECT_EQ(FileManager::Load<RewardDataContainer>(FileManager::RecordPath("Reward")), streak);
}

// --- Play, tutorial, share ---

TEST_F(StartMenuTest, FirstPlayOpensTheTutorialAndTheNextTheGame) {
    OpenMenu();
    Click("playbutton");
    // The flag is set by the press itself, before the lesson has been opened or finished.
    EXPECT_EQ(engine::Prefs::GetInt("tutorial", -1), 1);
    // The press names its target here and the loading scene moves on to it, which is why the
    // active scene is checked some frames later.
    EXPECT_EQ(GameConstants::NextScene, "Tutorial");
    EXPECT_EQ(SceneAfterFrames(), "Tutorial");
    ASSERT_TRUE(TutorialManager::Instance);
    TutorialManager::Instance->OnYesButtonClicked();  // the lesson's closing "yes"
    EXPECT_EQ(SceneAfterFrames(), "Game");

    // The flag is now 1, so the same button skips the lesson.
    OpenMenu();
    Click("playbutton");
    EXPECT_EQ(GameConstants::NextScene, "Game");
    EXPECT_EQ(SceneAfterFrames(), "Game");
}

TEST_F(StartMenuTest, TutorialButtonOpensTheLessonAndLeavesTheFlag) {
    OpenMenu();
    Click("tutorialButton");
    EXPECT_EQ(SceneAfterFrames(), "Tutorial");
    EXPECT_EQ(engine::Prefs::GetInt("tutorial", 0), 0) << "only play marks the lesson as seen";
}

TEST_F(StartMenuTest, ShareSendsInvitationAddressAndPackageInThatOrderWithANote) {
    OpenMenu();
    EXPECT_FALSE(Shown("shareNote"));
    Click("shareButton");
    // Fatal, so that the first element is not read from an empty list.
    ASSERT_EQ(shares->shared.size(), 1u);
    EXPECT_EQ(shares->shared[0],
              "Nutmeg the street with me: https://store.example/app?id=" + device->applicationId);
    EXPECT_TRUE(Shown("shareNote"));
    EXPECT_EQ(TextOf("shareNoteText"), engine::kCopiedToClipboardNote);
    engine::Engine::RunFrames(160);  // a little over 2.5 s
    EXPECT_FALSE(Shown("shareNote"));
}

// --- Music ---

TEST_F(StartMenuTest, FirstFramePlaysAMenuTrackWhileMusicIsOnAndLeavingStopsIt) {
    // The second round opens the menu with music off, using the controller that stayed alive from
    // the first round.
    for (bool music : {true, false}) {
        SoundManager::SetMusic(music);
        OpenMenu();
        SoundManager* sound = SoundManager::Instance.get();
        ASSERT_NE(sound, nullptr) << "the menu brings a sound controller when none is alive";
        EXPECT_EQ(sound->musicSource->isPlaying(), music);
        if (music) {
            const auto tracks = MenuMusics();
            // Which of the menu tracks is played is left open, so a match with one of them is
            // enough.
            EXPECT_TRUE(std::any_of(tracks.begin(), tracks.end(),
                                    [&](const AudioStorage& t) { return t.audio == sound->musicSource->clip; }));
        }
        engine::SceneManager::LoadSceneNow("Game");
        // The controller outlives the change of scene, so the pointer is still good. No frame has
        // run yet: the music stops as part of leaving.
        EXPECT_FALSE(sound->musicSource->isPlaying());
    }
}

// --- Reminders ---

struct Reminder {
    int id;
    std::int64_t delay;
    const char* title;
    const char* message;
};
// The delays are 2, 5 and 15 days for ids 1 to 3, 36 hours for the streak reminder 5, and one day
// for the gift reminder 8.
const Reminder kReminders[] = {
    {1, 172800, "Knock! Knock! Who's there?", "NutmEG! NutmEG who? NutmEGcited to see you"},
    {2, 432000, "Hey Megger!", "Show your pals what you are capable of"},
    {3, 1296000, "Been away too long!", "But No GoodByes from us! You know where we are! Till then MEG IT!"},
    {5, 129600, "Not logged in today?", "You might lose your reward"},
    {8, 86400, "Daily gift available!", "Get your gift now!"},
};

TEST_F(StartMenuTest, SwitchingRemindersOnSchedulesAllFiveWithFullDelaysAndTheOnePresentation) {
    // Must come before the menu opens, because opening it with reminders on already schedules
    // some.
    GameConstants::SetNotification(false);
    OpenMenu();
    EXPECT_TRUE(notifications->pending.empty()) << "nothing is scheduled while off";
    Click("settingsPanelButton");
    // Three days pass between opening the menu and pressing the button, so a delay counted from
    // the opening would give a wrong due time.
    const DateTime at = kNow.AddDays(3);
    engine::WallClock::Set(at);
    Click("notificationButton");
    EXPECT_TRUE(GameConstants::Notification());
    EXPECT_EQ(engine::Prefs::GetInt("notification", -1), 1);
    // Fatal, as the loop below uses the result of Pending() without a null check.
    ASSERT_EQ(PendingIds(), (std::vector<int>{1, 2, 3, 5, 8}));
    for (const Reminder& r : kReminders) {
        const PendingNotification* p = Pending(r.id);
        const engine::LocalNotification& n = p->notification;
        EXPECT_EQ(n.delaySeconds, r.delay) << r.id;
        EXPECT_EQ(p->scheduledAt, at) << r.id;
        EXPECT_EQ(p->due, at.AddSeconds(r.delay)) << r.id;
        EXPECT_EQ(n.title, r.title) << r.id;
        EXPECT_EQ(n.message, r.message) << r.id;
        EXPECT_EQ(n.ticker, "Ticker");
        EXPECT_TRUE(n.sound && n.vibration && n.light);
        EXPECT_EQ(n.smallIcon, engine::NotificationIcon::Clock);
        EXPECT_EQ(n.smallIconColor, (engine::Color{0, 0.5f, 0, 1}));
        EXPECT_EQ(n.largeIcon, "app_icon");
    }
}

TEST_F(StartMenuTest, SwitchingRemindersOffCancelsEveryPendingOneAndSchedulesNone) {
    OpenMenu();
    StartScreen::Instance->ScheduleStreakNotification();
    // Opening the menu does not schedule the gift reminder, so it is asked for here to have all
    // five pending.
    StartScreen::Instance->ScheduleDailyGiftNotification();
    // An id the menu does not use. Its removal shows that the switch cancels everything pending
    // and not just a list of known ids.
    engine::LocalNotification other;
    other.id = 42;
    other.delaySeconds = 10;
    notifications->Schedule(other);
    ASSERT_EQ(PendingIds(), (std::vector<int>{1, 2, 3, 5, 8, 42}));

    Click("settingsPanelButton");
    Click("notificationButton");
    EXPECT_FALSE(GameConstants::Notification());
    EXPECT_EQ(engine::Prefs::GetInt("notification", -1), 0);
    EXPECT_EQ(notifications->cancelAlls, 1);
    EXPECT_TRUE(notifications->pending.empty());

    // While off, neither the menu nor the panels' operations schedule anything.
    StartScreen* menu = OpenMenu();
    menu->SchedulePlayNotification();
    menu->ScheduleStreakNotification();
    menu->ScheduleDailyGiftNotification();
    EXPECT_TRUE(notifications->pending.empty());
}

TEST_F(StartMenuTest, SwitchingRemindersOnWithoutALiveMenuOnlyCancels) {
    OpenMenu();
    Click("settingsPanelButton");
    auto* panel = engine::GameObject::FindIncludingInactive("settingsPanel")->GetComponent<SettingsPanel>();
    // Switched off behind the panel's back, so that the press turns reminders on.
    GameConstants::SetNotification(false);
    // With no menu to ask, the panel has nobody to schedule the reminders. The switch must still
    // change and the old ones must still be cancelled.
    StartScreen::Instance = nullptr;
    panel->OnNotificationButtonClicked();
    EXPECT_TRUE(GameConstants::Notification());
    EXPECT_EQ(notifications->cancelAlls, 1);
    EXPECT_TRUE(notifications->pending.empty());
}

TEST_F(StartMenuTest, EveryVisitPushesTheComeBackRemindersBack) {
    OpenMenu();
    StartScreen::Instance->ScheduleDailyGiftNotification();
    // 25 hours later, which is 13:00 on 2 May: a new date for the streak and past the gift
    // reminder's due time.
    const DateTime later = kNow.AddDays(1).AddSeconds(3600);
    engine::WallClock::Set(later);
    engine::SceneManager::LoadSceneNow("Game");
    OpenMenu();
    // The next day's visit counts for the streak, so its reminder moves too.
    ASSERT_EQ(PendingIds(), (std::vector<int>{1, 2, 3, 5, 8}));
    for (const Reminder& r : kReminders) {
        // The gift reminder is left out here because a visit does not move it; it is checked on
        // its own below.
        if (r.id > 5 || r.id == 4) continue;
        EXPECT_EQ(Pending(r.id)->due, later.AddSeconds(r.delay)) << r.id;
    }
    // Still noon on 2 May, an hour before the present. The recorder keeps it as pending even
    // though it is due.
    EXPECT_EQ(Pending(8)->due, kNow.AddSeconds(86400)) << "a visit leaves the gift reminder alone";
    // Each is cancelled by id before it is scheduled anew.
    EXPECT_EQ(notifications->cancelled, (std::vector<int>{5, 1, 2, 3, 8, 5, 1, 2, 3}));
}

// --- Settings panel ---

TEST_F(StartMenuTest, SwitchTextsShowTheStateOnOpeningAndAfterEveryPress) {
    // One row per switch, with the getter and setter used to check the label and the stored value
    // against the real state.
    struct Case {
        const char* button;
        const char* text;
        bool (*get)();
        void (*set)(bool);
        const char* key;
    } cases[] = {
        {"soundButton", "soundText", SoundManager::Sound, SoundManager::SetSound, "sound"},
        {"musicButton", "musicText", SoundManager::Music, SoundManager::SetMusic, "music"},
        {"notificationButton", "notificationText", GameConstants::Notification, GameConstants::SetNotification,
         "notification"},
        {"vibrationButton", "vibrationText", GameConstants::Vibration, GameConstants::SetVibration, "vibration"},
    };
    // Without one switch off, a panel that wrote "on" everywhere would pass the check on opening.
    cases[1].set(false);  // music off before the panel opens
    OpenMenu();
    Click("settingsPanelButton");
    for (const Case& c : cases) EXPECT_EQ(TextOf(c.text), c.get() ? "on" : "off") << c.text << " on opening";
    for (const Case& c : cases) {
        // Two presses test both directions and put the switch back as it was.
        for (int press = 0; press < 2; ++press) {
            const bool before = c.get();
            Click(c.button);
            EXPECT_EQ(c.get(), !before) << c.button;
            EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), before ? 0 : 1) << c.key;
            EXPECT_EQ(TextOf(c.text), before ? "off" : "on") << c.text;
        }
    }
}

TEST_F(StartMenuTest, PrivacyPolicyOpensTheSettingsPageAndNothingWhenEmpty) {
    OpenMenu();
    Click("settingsPanelButton");
    Click("privacyPolicyButton");
    EXPECT_EQ(device->openedUrls, (std::vector<std::string>{"https://example.org/privacy"}));
    // The panel reads its own url at each press, so clearing it here affects the next tap. The
    // list of opened links must then stay at one.
    engine::GameObject::FindIncludingInactive("settingsPanel")->GetComponent<SettingsPanel>()->url.clear();
    Click("privacyPolicyButton");
    EXPECT_EQ(device->openedUrls.size(), 1u);
}

// --- Merchandise panel ---

TEST_F(StartMenuTest, MerchLinksOpenTheirAddressesAndOpeningHidesItsMarker) {
    OpenMenu();
    EXPECT_TRUE(Shown("merchRedIcon"));
    Click("merchPanelButton");
    EXPECT_FALSE(Shown("merchRedIcon")) << "\"off\" is 0: the marker goes when the panel opens";
    Click("buyJerseyButton");
    // Adds nothing to the opened links: the list below goes from jerseys straight to scarves.
    Click("buyBallButton");  // an empty address
    Click("buyScarfButton");
    EXPECT_EQ(device->openedUrls,
              (std::vector<std::string>{"https://shop.example/jerseys", "https://shop.example/scarves"}));
}

TEST_F(StartMenuTest, MerchMarkerStaysUntilALinkWhenOffIsOne) {
    // Set before the menu opens, so it is in place when the marker is first decided on.
    engine::Prefs::SetInt("off", 1);
    OpenMenu();
    Click("merchPanelButton");
    EXPECT_TRUE(Shown("merchRedIcon"));
    // The marker goes with the press on a link, whether or not there is an address to open.
    Click("buyBallButton");
    EXPECT_FALSE(Shown("merchRedIcon")) << "even a link without an address takes the marker away";
    EXPECT_TRUE(device->openedUrls.empty());
}

// --- Back key ---

TEST_F(StartMenuTest, BackClosesTheTopmostPanelFirstAndOtherwiseStays) {
    StartScreen* menu = OpenMenu();
    Click("settingsPanelButton");
    engine::GameObject* popup = engine::GameObject::FindIncludingInactive("messagePanel");
    // Opened directly, on top of the settings panel, so that two layers wait to be closed.
    popup->SetActive(true);
    // One press closes one layer: first the message, then the settings, and the third finds
    // nothing open.
    PressBack();
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_TRUE(Shown("settingsPanel"));
    PressBack();
    EXPECT_FALSE(Shown("settingsPanel"));
    PressBack();
    // The frames give a change of scene time to show, had the third press started one.
    EXPECT_EQ(SceneAfterFrames(), "Start");
    // The same object as at the start, so the menu was not reloaded either.
    EXPECT_EQ(StartScreen::Instance.get(), menu);

    Click("merchPanelButton");
    Click("closeButton");
    EXPECT_FALSE(Shown("merchPanel"));
}

}  // namespace
