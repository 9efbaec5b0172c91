/*
 * Runs the start menu around two saved records: the ball bag in gameData and the streak in
 * rewardDataContainer. OnCreate loads both, so the later callbacks and the panels find them ready.
 * Methods that change the bag save the whole record at once, while Update copies a changed count
 * to the label. Scene changes first store the destination in GameConstants::NextScene and then
 * load "Loading". The reminders go through one helper that replaces a notification by id, so
 * repeated visits push them back instead of piling them up.
 */
#include "frontend/StartScreen.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/ShareSheet.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "frontend/DailyGiftPanel.h"
#include "game/SoundManager.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "services/DeploymentSettings.h"

namespace {

constexpr const char* kBagRecord = "GameData";
constexpr int kGiveAwayScore = 25000;
constexpr int kAddBalls = 50;
constexpr float kShareNoteSeconds = 2.5f;

// A reference that yields null is skipped, so callers need no check of their own.
void SetShown(const engine::Ref<engine::GameObject>& obj, bool shown) {
    if (auto* go = obj.get()) go->SetActive(shown);
}

}  // namespace

// --- Lifecycle ---

void StartScreen::OnCreate() {
    if (!Instance) Instance = this;
    if (engine::Prefs::GetInt(PrefKeys::highscore, 0) >= kGiveAwayScore) SetShown(giveAwayRedicon, true);
    if (engine::Prefs::GetInt(PrefKeys::off, 0) == 1) SetShown(redIcon, false);
    LoadGameData();
    // No usable record gives a default one, so the streak starts afresh.
    rewardDataContainer =
        FileManager::Load<RewardDataContainer>(FileManager::RecordPath(fileName)).value_or(RewardDataContainer{});
    AdvanceStreak();
    // Saved whether or not the advance changed it, so "Reward" exists after
    // the first visit.
    FileManager::Save(rewardDataContainer, FileManager::RecordPath(fileName));
}

// When AdvanceDay returns false, the reminder already pending keeps its earlier time.
void StartScreen::AdvanceStreak() {
    if (rewardDataContainer.AdvanceDay(engine::WallClock::Now())) ScheduleStreakNotification();
}

void StartScreen::OnEnable() {
    // The handler resolves this reference on each call and drops the note when it gives null,
    // instead of relying on a raw this.
    engine::Ref<StartScreen> self = this;
    shareNoteHandler_ = engine::Platform::ShareNote().Add([self](const std::string& note) {
        if (auto* s = self.get()) s->ShowShareNote(note);
    });
}

void StartScreen::Start() {
    if (SoundManager::Music() && !musics.empty()) {
        // The emptiness test must come first, since no index is valid without tracks. With 3
        // tracks this asks for Range(0, 3) and relies on the upper bound being excluded.
        const AudioStorage& track = musics[std::size_t(engine::GlobalRng().Range(0, int(musics.size())))];
        if (auto* sound = SoundManager::Instance.get()) sound->PlayIntroMusic(track);
    }
    SchedulePlayNotification();
}

void StartScreen::Update() {
    if (engine::Input::GetBackKeyDown()) CloseTopmostPanel();
    // shownBalls_ starts at -1, so even a count of 0 is written on the first frame; after that the
    // text is rebuilt only when the count changes.
    if (auto* t = ballBagText.get(); t && shownBalls_ != gameData.TotalBallInStock) {
        shownBalls_ = gameData.TotalBallInStock;
        t->text = std::to_string(shownBalls_);
    }
}

void StartScreen::OnDisable() {
    // Without this, each re-enabling would leave one more handler behind.
    engine::Platform::ShareNote().Remove(shareNoteHandler_);
    if (auto* sound = SoundManager::Instance.get()) sound->StopIntroMusic();
}

// Closes at most one panel per press: with the first two of three open, one press hides the second
// and the next hides the first. The result is also true when the gift panel refuses to close,
// because the press is used up.
bool StartScreen::CloseTopmostPanel() {
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        if (auto* panel = it->get(); panel && panel->activeSelf()) {
            // The back key is the panel's close control: while the daily gift
            // hides its own (a bag is open), closing would throw that bag
            // away and let the next opening shuffle the bags again.
            if (auto* gift = panel->GetComponent<DailyGiftPanel>(); gift && !gift->CanClose()) return true;
            panel->SetActive(false);
            return true;
        }
    }
    return false;
}

// --- Buttons ---

void StartScreen::PlayButtonSound() { SoundManager::PlayButtonClick(buttonSoundSource.get(), buttonAudioClip); }

void StartScreen::OnPlaybuttonClicked() {
    PlayButtonSound();
    if (engine::Prefs::GetInt(PrefKeys::tutorial, 0) != 0) {
        GameConstants::NextScene = "Game";
        engine::SceneManager::LoadScene("Loading");
        return;
    }
    OnTutorialButtonClicked();
    // Set on the press, not at the tutorial's end, so leaving it early still makes the next press
    // open the game. The tutorial button itself does not set it.
    engine::Prefs::SetInt(PrefKeys::tutorial, 1);
}

void StartScreen::OnTutorialButtonClicked() {
    GameConstants::NextScene = "Tutorial";
    engine::SceneManager::LoadScene("Loading");
}

void StartScreen::OnShareButtonClicked() {
    // The three parts are joined with nothing between them, so any separator has to come from the
    // settings.
    engine::Platform::ShareText(DeploymentSettings::GetString("ShareInvitation") +
                                DeploymentSettings::GetString("StoreListingAddress") +
                                engine::Platform::ApplicationIdentifier());
}

void StartScreen::ShowShareNote(const std::string& note) {
    if (auto* t = shareNoteText.get()) t->text = note;
    SetShown(shareNote, true);
    // A second share while the note is up shows it for the full time again.
    CancelInvoke("HideShareNote");
    // The delayed call holds its own reference and does not need this component. A note shown at 0
    // s and again at 2 s hides at 4.5 s, not 2.5 s.
    engine::Ref<engine::GameObject> target = shareNote;
    Invoke("HideShareNote", [target] { SetShown(target, false); }, kShareNoteSeconds);
}

void StartScreen::OnAddBallsButtonClicked() {
    gameData.TotalBallInStock += kAddBalls;
    SaveGameData();
}

// --- Ball bag and daily gift ---

void StartScreen::LoadGameData() {
    gameData = FileManager::Load<GameData>(FileManager::RecordPath(kBagRecord)).value_or(GameData{});
    // A damaged due time never locks the player out of the gift.
    if (!engine::DateTime::ParseGeneral(gameData.rewardTime))
        engine::Log::Warning("GameData: rewardTime '" + gameData.rewardTime.substr(0, 40) +
                             "' is not a date and time; the daily gift counts as due");
}

void StartScreen::SaveGameData() { FileManager::Save(gameData, FileManager::RecordPath(kBagRecord)); }

void StartScreen::RewardDailyGift(int reward) {
    gameData.TotalBallInStock += reward;
    SaveGameData();
}

void StartScreen::SetRewardTime(engine::DateTime time) {
    // Kept as text in the form that GetRewardTime parses back.
    gameData.rewardTime = time.ToGeneral();
    SaveGameData();
}

engine::DateTime StartScreen::GetRewardTime() const {
    return engine::DateTime::ParseGeneral(gameData.rewardTime).value_or(engine::DateTime::MinValue());
}

int StartScreen::GetTotalBall() const { return gameData.TotalBallInStock; }

// --- Red markers ---

void StartScreen::Daily() { SetShown(dailyRedIcon, false); }
void StartScreen::weekly() { SetShown(weeklyRedIcon, false); }
void StartScreen::GiveAway() { SetShown(giveAwayRedicon, false); }
void StartScreen::Nutmeg() { SetShown(nutMegRedIcon, false); }

// --- Notifications ---

void StartScreen::SetNotification(int id, int delaySeconds, const std::string& title, const std::string& message,
                                  engine::NotificationIcon icon) {
    engine::NotificationScheduler& scheduler = engine::Platform::notifications();
    scheduler.Cancel(id);
    engine::LocalNotification n;
    n.id = id;
    n.delaySeconds = delaySeconds;
    n.title = title;
    n.message = message;
    n.smallIcon = icon;
    scheduler.Schedule(n);
}

// The delays are 2, 5 and 15 days in seconds, counted from this visit. As each visit replaces all
// three, a player who returns within two days sees none.
void StartScreen::SchedulePlayNotification() {
    if (!GameConstants::Notification()) return;
    constexpr auto clock = engine::NotificationIcon::Clock;
    SetNotification(1, 172800, "Knock! Knock! Who's there?", "NutmEG! NutmEG who? NutmEGcited to see you", clock);
    SetNotification(2, 432000, "Hey Megger!", "Show your pals what you are capable of", clock);
    SetNotification(3, 1296000, "Been away too long!",
                    "But No GoodByes from us! You know where we are! Till then MEG IT!", clock);
}

void StartScreen::ScheduleStreakNotification() {
    if (!GameConstants::Notification()) return;
    // 129600 s is 36 hours, counted from the visit that advanced the streak.
    SetNotification(5, 129600, "Not logged in today?", "You might lose your reward", engine::NotificationIcon::Clock);
}

void StartScreen::ScheduleDailyGiftNotification() {
    if (!GameConstants::Notification()) return;
    // 86400 s is 24 hours from this call; the stored rewardTime is not consulted.
    SetNotification(8, 86400, "Daily gift available!", "Get your gift now!", engine::NotificationIcon::Clock);
}
