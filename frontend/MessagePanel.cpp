/*
 * Fills in the popup's text, bag picture and count; neither SetMessage overload activates the
 * popup itself.
 */
#include "frontend/MessagePanel.h"

#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "game/SoundManager.h"

void MessagePanel::SetMessage(const std::string& message) {
    // The popup is reused, so a bag left up by an earlier message would otherwise stay beside this
    // text.
    if (auto* bag = ballBag.get()) bag->SetActive(false);
    if (auto* t = messageText.get()) t->text = message;
}

void MessagePanel::SetMessage(const std::string& message, bool isBallBag, int totalBall) {
    if (auto* t = messageText.get()) t->text = message;
    if (auto* bag = ballBag.get()) bag->SetActive(isBallBag);
    if (auto* t = ballText.get()) t->text = "+" + std::to_string(totalBall);
}

void MessagePanel::PlayButtonSound() {
    SoundManager::PlayButtonClick(buttonSoundSource.get(), buttonAudioClip);
}
