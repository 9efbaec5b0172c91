#pragma once
#include <vector>

#include "engine/AudioClip.h"

/// Every sound of the game, synthesized on first use and then kept: each
/// function returns the same clip on every call. Clips are mono 44100 Hz,
/// peak at most 0.9 of full scale, and one-shots start and end in silence.
/// Looping clips (engines, footsteps, music) join seamlessly end to start.
namespace art::sounds {

// --- Game ---
engine::AudioClipPtr Bonus();          ///< bright chime for a streak bonus
engine::AudioClipPtr LowBalls();       ///< a pair of warning beeps
engine::AudioClipPtr SuccessNutmeg();  ///< pop and whoosh for a nutmeg
engine::AudioClipPtr Swipe();          ///< whoosh of a kick
engine::AudioClipPtr MultiNutmeg();    ///< fanfare arpeggio for quick successions
engine::AudioClipPtr Footsteps();      ///< loop: a few walking steps
engine::AudioClipPtr Hit1();           ///< ball hits a walker: thud
engine::AudioClipPtr Hit2();           ///< ball hits a walker: "oof"
engine::AudioClipPtr Hit3();           ///< ball hits a walker: slap
engine::AudioClipPtr TyreHit();        ///< ball bounces off a tyre
engine::AudioClipPtr EngineSmallCar(); ///< loop
engine::AudioClipPtr EngineVan();      ///< loop
engine::AudioClipPtr EngineScooter();  ///< loop
engine::AudioClipPtr Whistle();        ///< referee whistle at game over
engine::AudioClipPtr CoinCollect();    ///< balls added to the bag
engine::AudioClipPtr NutmegCheer();    ///< a nutmeg: chord, "ta-da" and a crowd's roar, well above the street
engine::AudioClipPtr MissAww();        ///< a ball that left the field without a nutmeg: two falling notes
engine::AudioClipPtr GameOverSting();  ///< soft falling chime as the game-over screen opens
engine::AudioClipPtr AdvertJingle();   ///< soft rising chime as an advert covers the screen

// --- Front end ---
engine::AudioClipPtr ButtonClick();
engine::AudioClipPtr MenuMusic();      ///< loop, about 16 s
engine::AudioClipPtr MenuStroll();     ///< loop, about 16.5 s: the calmer menu track
engine::AudioClipPtr GameMusic();      ///< loop, about 14 s
engine::AudioClipPtr TitleKick();      ///< splash: the ball is kicked in
engine::AudioClipPtr TitleTada();      ///< splash: the title lands
engine::AudioClipPtr TitleFanfare();   ///< splash: the crown's fanfare, about 3 s

/// Every sound with its name and whether it is meant to loop (for tests,
/// previews and preloading).
struct NamedSound {
    const char* name;
    engine::AudioClipPtr (*make)();
    bool loops;
};
const std::vector<NamedSound>& AllSounds();

}  // namespace art::sounds
