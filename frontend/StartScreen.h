#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Notifications.h"
#include "engine/Object.h"
#include "game/AudioStorage.h"
#include "game/GameData.h"
#include "game/RewardDataContainer.h"

namespace engine {
class AudioSource;
class GameObject;
class Text;
}  // namespace engine

/// Controller of the "Start" scene, the start menu. On creation it loads the
/// ball bag and the streak record and advances the streak; on its first
/// frame it starts the menu music and pushes the come-back reminders back.
/// It opens the game (or, on the very first press of play, the tutorial),
/// shares the invitation, and offers the menu's panels the ball bag, the
/// daily gift's due time and the reminders. The back key closes the topmost
/// open panel or popup (the daily gift only while its close control shows).
class StartScreen : public engine::Component {
public:
    /// The live start menu; the panels reach the menu through it.
    static inline engine::Ref<StartScreen> Instance;

    /// A red marker of the menu, hidden when preference "off" is 1.
    engine::Ref<engine::GameObject> redIcon;
    /// Shown once the running total score reaches 25000.
    engine::Ref<engine::GameObject> giveAwayRedicon;
    engine::Ref<engine::GameObject> dailyRedIcon;
    engine::Ref<engine::GameObject> weeklyRedIcon;
    engine::Ref<engine::GameObject> nutMegRedIcon;
    /// The ball bag, loaded on creation.
    GameData gameData;
    engine::Ref<engine::AudioSource> buttonSoundSource;
    AudioStorage buttonAudioClip;
    /// The menu music tracks; one is picked at random on each visit.
    std::vector<AudioStorage> musics;
    /// The streak record, loaded and advanced on creation.
    RewardDataContainer rewardDataContainer;
    static constexpr const char* fileName = "Reward";

    /// Shows the ball bag's count (kept up to date every frame).
    engine::Ref<engine::Text> ballBagText;
    /// The short note a share leaves (e.g. that the text is on the
    /// clipboard): the object shown for a moment, and its text.
    engine::Ref<engine::GameObject> shareNote;
    engine::Ref<engine::Text> shareNoteText;
    /// The menu's panels and popups in drawing order, lowest first: the
    /// back key hides the last one that is open.
    std::vector<engine::Ref<engine::GameObject>> panels;

    void PlayButtonSound();
    void OnPlaybuttonClicked();
    void OnTutorialButtonClicked();
    void OnShareButtonClicked();
    void OnAddBallsButtonClicked();

    void LoadGameData();
    /// Adds the gift's balls to the bag and saves it.
    void RewardDailyGift(int reward);
    /// Sets when the next daily gift is due and saves the bag.
    void SetRewardTime(engine::DateTime time);
    /// When the next daily gift is due. A text that cannot be read counts as
    /// due (the earliest date-time); loading the bag logs it.
    engine::DateTime GetRewardTime() const;
    int GetTotalBall() const;

    void Daily();
    void weekly();
    void GiveAway();
    void Nutmeg();

    /// Replaces any pending notification with this id by a new one in the
    /// game's one presentation.
    void SetNotification(int id, int delaySeconds, const std::string& title, const std::string& message,
                         engine::NotificationIcon icon);
    /// The come-back reminders (ids 1, 2, 3), while notifications are on.
    void SchedulePlayNotification();
    /// The streak reminder (id 5), while notifications are on.
    void ScheduleStreakNotification();
    /// The daily gift reminder (id 8), while notifications are on.
    void ScheduleDailyGiftNotification();

    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void AdvanceStreak();
    void SaveGameData();
    void ShowShareNote(const std::string& note);
    bool CloseTopmostPanel();

    std::uint64_t shareNoteHandler_ = 0;
    int shownBalls_ = -1;
};
