#pragma once
// A player for the real game, in the same process: it reads the field each
// frame, plans a kick through the lowest walker's legs and feeds the swipe as
// pointer input, exactly as a finger would. It also taps the bag button to
// keep the hand filled, and answers the screens between games (game over,
// adverts, menu, lesson) so that it plays game after game.
//
// It plays as a person of some skill: `perfect` scores every kick it takes;
// `good` and `novice` miss the swipe's end by some pixels, release it some
// frames early or late and take a while to react, each drawn from seeded
// distributions (see SkillProfile).
//
//   bot::HeadlessGame game({.seed = 7, .bagBalls = 500});
//   bot::Bot player({.skill = bot::Skill::Good, .seed = 7});
//   while (game.Time() < 360 && GameConstants::GameScore < 25) {
//       player.Tick();
//       game.Frame();
//   }
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace bot {

/// Starts a run through the common boot (headless, a recording device on a
/// temporary data folder) with a saved bag and the game flags, and loads "Game".
struct HeadlessGameDef {
    std::uint64_t seed = 1;
    /// The scene loaded first ("Game", or e.g. "Start" for the way in).
    std::string firstScene = "Game";
    /// House adverts (interstitials, rewarded videos) as in a real run.
    bool houseAdverts = false;
    /// Saved in the bag record before the scene loads.
    int bagBalls = 500;
    /// The in-game transfer limit does not stop the bag taps.
    bool gocrazy = true;
    bool noVehicles = false;
    bool oneWay = false;
    /// Offscreen picture size (screenshots).
    int windowWidth = 450;
    int windowHeight = 800;
};

class HeadlessGame {
public:
    explicit HeadlessGame(const HeadlessGameDef& def);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    /// One frame of 1/60 s.
    void Frame();
    /// Game clock, seconds.
    double Time() const;
    /// The temporary data folder (removed on destruction).
    const std::string& DataDir() const { return dir_; }
    bool Started() const { return started_; }

    static constexpr float kFrameTime = 1.0f / 60.0f;

private:
    std::string dir_;
    bool started_ = false;
};

/// How well the bot plays.
enum class Skill { Perfect, Good, Novice };

/// "perfect", "good", "novice"; none for another name.
std::optional<Skill> SkillFromName(const std::string& name);
const char* SkillName(Skill skill);

/// The errors of a person of some skill, each drawn anew for every action
/// from the bot's own seeded generator (the game's generators are untouched).
struct SkillProfile {
    /// Standard deviation of the swipe end's offset from the planned point,
    /// canvas pixels, on each axis (normal).
    float aimErrorPx = 0;
    /// Standard deviation of the release frame's offset from the planned
    /// frame (normal, rounded; a release comes at least one frame after the press).
    float timingErrorFrames = 0;
    /// Frames between seeing a new situation (the last ball gone, a screen
    /// shown) and acting on it: lognormal with this median ...
    float reactionMedianFrames = 0;
    /// ... and this spread (sigma of its logarithm).
    float reactionSpread = 0;
    /// Taps the bag while the hand holds fewer balls than this (the game
    /// warns at 3 and fewer).
    int handTarget = 8;
};
SkillProfile ProfileOf(Skill skill);

struct BotStats {
    int kicks = 0;
    /// Kicks whose ball scored a point.
    int nutmegs = 0;
    int bagTaps = 0;
    /// Frames in which a plan was looked for and none was found.
    int framesWithoutPlan = 0;
    /// Of the scoring kicks, those under a vehicle.
    int vehicleNutmegs = 0;
    /// Game-over screens answered, and how.
    int gameOvers = 0;
    int bagContinues = 0;
    int videoContinues = 0;
    int playAgains = 0;
    int homes = 0;
    int advertsClosed = 0;
};

/// A planned kick: where the finger goes down and comes up (canvas units),
/// and what the plan expects.
struct PlannedKick {
    engine::Vec2 press, release;
    std::string target;
    /// Frames from release to the frame the ball reaches the target's depth line.
    int framesToLine = 0;
    /// Expected marker x - ball x at the depth line (inside the window).
    float expectedD = 0;
    /// Aimed under a vehicle rather than through a walker.
    bool vehicle = false;
};

class Bot {
public:
    struct Options {
        Skill skill = Skill::Perfect;
        /// Seeds the bot's own errors and choices.
        std::uint64_t seed = 1;
        /// Answer the screens between games (game over, adverts, menu,
        /// lesson, login); off, it only plays the "Game" scene.
        bool answerScreens = true;
        /// Tap the bag while the hand holds fewer balls than this (none: the skill's).
        std::optional<int> handTarget;
        /// Swipe heights to try, world units (the vertical part of the swipe vector).
        std::vector<float> swipeHeights{2.2f, 2.6f, 3.0f, 3.4f, 3.8f, 4.2f};
        /// Kept clear of outlines and vehicles, world units.
        float clearance = 0.03f;
        /// Kept clear of a vehicle's wheels (the window under it is made with
        /// little room to spare), world units.
        float wheelClearance = 0.005f;
        /// Kept inside the nutmeg window, world units per side.
        float windowMargin = 0.02f;
        /// After this many points through walkers, the next kick goes under a
        /// vehicle when one can be planned (0: never aim at vehicles).
        int vehicleEvery = 4;
        /// One line per kick on stdout: the plan and what came of it.
        bool trace = false;
    };

    Bot();
    explicit Bot(Options options);

    /// Call once before each engine frame: reads what is on screen and feeds
    /// this frame's pointer input (if any).
    void Tick();

    const SkillProfile& Profile() const { return profile_; }

    /// While on, no new kick starts (a swipe under way finishes; the bag is still tapped).
    void SetHoldFire(bool value) { holdFire_ = value; }
    bool HoldFire() const { return holdFire_; }

    const BotStats& Stats() const { return stats_; }
    /// The last kick planned (for reports).
    const std::optional<PlannedKick>& LastKick() const { return lastKick_; }

private:
    struct WalkerTrack {
        int shown = -1;         // outline index on show after the last frame
        long changedAt = -1;    // tick at which it last changed
        float period = 0;       // frames between changes, measured
        bool regular = false;   // the last two changes were one period apart
    };

    void Observe();
    bool BallInFlight() const;
    std::optional<PlannedKick> Plan();
    bool TapBag();
    void PlayGame();
    void Kick(const PlannedKick& plan);
    /// A tap on the named button when a player could tap it now (visible,
    /// interactable, nothing over it).
    bool TapButton(const std::string& name);
    bool AnswerAdvert();
    void AnswerScreen(const std::string& scene);
    void AnswerGameover();
    void React();
    int ReactionFrames();
    int TimingError();
    float AimError();
    bool Chance(double p);

    Options options_;
    SkillProfile profile_;
    std::mt19937_64 rng_;
    std::string scene_;
    // Frames left before the bot acts on what it sees.
    int reactionLeft_ = 0;
    // The game-over screen's chosen answer: the buttons still to tap, in order.
    std::vector<std::string> answer_;
    int answerStuck_ = 0;
    BotStats stats_;
    long tick_ = 0;
    std::vector<WalkerTrack> tracks_;
    // The swipe or tap in progress: one input per tick.
    std::vector<std::pair<int, engine::Vec2>> pending_;  // (0 press, 1 move, 2 release, 3/4 back key down/up)
    std::optional<PlannedKick> lastKick_;
    int scoreAtKick_ = 0;
    bool awaitingBall_ = false;
    bool ballSeen_ = false;
    bool traced_ = false;
    int waitTicks_ = 0;
    // The ball's radius at the kick, read off the balls in play; a little
    // larger until the first one is seen, to plan on the safe side.
    float ballRadius_ = 0.25f;
    int pointsSinceVehicle_ = 0;
    bool holdFire_ = false;
};

/// How one seeded first game went (a bag of 50 balls, the game's own limits).
struct FirstGame {
    int score = 0;
    int kicks = 0;
    int nutmegs = 0;
    double seconds = 0;
    bool over = false;  // it ended at its game over, not at maxSeconds
};

/// Plays a fresh run's first game at `skill` until its game over or
/// `maxSeconds` of game time, the bot leaving the screens alone.
FirstGame PlayFirstGame(Skill skill, std::uint64_t seed, double maxSeconds);

}  // namespace bot
