#pragma once
// The one place where the game's state is published for dumps (dump-state,
// tests): gameplay code holds no dump code. Each Publish...State beside a
// component adds an engine::ValuesPublisher to that component's object, so
// its values are there exactly while the object is active; the scene
// builder that makes the component calls it.

class AdsManager;
class GameManagerGM;
class GamePlayPanel;
class SoundManager;
class StartScreen;
class TutorialManager;
namespace Tolvar::Brisko {
class FootballSpawner;
class SwipeHandler;
}  // namespace Tolvar::Brisko

// --- The whole run ---

/// "GameConstants" (the game's statics) and "pause" (the pause screen, time
/// scale and the swipe switch), present in every scene.
void PublishRunState();
/// "ads": what the advertising controller has loaded and is showing.
void PublishAdsState(AdsManager& ads);

// --- The "Start" scene ---

/// "streak" (the saved streak record, whether a reward can be collected, and
/// the streak panel's copy and controls), "dailyGift" (the due time, whether
/// a gift is due, and the gift panel's texts, bags and flags) and
/// "milestones" (the milestone panel's texts, slider and claim controls).
void PublishStartState(StartScreen& menu);

// --- The "Game" scene ---

/// "game": the hand and bag, the walker and vehicle rosters and the nutmeg counters.
void PublishGameManagerState(GameManagerGM& manager);
/// "sound": the sound and music switches.
void PublishSoundState(SoundManager& sound);
/// "swipe": whether swiping is on and where the last press began.
void PublishSwipeState(Tolvar::Brisko::SwipeHandler& swipe);
/// "balls" (every ball in flight) and "kickTargets" (the walkers a ball
/// kicked now would test, with the leg-gap windows of their walk frames).
void PublishLauncherState(Tolvar::Brisko::FootballSpawner& spawner);
/// "hud": the score, the texts on show and the bag button.
void PublishHudState(GamePlayPanel& panel);

// --- The "Tutorial" scene ---

/// "tutorial": the instruction on show, the counters, the one-shot flags and
/// which of the lesson's objects are shown.
void PublishTutorialState(TutorialManager& tutorial);
