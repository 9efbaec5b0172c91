#pragma once
#include "engine/AudioClip.h"

namespace engine {
class AudioSource;
}

/// A sound clip and the volume it is played at: put the clip on an audio
/// source, set the source's volume to `volume`, start the source.
struct AudioStorage {
    engine::AudioClipPtr audio;
    float volume = 1;

    /// Puts the clip and volume on the source and starts it (its loop flag as set).
    void PlayOn(engine::AudioSource& source) const;
};
