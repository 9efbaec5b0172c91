#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Text;
}

/// The player's settings, a panel of the start menu: four on/off switches
/// (sound, music, notifications, vibration), each with a text that reads
/// "on" or "off", and the privacy-policy link. The texts show the real state
/// whenever the panel opens. Not to be confused with the deployment
/// settings file (DeploymentSettings), which only supplies `url`.
class SettingsPanel : public engine::Component {
public:
    engine::Ref<engine::Text> soundText;
    engine::Ref<engine::Text> musicText;
    engine::Ref<engine::Text> vibrationText;
    engine::Ref<engine::Text> notificationText;
    /// The privacy-policy page; empty: the button does nothing.
    std::string url;
    /// The colours of a switch text that reads "on" and "off".
    engine::Color onColor = engine::Color::White();
    engine::Color offColor = engine::Color::White();

    void OnSoundButtonClicked();
    void OnMusicButtonClicked();
    /// On: the come-back, streak and daily gift reminders are scheduled anew
    /// with their full delays (through the live start menu); off, or with no
    /// start menu: every pending reminder is cancelled.
    void OnNotificationButtonClicked();
    void OnVibrationButtonClicked();
    void OnPrivacyPolicyButtonClicked();

    /// "on" or "off".
    static const char* SwitchText(bool on);

    void OnEnable() override;

private:
    void ShowSwitches();
    void Show(const engine::Ref<engine::Text>& text, bool on) const;
};
