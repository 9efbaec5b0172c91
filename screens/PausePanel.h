#pragma once
#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/AudioStorage.h"

namespace engine {
class AudioSource;
}

/// The pause screen of the "Game" scene, opened by the back key through
/// GameUIManager with time stopped. While shown, swiping is off and the intro
/// music replaces the game's looping sound; closing it sets the pause flag
/// so that the release of the closing tap throws no ball.
class PausePanel : public engine::Component {
public:
    engine::Ref<engine::AudioSource> buttonSoundSource;
    AudioStorage buttonAudioClip;
    /// Played (when none is current yet) while the pause screen is up.
    AudioStorage introMusic;

    void OnPlayButtonClicked();
    void OnHomeButtonClicked();
    void OnRetryButtonClicked();
    void PlayButtonSound();

    void OnEnable() override;
    void OnDisable() override;

    /// {visible, timeScale, pauseFlag, canSwipe} of the current game's pause
    /// screen, for state dumps.
    static nlohmann::json DumpState();
};
