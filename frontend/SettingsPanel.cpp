/*
 * Flips the four switches and shows the result. Each switch handler writes the opposite value
 * through SoundManager or GameConstants, then reads it back for the text, so the panel keeps no
 * switch state of its own. The notification switch also reschedules or cancels the reminders.
 */
#include "frontend/SettingsPanel.h"

#include "engine/Notifications.h"
#include "engine/Platform.h"
#include "engine/ui/Text.h"
#include "game/SoundManager.h"
#include "frontend/StartScreen.h"
#include "game/GameConstants.h"

const char* SettingsPanel::SwitchText(bool on) { return on ? "on" : "off"; }

void SettingsPanel::OnEnable() { ShowSwitches(); }

void SettingsPanel::Show(const engine::Ref<engine::Text>& text, bool on) const {
    if (auto* t = text.get()) {
        // Word and colour change together; while both colours are at their white default, only the
        // word tells the states apart.
        t->text = SwitchText(on);
        t->color = on ? onColor : offColor;
    }
}

void SettingsPanel::ShowSwitches() {
    Show(soundText, SoundManager::Sound());
    Show(musicText, SoundManager::Music());
    Show(notificationText, GameConstants::Notification());
    Show(vibrationText, GameConstants::Vibration());
}

void SettingsPanel::OnSoundButtonClicked() {
    SoundManager::SetSound(!SoundManager::Sound());
    Show(soundText, SoundManager::Sound());
}

void SettingsPanel::OnMusicButtonClicked() {
    SoundManager::SetMusic(!SoundManager::Music());
    Show(musicText, SoundManager::Music());
}

void SettingsPanel::OnNotificationButtonClicked() {
    // The flip comes first because the text and the branch below both read the new value: from on,
    // it becomes off and the reminders are cancelled.
    GameConstants::SetNotification(!GameConstants::Notification());
    Show(notificationText, GameConstants::Notification());
    StartScreen* menu = StartScreen::Instance.get();
    if (GameConstants::Notification() && menu) {
        menu->SchedulePlayNotification();
        menu->ScheduleStreakNotification();
        menu->ScheduleDailyGiftNotification();
    } else {
        engine::Platform::notifications().CancelAll();
    }
}

void SettingsPanel::OnVibrationButtonClicked() {
    GameConstants::SetVibration(!GameConstants::Vibration());
    Show(vibrationText, GameConstants::Vibration());
}

void SettingsPanel::OnPrivacyPolicyButtonClicked() {
    if (!url.empty()) engine::Platform::OpenURL(url);
}
