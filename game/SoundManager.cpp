/*
 * Keeps the sound and music switches and drives the menu music's volume from them. The switches
 * are static, so they can be read and set without an instance, while the track, its source and the
 * ducking belong to the one kept instance. The setters write the preference at once, and OnCreate
 * reads both back.
 */
#include "game/SoundManager.h"

#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/audio/AudioSource.h"
#include "game/GameConstants.h"

void SoundManager::SetSound(bool value) {
    _sound = value;
    engine::Prefs::SetInt(PrefKeys::sound, value ? 1 : 0);
}

void SoundManager::PlayButtonClick(engine::AudioSource* source, const AudioStorage& clip) {
    if (!_sound || !source || !clip.audio) return;
    clip.PlayOn(*source);
}

void SoundManager::SetMusic(bool value) {
    _music = value;
    // Muted through the volume so the track keeps its place and comes back
    // where it is when switched on again.
    if (auto* m = Instance.get(); m && m->audioStorage && m->musicSource) m->musicSource->volume = m->MusicVolume();
    engine::Prefs::SetInt(PrefKeys::music, value ? 1 : 0);
}

void SoundManager::PlayIntroMusic(const AudioStorage& track) {
    audioStorage = track;
    PlayIntroMusic();
}

void SoundManager::PlayIntroMusic() {
    if (!audioStorage || !musicSource || musicSource->isPlaying()) return;
    musicSource->clip = audioStorage->audio;
    musicSource->loop = true;
    musicSource->volume = ducked_ ? MusicVolume() : audioStorage->volume;
    musicSource->Play();
}

float SoundManager::MusicVolume() const {
    // The switch wins over the ducking, and the ducking scales the track's own level: a track at
    // 0.5 plays at 0.15 while ducked.
    if (!_music || !audioStorage) return 0.0f;
    return audioStorage->volume * (ducked_ ? kDuckedShare : 1.0f);
}

void SoundManager::SetMusicDucked(bool ducked) {
    ducked_ = ducked;
    if (audioStorage && musicSource) musicSource->volume = MusicVolume();
}

void SoundManager::StopIntroMusic() {
    if (musicSource) musicSource->Stop();
}

void SoundManager::OnCreate() {
    engine::KeepFirstInstance(Instance, this);
    // A preference never written reads as 1, so both switches start on.
    _sound = engine::Prefs::GetInt(PrefKeys::sound, 1) == 1;
    _music = engine::Prefs::GetInt(PrefKeys::music, 1) == 1;
}

