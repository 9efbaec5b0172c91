/*
 * Puts the sound controller and its looping music source on one object, and makes the menu tracks
 * and title backdrop from the art functions.
 */
#include "scenes/FrontEndArt.h"

#include "art/Sounds.h"
#include "art/Title.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "game/SoundManager.h"
#include "scenes/StatePublishers.h"

void BringSoundManager() {
    // BuildGameCore calls this as well, so a controller already present keeps its object and music
    // source.
    if (SoundManager::Instance) return;
    auto* obj = engine::GameObject::Create("SoundManager");
    auto* sm = obj->AddComponent<SoundManager>();
    sm->musicSource = obj->AddComponent<engine::AudioSource>();
    sm->musicSource->loop = true;
    PublishSoundState(*sm);
}

std::vector<AudioStorage> MenuMusics() {
    return {{art::sounds::MenuMusic(), 0.5f}, {art::sounds::MenuStroll(), 0.5f}};
}

namespace kit {
void TitleBackdrop(Node canvas, const std::string& name) {
    canvas.Element(name, Fill()).Backdrop(Sprite(art::title::Backdrop(1080, 1920, Scale()), name), true);
}
}  // namespace kit
