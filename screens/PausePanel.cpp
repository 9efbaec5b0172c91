/*
 * Silences the street while the pause screen is up and brings it back afterwards. The work hangs
 * on the panel's object being switched on and off: OnEnable quiets the game, and OnDisable undoes
 * that and refreshes the low-hand warning. Time is handled apart from this: GameUIManager stops
 * it, and the three button handlers restart it, because OnDisable leaves timeScale alone.
 */
#include "screens/PausePanel.h"

#include "ball/SwipeHandler.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "field/CarManager.h"
#include "field/PlayerManager.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"
#include "game/SoundManager.h"
#include "screens/GamePlayPanel.h"
#include "screens/GameUIManager.h"

using Tolvar::Brisko::SwipeHandler;

namespace {

// The street stands still under the pause screen, and so do its sounds
// (footsteps, engines); they go on from where they were when it closes.
void HoldStreetSounds(bool hold) {
    auto* gm = GameManagerGM::Instance.get();
    if (!gm) return;
    const auto apply = [hold](engine::AudioSource* source) {
        if (!source) return;
        // Only a source that is sounding gets paused. No list of the paused ones is kept, so the
        // release goes to each source that exists.
        if (hold && source->isPlaying()) source->Pause();
        else if (!hold) source->UnPause();
    };
    for (PlayerManager* w : gm->playerManagers)
        if (w) apply(w->footStepSource);
    for (CarManager* c : gm->carManagers)
        if (c) apply(c->audioSource);
}

}  // namespace

void PausePanel::OnEnable() {
    SwipeHandler::SetCanSwipe(false);
    if (auto* gm = GameManagerGM::Instance.get()) gm->StopLoopSoundSource();
    HoldStreetSounds(true);
    if (SoundManager::Music())
        if (auto* sm = SoundManager::Instance.get()) {
            // A game started straight into the scene has no current track yet.
            if (!sm->audioStorage && introMusic.audio) sm->PlayIntroMusic(introMusic);
            else sm->PlayIntroMusic();
        }
}

void PausePanel::OnDisable() {
    // The release of the tap that closed the panel must not become a throw.
    GameConstants::pause = true;
    SwipeHandler::SetCanSwipe(true);
    HoldStreetSounds(false);
    // The warning is started or ended for the current HandBalls, so it matches the hand when play
    // resumes.
    if (auto* gm = GameManagerGM::Instance.get())
        if (auto* ui = GameUIManager::Instance.get())
            if (auto* hud = ui->gamePlayPanel.get()) hud->FlashHandBallImage(gm->HandBalls);
    if (SoundManager::Music())
        if (auto* sm = SoundManager::Instance.get()) sm->StopIntroMusic();
}

void PausePanel::PlayButtonSound() {
    SoundManager::PlayButtonClick(buttonSoundSource.get(), buttonAudioClip);
}

void PausePanel::OnPlayButtonClicked() {
    engine::Time::timeScale = 1;
    PlayButtonSound();
    // Switching the object off is what runs OnDisable, so swiping, street sounds and the pause
    // flag are dealt with there.
    gameObject()->SetActive(false);
}

void PausePanel::OnHomeButtonClicked() {
    // timeScale is static and the back key left it at 0; it is put back before leaving so that the
    // next scene does not start frozen.
    engine::Time::timeScale = 1;
    PlayButtonSound();
    GameConstants::NextScene = "Start";
    engine::SceneManager::LoadScene("Loading");
}

void PausePanel::OnRetryButtonClicked() {
    engine::Time::timeScale = 1;
    PlayButtonSound();
    if (SoundManager::Music())
        if (auto* sm = SoundManager::Instance.get()) sm->StopIntroMusic();
    engine::SceneManager::LoadScene("Game");
}

// Works with no panel alive: visible stays false when the manager or its pausePanel is absent, and
// the other three values come from static state.
nlohmann::json PausePanel::DumpState() {
    bool visible = false;
    if (auto* ui = GameUIManager::Instance.get())
        if (auto* panel = ui->pausePanel.get()) visible = panel->activeInHierarchy();
    return {{"visible", visible},
            {"timeScale", engine::Time::timeScale},
            {"pauseFlag", GameConstants::pause},
            {"canSwipe", SwipeHandler::CanSwipe()}};
}
