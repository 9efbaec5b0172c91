#pragma once
#include "engine/AudioClip.h"
#include "engine/Component.h"

namespace engine {

/// Plays one clip at a time. Playback runs on the audio clock (unscaled time),
/// so it goes on while the game is paused; without an audio device the source
/// behaves the same, silently. Disabling or destroying the source stops it.
class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1.0f;  ///< 0..1; changes apply to a playing sound within the frame
    bool loop = false;
    bool playOnAwake = false;  ///< plays each time the source becomes enabled
    bool mute = false;         ///< keeps playing (and counting time), silently

    /// Starts the clip from the beginning (restarts it when already playing).
    void Play();
    void Stop();
    /// Holds the sound where it is; UnPause goes on from there, Play restarts.
    void Pause();
    void UnPause();
    /// True from Play until the clip's length has passed (forever when looping),
    /// or until Stop/Pause.
    bool isPlaying() const;
    /// Seconds into the clip (wrapped when looping).
    float time() const;

    ~AudioSource() override;

private:
    friend struct AudioAccess;
    void OnEnable() override;
    void OnDisable() override;

    enum class State { Stopped, Playing, Paused };
    State state_ = State::Stopped;
    double startedAt_ = 0;   // audio clock at the (virtual) start of the clip
    double pausedAt_ = 0;    // seconds into the clip when paused
    AudioClipPtr playing_;   // the clip being played (clip may be swapped meanwhile)
    bool looping_ = false;   // loop as it was at Play
    int channel_ = -1;       // mixer channel, -1 without one
};

}  // namespace engine
