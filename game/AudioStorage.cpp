/*
 * Gives a source its clip and volume before starting it.
 */
#include "game/AudioStorage.h"

#include "engine/audio/AudioSource.h"

void AudioStorage::PlayOn(engine::AudioSource& source) const {
    source.clip = audio;
    source.volume = volume;
    source.Play();
}
