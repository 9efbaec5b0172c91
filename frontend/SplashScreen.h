#pragma once
#include <functional>
#include <future>
#include <vector>

#include "engine/Component.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "game/AudioStorage.h"

namespace engine {
class AudioSource;
class RectTransform;
}  // namespace engine

/// The controller of "Splash", the first scene: a short title sequence timed
/// by its two title sounds, while the next scene ("Start" for a signed-in
/// player, else "Login") loads behind it and waits for `activeScene`.
class SplashScreen : public engine::Component {
public:
    engine::RectTransform* CrownImage = nullptr;
    /// Placed off screen at start, flown in and scaled up to 1.
    engine::RectTransform* BallImage = nullptr;
    /// Set by the sequence's last step; the preloaded scene is held until then.
    /// Stays true for the rest of the process (a logout's splash lets the
    /// next scene in as soon as it has loaded).
    static inline bool activeScene = false;
    std::vector<AudioStorage> musics;
    /// Makes `musics` when the menu music is first played, if they are not
    /// set: the tracks are synthesized only when asked for (not at start-up,
    /// and never with the music off).
    std::function<std::vector<AudioStorage>()> musicSource;
    /// The tracks being made on a worker from the first frame (music on), so
    /// that the title's music does not wait for them.
    std::future<std::vector<AudioStorage>> pendingMusics;
    engine::AudioSource* soundSource = nullptr;
    /// Entries 0 and 1: the two title sounds; their lengths time the sequence
    /// (the second is expected to last at least 2.5 s).
    std::vector<AudioStorage> sounds;

    /// Loads the next scene in the background and lets it in once the
    /// sequence allows.
    engine::Routine LoadScene();

private:
    void OnCreate() override;
    void Start() override;
    engine::Routine Splash();
    void PlaySound(std::size_t index);
    void PlayMenuMusic();

    engine::Rng rng;
};
