#pragma once
#include <optional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/AudioStorage.h"

namespace engine {
class AudioSource;
}

/// The one sound controller of the run: the Sound (effects) and Music
/// switches, persisted as "sound" and "music", and the menu music. The first
/// one created survives scene changes; later copies destroy themselves.
class SoundManager : public engine::Component {
public:
    static inline engine::Ref<SoundManager> Instance;

    /// Plays the music, looped.
    engine::AudioSource* musicSource = nullptr;
    /// The current music track; none until one is first played.
    std::optional<AudioStorage> audioStorage;

    static bool Sound() { return _sound; }
    /// Stores and writes "sound"; sounds already playing go on.
    static void SetSound(bool value);
    static bool Music() { return _music; }
    /// Stores and writes "music"; mutes or unmutes the current track (never
    /// stops or starts it).
    static void SetMusic(bool value);

    /// A button's click: `clip` on `source`, only while sound is on.
    static void PlayButtonClick(engine::AudioSource* source, const AudioStorage& clip);

    /// Makes the track current and plays it unless music is already playing.
    void PlayIntroMusic(const AudioStorage& track);
    /// Plays the current track unless music is already playing.
    void PlayIntroMusic();
    void StopIntroMusic();
    /// Lowers the music to a quiet bed while something covers the screen
    /// (an advert) and brings it back to the track's volume; the Music
    /// switch still mutes it either way.
    void SetMusicDucked(bool ducked);
    bool MusicDucked() const { return ducked_; }
    /// Share of the track's volume while ducked (about -10 dB).
    static constexpr float kDuckedShare = 0.3f;

    void OnCreate() override;

private:
    /// The track's volume as the switch and the ducking leave it.
    float MusicVolume() const;

    bool ducked_ = false;
    static inline bool _sound = true;
    static inline bool _music = true;
};
