/*
 * Runs a game from scene start to game over: it moves balls between bag and hand, scores nutmegs
 * and rotates walkers and vehicles. OnEnable loads the record and, for a continued game, starts
 * the transfer into the hand; StartUp waits for that, brings on the first roster and takes the bag
 * over into StockBalls. From then on HandleBallOnNutmeg changes the hand, pays bonuses into the
 * bag and starts the game-over delay when the hand is empty. OnDisable writes the bag back to the
 * record.
 */
#include "game/GameManagerGM.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/audio/AudioSource.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/GameHud.h"
#include "game/RosterLinks.h"
#include "game/SoundManager.h"

namespace {

// Links to the walkers, the vehicles and the HUD. Each target is tested for
// a live instance and the call is skipped otherwise.

engine::Component* Walker(PlayerManager* p) {
    engine::Component* w = p ? RosterLinks::walker(p) : nullptr;
    return w && w->IsAlive() ? w : nullptr;
}
engine::GameObject* WalkerObject(PlayerManager* p) {
    engine::Component* w = Walker(p);
    return w ? w->gameObject() : nullptr;
}
// The -1 for a missing walker would pass the "<= 3" test for slow walkers, so callers check
// WalkerObject first.
int WalkerIndex(PlayerManager* p) { return Walker(p) ? RosterLinks::walkerIndex(p) : -1; }
engine::GameObject* VehicleObject(CarManager* c) {
    engine::Component* v = c ? RosterLinks::vehicle(c) : nullptr;
    return v && v->IsAlive() ? v->gameObject() : nullptr;
}

GameHud* Hud() { return GameHud::Current(); }
// True as soon as an owner is live, even if it holds no HUD yet; the Hud helpers below still skip
// their call in that case.
bool HudExists() { return GameHudOwner::Live.get() != nullptr; }
void HudFlashHandBallImage(int hand) { if (auto* h = Hud()) h->FlashHandBallImage(hand); }
void HudSetBallsText(int bag, int hand) { if (auto* h = Hud()) h->SetBallsText(bag, hand); }
void HudSetBonusText(const std::string& text) { if (auto* h = Hud()) h->SetBonusText(text); }
void HudSetStockBonusText(int balls) { if (auto* h = Hud()) h->SetStockBonusText(balls); }
void HudAnimateBallFromStockBag(float seconds) { if (auto* h = Hud()) h->AnimateBallFromStockBag(seconds); }

void Show(engine::GameObject* o, bool visible) {
    if (o) o->SetActive(visible);
}

/// Bag counts stop at the int limits instead of wrapping.
int SaturatingAdd(int a, long long b) {
    // Summed in 64 bits because int overflow is undefined; INT_MAX plus 1 is clamped back to
    // INT_MAX.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

/// Balls for a streak of n (a multiple of 5): n/5 below 15, else 2^(n/5),
/// capped at INT_MAX (from a streak of 155 on it no longer fits).
long long StreakBonus(int n) {
    // Streaks of 5 and 10 pay 1 and 2 balls, 15 pays 2^3 = 8, 20 pays 16, and 150 pays 2^30. At
    // 155 the shift would give 2^31, one more than INT_MAX.
    const int a = n / 5;
    if (n < 15) return a;
    if (a >= 31) return INT_MAX;
    return 1LL << a;
}

/// Quick nutmegs within this gap count as a succession. The clock sums float
/// frame times, so "exactly 0.5 s" can land a hair above 0.5.
constexpr double kQuickGap = 0.5;
// With the slack a gap of 0.50005 s still counts as quick, while 0.51 s does not.
constexpr double kClockSlack = 1e-4;

}  // namespace

engine::Rng& GameManagerGM::_r() {
    // It outlives a run: drawn afresh at its first use after each seeding,
    // so every seeded run of a process repeats exactly, not only the first.
    static engine::Rng rng(0);
    // Starts at the largest 64-bit value so that the first call finds a different generation and
    // seeds the generator.
    static std::uint64_t generation = ~std::uint64_t(0);
    if (generation != engine::RandomSource::Generation()) {
        generation = engine::RandomSource::Generation();
        rng.Reseed(engine::RandomSource::NextSeed());
    }
    return rng;
}

std::string GameManagerGM::GameDataPath() { return FileManager::RecordPath("GameData"); }

void GameManagerGM::LoadGameData() {
    auto loaded = FileManager::Load<GameData>(GameDataPath());
    // Without a loaded record the game starts from the defaults, with an empty bag.
    gameData = loaded ? *loaded : GameData{};
}

void GameManagerGM::SaveGameData() { FileManager::Save(gameData, GameDataPath()); }

// --- Lifecycle ---

void GameManagerGM::OnCreate() {
    if (Instance && Instance.get() != this) {
        // OnEnable, Start and OnDisable return early on this flag, so a second manager never loads
        // the record or saves its own empty one over it.
        duplicate_ = true;
        engine::GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void GameManagerGM::OnEnable() {
    if (duplicate_) return;
    LoadGameData();
    if (GameConstants::playOn) {
        // tempScore tells StartUp to keep the hand filled by the transfer instead of starting with
        // one ball.
        GameConstants::tempScore = true;
        animateRoutine = StartRoutine(AnimateStockBalls());
    } else {
        // A new game. Flags left from a continued game that was abandoned
        // (pause screen, offline game over) would leave it with an empty
        // hand or 30 transfers; they belong to that game only.
        GameConstants::tempScore = false;
        GameConstants::TempGameScore = 0;
        GameConstants::playOnAd = false;
        GameConstants::totalBallTransfer = 20;
    }
    // Only a continued game gets here with the flag set, since a new game has just cleared it; an
    // allowance of 20 becomes 30.
    if (GameConstants::playOnAd) GameConstants::totalBallTransfer += 10;
    Update();  // the ball shows the (still empty) hand from the first drawn frame
}

void GameManagerGM::Start() {
    if (duplicate_) return;
    StartRoutine(StartUp());
}

void GameManagerGM::Update() {
    if (auto* ball = balObject.get()) {
        const bool visible = HandBalls != 0;
        if (ball->activeSelf() != visible) ball->SetActive(visible);
    }
}

void GameManagerGM::OnDisable() {
    if (duplicate_) return;
    // Until start-up has taken the bag over, StockBalls is still 0 and the
    // record holds the bag (less the balls a continue has moved into the
    // hand); writing StockBalls then would empty the saved bag.
    if (bagTaken_) gameData.TotalBallInStock = StockBalls;
    SaveGameData();
}

engine::Routine GameManagerGM::StartUp() {
    while (animateRoutine) co_await engine::NextFrame{};
    // Both orders must be drawn before the first walkers are activated. The cursors start at 0 and
    // are advanced before use, so entry 1 comes on first and entry 0 only after the wrap.
    slowCharacters = GetUniqueRandomNumber(0, 4);
    fastCharacters = GetUniqueRandomNumber(4, 8);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    ActivateNewFastPlayer(-1);
    ActivateNewVehicle();
    ActivateNewSlowPlayer(-1);
    StockBalls = gameData.TotalBallInStock;
    bagTaken_ = true;
    // A new game starts with one ball. A continued hand is capped at 20, the same ceiling that
    // OnStockBallBagClicked keeps.
    if (!GameConstants::tempScore) HandBalls = 1;
    else HandBalls = std::min(HandBalls, 20);
    HudFlashAndBalls();
}

engine::Routine GameManagerGM::AnimateStockBalls() {
    // The HUD is created after the manager and registers itself only after
    // this enable step; look for it once the scene is complete. (This also
    // keeps the routine from ending before its handle is stored.)
    co_await engine::NextFrame{};
    if (!HudExists()) {
        animateRoutine.Reset();
        co_return;
    }
    // Continuing through playOnAd adds 5 balls without touching the bag; otherwise 10 are moved
    // out of it.
    const int balls = GameConstants::playOnAd ? 5 : 10;
    if (GameConstants::playOnAd) {
        HandBalls += balls;
        HudSetBallsText(gameData.TotalBallInStock, HandBalls);
        animateRoutine.Reset();
        co_return;
    }
    if (gameData.TotalBallInStock >= balls) {
        for (int i = 0; i < balls; ++i) {
            // Each ball leaves the record as it enters the hand, so leaving the scene halfway
            // saves a bag that is short only by the balls already moved.
            gameData.TotalBallInStock -= 1;
            HandBalls += 1;
            HudAnimateBallFromStockBag(0.2f);
            // Slightly longer than the 0.2 s flight, so the counters change after the ball has
            // landed. Ten balls take about 2.1 s.
            co_await engine::Seconds(0.21f);
            HudSetBallsText(gameData.TotalBallInStock, HandBalls);
        }
    } else {
        // With fewer than 10 balls in the bag, the hand still gets all 10 and the bag keeps what
        // it has.
        HandBalls += balls;
        HudSetBallsText(gameData.TotalBallInStock, HandBalls);
    }
    animateRoutine.Reset();
}

// --- Ball economy ---

bool GameManagerGM::IsStockBallTransferLimitReached() { return GameConstants::totalBallTransfer <= 0; }

bool GameManagerGM::OnStockBallBagClicked() {
    // The hand must hold 1 to 19 balls, so a click can neither revive an empty hand nor push it
    // past 20. The transfer allowance is counted down below but not tested here;
    // IsStockBallTransferLimitReached is the test.
    if (StockBalls < 1 || HandBalls < 1 || HandBalls > 19) return false;
    GameConstants::totalBallTransfer -= 1;
    StockBalls -= 1;
    HandBalls += 1;
    HudFlashAndBalls();
    return true;
}

void GameManagerGM::AddStockBall(int totalball) {
    StockBalls = SaturatingAdd(StockBalls, totalball);
    gameData.TotalBallInStock = StockBalls;
    if (HudExists()) HudSetBallsText(StockBalls, HandBalls);
}

void GameManagerGM::AddToBag(int balls) {
    // Record and running count are raised separately because they can differ. With a record of 30
    // and two balls since clicked into the hand, StockBalls is 28; a bonus of 1 gives 31 and 29,
    // and OnDisable later writes the 29.
    gameData.TotalBallInStock = SaturatingAdd(gameData.TotalBallInStock, balls);
    StockBalls = SaturatingAdd(StockBalls, balls);
}

void GameManagerGM::HudFlashAndBalls() {
    HudFlashHandBallImage(HandBalls);
    HudSetBallsText(StockBalls, HandBalls);
}

engine::Routine GameManagerGM::DelayGameover() {
    co_await engine::Seconds(1.5f);
    engine::SceneManager::LoadScene("Gameover");
}

// --- Nutmegs ---

void GameManagerGM::HandleBallOnNutmeg(bool success, bool endpoint, bool fromCar) {
    if (success) {
        // A success at an endpoint counts towards the quick succession below but does not lengthen
        // the streak.
        if (!endpoint) continuesNutmegCounter += 1;
        const double t = engine::Time::time;
        if (t - currentTime <= kQuickGap + kClockSlack) {
            totalNutmeg += 1;
            PlayBonusSound();
            // One check serves a whole succession, since it reads totalNutmeg only when its wait
            // ends. Nutmegs at 10.0, 10.4 and 10.8 s start it at 10.4; at 10.91 it finds 3 and
            // pays once for three.
            if (!nutmegRoutine) nutmegRoutine = StartRoutine(NutmegCheck());
        } else {
            totalNutmeg = 1;
            PlaySuccessNutmeg();
        }
        currentTime = t;
    } else {
        // A miss reported by a car at an endpoint costs a ball but leaves the streak standing.
        if (!(fromCar && endpoint)) {
            continuesNutmegCounter = 0;
            lastContinueNutmegCounter = 0;
        }
        if (HandBalls > 0) HandBalls -= 1;
        HudFlashAndBalls();
    }

    const int n = continuesNutmegCounter;
    // The counter can stay at 5 over several reports, such as an endpoint success, so the last
    // paid length is remembered to keep the same streak from paying twice.
    if (n >= 1 && n % 5 == 0 && n != lastContinueNutmegCounter) {
        lastContinueNutmegCounter = n;
        const int bonus = static_cast<int>(StreakBonus(n));
        AddToBag(bonus);
        HudSetBonusText(std::to_string(n) + " in a row");
        HudSetStockBonusText(bonus);
        HudFlashAndBalls();
        PlayMultiNutmegSound();
    }

    // An empty hand ends the game whatever the bag holds; the bonuses above go to the bag and
    // cannot refill the hand.
    if (HandBalls == 0) {
        GameConstants::playOnAd = false;
        StartRoutine(DelayGameover());
    }
}

engine::Routine GameManagerGM::NutmegCheck() {
    // Just longer than the 0.5 s quick gap, so a follow-up to the nutmeg that started the check is
    // counted before the bonus is chosen.
    co_await engine::Seconds(0.51f);
    if (HudExists()) {
        int bonus = 0;
        const char* text = nullptr;
        switch (totalNutmeg) {
            case 2: bonus = 1; text = "Two good"; break;
            case 3: bonus = 2; text = "Top Treble"; break;
            case 4: bonus = 3; text = "Wizadry"; break;
            default: break;
        }
        if (bonus > 0) {
            AddToBag(bonus);
            HudSetStockBonusText(bonus);
            HudSetBonusText(text);
        }
        HudFlashAndBalls();
    }
    // Emptying the handle lets the next quick succession start its own check.
    nutmegRoutine.Reset();
}

// --- Roster ---

Direction GameManagerGM::GetDirection() {
    if (GameConstants::OneWay() || GameConstants::GameScore < 15) return Direction::Left;
    return Direction::Any;
}

namespace {
/// Advances a cursor with wrap-around; false when the list is empty.
bool Advance(int& cursor, const std::vector<int>& list) {
    if (list.empty()) return false;
    // Stepping comes before the range test, so the cursor is a valid index whenever this returns
    // true.
    cursor += 1;
    if (cursor >= static_cast<int>(list.size()) || cursor < 0) cursor = 0;
    return true;
}
}  // namespace

void GameManagerGM::ActivateNewSlowPlayer(int d) {
    const int s = GameConstants::GameScore;
    if (d >= 0 && d < static_cast<int>(playerManagers.size())) Show(WalkerObject(playerManagers[d]), false);
    // Up to 14 points one slow walker replaces another at once. From 15 the visible slow walkers
    // are counted after the hiding above and topped up to two: with one left, SlowCharEnum(1)
    // runs; with two, it loops zero times.
    if (s >= 0 && s <= 14) {
        if (!Advance(slowCharCounter, slowCharacters)) return;
        const int w = slowCharacters[slowCharCounter];
        if (w >= 0 && w < static_cast<int>(playerManagers.size())) Show(WalkerObject(playerManagers[w]), true);
    } else if (s >= 15) {
        int count = 0;
        for (PlayerManager* p : playerManagers) {
            auto* o = WalkerObject(p);
            if (o && o->activeSelf() && WalkerIndex(p) <= 3) ++count;
        }
        if (count <= 2) StartRoutine(SlowCharEnum(2 - count));
    }
}

void GameManagerGM::ActivateNewFastPlayer(int d) {
    const int s = GameConstants::GameScore;
    if (d >= 0 && d < static_cast<int>(playerManagers.size())) Show(WalkerObject(playerManagers[d]), false);
    // Below 7 points a fast walker can only be hidden. From 7 to 24 they swap one for one, and
    // from 25 the field is topped up to two.
    if (s < 7) return;
    if (s <= 24) {
        if (!Advance(fastCharCounter, fastCharacters)) return;
        const int w = fastCharacters[fastCharCounter];
        if (w >= 0 && w < static_cast<int>(playerManagers.size())) Show(WalkerObject(playerManagers[w]), true);
    } else {
        int count = 0;
        for (PlayerManager* p : playerManagers) {
            auto* o = WalkerObject(p);
            if (o && o->activeSelf() && WalkerIndex(p) >= 4) ++count;
        }
        if (count <= 2) StartRoutine(FastCharEnum(2 - count));
    }
}

engine::Routine GameManagerGM::SlowCharEnum(int totalPlayer) {
    for (int i = 0; i < totalPlayer; ++i) {
        if (!Advance(slowCharCounter, slowCharacters)) co_return;
        // Each walker waits 3 s before appearing and 1 s after, so two of them show up at about 3
        // s and 7 s.
        co_await engine::Seconds(3.0f);
        const int w = slowCharacters[slowCharCounter];
        if (w >= 0 && w < static_cast<int>(playerManagers.size())) Show(WalkerObject(playerManagers[w]), true);
        co_await engine::Seconds(1.0f);
    }
}

engine::Routine GameManagerGM::FastCharEnum(int totalPlayer) {
    for (int i = 0; i < totalPlayer; ++i) {
        if (!Advance(fastCharCounter, fastCharacters)) co_return;
        // Fast walkers follow more closely: two of them appear at about 1 s and 3 s.
        co_await engine::Seconds(1.0f);
        const int w = fastCharacters[fastCharCounter];
        if (w >= 0 && w < static_cast<int>(playerManagers.size())) Show(WalkerObject(playerManagers[w]), true);
        co_await engine::Seconds(1.0f);
    }
}

void GameManagerGM::ActivateNewVehicle() {
    if (GameConstants::NoVehicles()) return;
    if (carManagers.empty()) return;
    // The counter starts at -1, so the first vehicle is entry 0; after the last one it wraps to
    // the front.
    carCounter += 1;
    if (carCounter >= static_cast<int>(carManagers.size()) || carCounter < 0) carCounter = 0;
    Show(VehicleObject(carManagers[carCounter]), true);
}

std::vector<std::string> GameManagerGM::ActiveWalkerNames() const {
    std::vector<std::string> out;
    for (PlayerManager* p : playerManagers)
        if (auto* o = WalkerObject(p); o && o->activeSelf()) out.push_back(o->name);
    return out;
}

std::vector<std::string> GameManagerGM::ActiveVehicleNames() const {
    std::vector<std::string> out;
    for (CarManager* c : carManagers)
        if (auto* o = VehicleObject(c); o && o->activeSelf()) out.push_back(o->name);
    return out;
}

// --- Sounds ---

void GameManagerGM::PlayOn(const AudioStorage& storage) {
    if (!SoundManager::Sound() || !singleShotSoundSource) return;
    storage.PlayOn(*singleShotSoundSource);
}

void GameManagerGM::PlayBonusSound() { PlayOn(Bonus); }
void GameManagerGM::PlaySuccessNutmeg() { PlayOn(SuccessNutmeg); }
void GameManagerGM::PlayMultiNutmegSound() { PlayOn(MultiNutmeg); }
void GameManagerGM::PlaySwipeSound() { PlayOn(Swipe); }

void GameManagerGM::PlayLowBallSoundLoop() {
    // The clip is started, then started again a second later with looping off. The sound setting
    // is tested in both callbacks because it may change during the interval.
    engine::Tweens::Sequence(this)
        .AppendCallback([this] {
            if (!SoundManager::Sound() || !LoopSoundSource) return;
            LoopSoundSource->loop = false;
            LowBalls.PlayOn(*LoopSoundSource);
        })
        .AppendInterval(1.0f)
        .AppendCallback([this] {
            if (SoundManager::Sound() && LoopSoundSource) LoopSoundSource->Play();
        });
}

void GameManagerGM::StopLoopSoundSource() {
    if (LoopSoundSource && LoopSoundSource->isPlaying()) LoopSoundSource->Stop();
}
