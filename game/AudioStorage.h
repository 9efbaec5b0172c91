#pragma once
#include "engine/AudioClip.h"

/// A sound clip and the volume it is played at: put the clip on an audio
/// source, set the source's volume to `volume`, start the source.
struct AudioStorage {
    engine::AudioClipPtr audio;
    float volume = 1;
};
