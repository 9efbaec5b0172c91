#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "game/AudioStorage.h"
#include "game/Direction.h"
#include "game/GameData.h"

class PlayerManager;
class CarManager;
namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

/// Controller of the "Game" scene: the hand and the bag, nutmeg scoring and
/// streaks, which walkers and vehicles are on the field, and the game's
/// sounds. One per scene; reach it through Instance.
class GameManagerGM : public engine::Component {
public:
    static inline engine::Ref<GameManagerGM> Instance;

    /// Visible exactly while the hand is not empty.
    engine::Ref<engine::GameObject> balObject;
    /// Balls in the bag during this game (the record catches up on leaving).
    int StockBalls = 0;
    /// Balls in the hand.
    int HandBalls = 0;
    /// The bag record, loaded when the scene is enabled.
    GameData gameData;
    /// The eight walkers (entry i has index i; 0..3 slow, 4..7 fast).
    std::vector<PlayerManager*> playerManagers;
    /// The vehicles, in the order they take turns.
    std::vector<CarManager*> carManagers;
    engine::AudioSource* singleShotSoundSource = nullptr;
    engine::AudioSource* LoopSoundSource = nullptr;
    AudioStorage Bonus, LowBalls, SuccessNutmeg, Swipe, MultiNutmeg;
    /// Walker orders drawn at start-up: a permutation of 0..3 and of 4..7.
    std::vector<int> slowCharacters, fastCharacters;
    int slowCharCounter = 0;
    int fastCharCounter = 0;
    /// The bag-to-hand transfer of a continued game; empty when not running.
    engine::RoutineHandle animateRoutine;
    int carCounter = -1;

    // Nutmeg timing and streak state.
    /// Game clock (scaled seconds) at the last nutmeg. Kept in double like
    /// the clock itself so long games keep millisecond precision.
    double currentTime = 0;
    /// Nutmegs in the current quick succession.
    int totalNutmeg = 0;
    /// The pending quick-succession check; empty when none.
    engine::RoutineHandle nutmegRoutine;
    /// Nutmegs in a row since the last miss that broke the streak.
    int continuesNutmegCounter = 0;
    /// Streak length for which the last streak bonus was paid.
    int lastContinueNutmegCounter = 0;

    /// Shared by the roster; made on first use from the run's seed source
    /// (so seeded runs repeat) and never reseeded.
    static engine::Rng& _r();

    // --- Ball economy ---
    bool IsBallAvailableToThrow() const { return HandBalls > 0; }
    static bool IsStockBallTransferLimitReached();
    /// One ball from the bag into the hand; false (nothing changes) when the
    /// bag is empty or the hand is not 1..19.
    bool OnStockBallBagClicked();
    /// Adds to the bag and sets the record to the new count.
    void AddStockBall(int totalball);
    /// Waits 1.5 s of game time, then loads "Gameover".
    engine::Routine DelayGameover();

    /// The one report of every outcome on the field.
    void HandleBallOnNutmeg(bool success, bool endpoint, bool fromCar);

    // --- Roster ---
    /// Hide the walker at that position (-1: none) and bring on the next.
    void ActivateNewSlowPlayer(int disablePlayerIndex);
    void ActivateNewFastPlayer(int disablePlayerIndex);
    /// Bring on `totalPlayer` walkers one after another.
    engine::Routine SlowCharEnum(int totalPlayer);
    engine::Routine FastCharEnum(int totalPlayer);
    /// Bring on the next vehicle in list order (none with NoVehicles).
    void ActivateNewVehicle();
    /// Left below 15 points or with OneWay; otherwise Any. Never Right.
    static Direction GetDirection();
    /// A random order of min .. max-1 (empty when max <= min).
    template <class T = int>
    static std::vector<T> GetUniqueRandomNumber(int min, int max);

    // --- Record ---
    void LoadGameData();
    void SaveGameData();
    /// The "GameData" record path in the data folder.
    static std::string GameDataPath();

    // --- Sounds (only while SoundManager::Sound() is on) ---
    void PlayBonusSound();
    void PlaySuccessNutmeg();
    void PlayMultiNutmegSound();
    void PlaySwipeSound();
    void PlayLowBallSoundLoop();
    void StopLoopSoundSource();

    /// Names of the walkers and vehicles on the field (state dumps, tests).
    std::vector<std::string> ActiveWalkerNames() const;
    std::vector<std::string> ActiveVehicleNames() const;

    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void PlayOn(const AudioStorage& storage);
    void AddToBag(int balls);
    engine::Routine AnimateStockBalls();
    engine::Routine StartUp();
    engine::Routine NutmegCheck();
    void HudFlashAndBalls();
    bool duplicate_ = false;
    /// Start-up has loaded StockBalls from the record.
    bool bagTaken_ = false;
};

template <class T>
std::vector<T> GameManagerGM::GetUniqueRandomNumber(int min, int max) {
    std::vector<T> out;
    if (max <= min) return out;
    out.reserve(static_cast<std::size_t>(max - min));
    for (int i = min; i < max; ++i) {
        T value;
        bool seen;
        do {
            value = static_cast<T>(_r().Range(min, max));
            seen = false;
            for (const T& v : out)
                if (v == value) { seen = true; break; }
        } while (seen);
        out.push_back(value);
    }
    return out;
}
