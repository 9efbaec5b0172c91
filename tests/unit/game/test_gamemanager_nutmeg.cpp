// Nutmeg reports: lost hand balls, quick successions, streaks and their
// bonuses, and the bag's limit.
#include <climits>

#include "GameCoreFixture.h"
#include "art/Sounds.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"

using namespace gamecore_test;

namespace {

class NutmegTest : public GameCoreTest {
protected:
    // The bag goes in through the saved record before the core loads, while the hand is set after
    // start-up and so replaces whatever start-up put there. Keep this order, or a test would begin
    // with other counts than it asked for.
    GameManagerGM* Play(int bag = 0, int hand = 5) {
        SaveBag(bag);
        auto* m = LoadCore();
        StartUp();
        m->HandBalls = hand;
        return m;
    }
    // Counts plays by clip name over the whole history, so a sound that has already ended still
    // counts.
    int SoundsPlayed(const engine::AudioClipPtr& clip) const {
        int n = 0;
        for (const auto& r : engine::Audio::History())
            if (r.clipName == clip->name) ++n;
        return n;
    }
};

// Every kind of report: its effect on the hand and on a running streak of 3.
struct ReportCase {
    const char* name;
    bool success, endpoint, fromCar;
    // Added to a hand of 5, so -1 leaves 4. A success costs no ball; each kind of failure costs
    // one.
    int handChange;
    int streakAfter;
};

class ReportTest : public NutmegTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportTest, HandAndStreak) {
    const auto& c = GetParam();
    auto* m = Play(0, 5);
    // From 3, one success reaches 4, still short of the first paying length of 5, so no streak
    // bonus mixes into the result.
    m->continuesNutmegCounter = 3;
    m->lastContinueNutmegCounter = 0;
    m->HandleBallOnNutmeg(c.success, c.endpoint, c.fromCar);
    EXPECT_EQ(m->HandBalls, 5 + c.handChange);
    // Of the failures, only the one with both endpoint and fromCar set keeps the streak at 3;
    // either flag alone, or neither, drops it to 0.
    EXPECT_EQ(m->continuesNutmegCounter, c.streakAfter);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportTest,
    ::testing::Values(ReportCase{"WalkerNutmeg", true, false, false, 0, 4},
                      ReportCase{"VehicleNutmeg", true, false, true, 0, 4},
                      ReportCase{"BallLeftTheField", false, false, false, -1, 0},
                      ReportCase{"WalkerHit", false, false, false, -1, 0},
                      ReportCase{"WalkerEscape", false, true, false, -1, 0},
                      ReportCase{"VehicleEscapeKeepsStreak", false, true, true, -1, 3},
                      ReportCase{"TyreHit", false, false, true, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NutmegTest, QuickSuccessionBoundary) {
    // gap -> counted in the succession
    const std::pair<double, int> cases[] = {{0.5, 2}, {0.51, 1}, {0.2, 2}, {2.0, 1}};
    for (auto [gap, expected] : cases) {
        auto* m = Play();
        // Puts the first report more than the half-second window after start-up, so only the gap
        // under test decides the count.
        Advance(1.0);
        m->HandleBallOnNutmeg(true, false, false);
        Advance(gap);
        m->HandleBallOnNutmeg(true, false, false);
        // The window includes its end: a gap of 0.5 s gives 2, while 0.51 s starts a new
        // succession at 1.
        EXPECT_EQ(m->totalNutmeg, expected) << "gap " << gap;
        // The routine runs only once a second nutmeg has joined the succession; a lone nutmeg
        // starts none.
        EXPECT_EQ(bool(m->nutmegRoutine), expected == 2) << "gap " << gap;
        // Each gap needs a new manager with fresh counters. The reset is followed by registering
        // the Gameover scene again, and m must not be used after it.
        engine::Engine::Reset(true);
        engine::SceneManager::Register("Gameover", [] {});
    }
}

TEST_F(NutmegTest, SingleAndQuickNutmegSounds) {
    auto* m = Play();
    Advance(1.0);
    m->HandleBallOnNutmeg(true, false, false);
    EXPECT_EQ(SoundsPlayed(art::sounds::SuccessNutmeg()), 1);
    // 0.3 s is inside the window, so this second nutmeg counts as quick and brings the bonus
    // sound.
    Advance(0.3);
    m->HandleBallOnNutmeg(true, false, false);
    EXPECT_EQ(SoundsPlayed(art::sounds::Bonus()), 1);
}

TEST_F(NutmegTest, QuickSuccessionCheckEndsWithoutHud) {
    auto* m = Play(4);
    Advance(1.0);
    m->HandleBallOnNutmeg(true, false, false);
    Advance(0.2);
    m->HandleBallOnNutmeg(true, false, false);
    ASSERT_TRUE(m->nutmegRoutine);
    // The check has to finish within 0.55 s of the second nutmeg. The bag of 4 loaded from the
    // record then shows that nothing was paid.
    Advance(0.55);
    EXPECT_FALSE(m->nutmegRoutine);
    EXPECT_EQ(m->StockBalls, 4) << "no HUD, no quick-succession bonus";
}

TEST_F(NutmegTest, StreakBonuses) {
    // streak length -> balls paid into the bag at that length
    const std::pair<int, int> table[] = {{5, 1}, {10, 2}, {15, 8}, {20, 16}, {25, 32}, {40, 256}};
    auto* m = Play(100, 5);
    int bag = 100, paidAt = 0;
    for (int n = 1; n <= 40; ++n) {
        Advance(1.0);  // no quick successions
        m->HandleBallOnNutmeg(true, false, false);
        int bonus = 0;
        for (auto [len, b] : table)
            if (len == n) bonus = b;
        // Lengths missing from the table follow the power rule: 30 pays 1 << 6 = 64 and 35 pays 1
        // << 7 = 128.
        if (n % 5 == 0 && bonus == 0) bonus = 1 << (n / 5);  // 30, 35
        if (n % 5 == 0) {
            bag += bonus;
            paidAt = n;
        }
        // The bag is a running total, so one wrong payment would spoil every later comparison; the
        // assertion stops at the first. After 40 nutmegs it stands at 100 + 507 = 607.
        ASSERT_EQ(m->StockBalls, bag) << "streak " << n;
        ASSERT_EQ(m->gameData.TotalBallInStock, bag) << "streak " << n;
        // Holds the last length that was paid, so it stays at 5 while the streak runs from 5 to 9.
        ASSERT_EQ(m->lastContinueNutmegCounter, paidAt) << "streak " << n;
    }
    // One sound for each paid length: 40 / 5 = 8.
    EXPECT_EQ(SoundsPlayed(art::sounds::MultiNutmeg()), 8);
}

TEST_F(NutmegTest, StreakPaysOnceAtEachLength) {
    auto* m = Play(0, 5);
    for (int i = 0; i < 5; ++i) {
        Advance(1.0);
        m->HandleBallOnNutmeg(true, false, false);
    }
    ASSERT_EQ(m->StockBalls, 1);
    m->HandleBallOnNutmeg(false, true, true);  // vehicle escape: streak stays 5
    EXPECT_EQ(m->continuesNutmegCounter, 5);
    // The streak is still at a paying length after this report, yet the bag stays at 1 because
    // length 5 has already been paid.
    EXPECT_EQ(m->StockBalls, 1);
    EXPECT_EQ(m->HandBalls, 4);
    // a vehicle's nutmeg reported as an endpoint does not lengthen the streak
    m->HandleBallOnNutmeg(true, true, true);
    EXPECT_EQ(m->continuesNutmegCounter, 5);
    EXPECT_EQ(m->StockBalls, 1);
}

TEST_F(NutmegTest, BrokenStreakStartsAgain) {
    auto* m = Play(0, 5);
    for (int i = 0; i < 5; ++i) {
        Advance(1.0);
        m->HandleBallOnNutmeg(true, false, false);
    }
    m->HandleBallOnNutmeg(false, true, false);  // walker escape
    EXPECT_EQ(m->continuesNutmegCounter, 0);
    // The paid length is cleared together with the streak, which lets the next streak of 5 be paid
    // as a new one.
    EXPECT_EQ(m->lastContinueNutmegCounter, 0);
    for (int i = 0; i < 5; ++i) {
        Advance(1.0);
        m->HandleBallOnNutmeg(true, false, false);
    }
    EXPECT_EQ(m->StockBalls, 2) << "the second streak of 5 pays again";
}

// Streak bonuses from 2^30 on no longer fit the bag: it stops at INT_MAX.
struct SaturationCase {
    const char* name;
    // One below a multiple of five in each case, so the single report in the test reaches a paying
    // length.
    int streakBefore;
    int bagBefore;
    int bagAfter;
};

class SaturationTest : public NutmegTest, public ::testing::WithParamInterface<SaturationCase> {};

TEST_P(SaturationTest, BagStopsAtTheLimit) {
    const auto& c = GetParam();
    auto* m = Play(0, 5);
    // The bag is held in two places that must agree, so both are set before the report and both
    // are checked after it.
    m->StockBalls = c.bagBefore;
    m->gameData.TotalBallInStock = c.bagBefore;
    m->continuesNutmegCounter = c.streakBefore;
    m->HandleBallOnNutmeg(true, false, false);
    EXPECT_EQ(m->StockBalls, c.bagAfter);
    EXPECT_EQ(m->gameData.TotalBallInStock, c.bagAfter);
    // and the saved record keeps it
    engine::SceneManager::LoadSceneNow("Gameover");
    // Read only after the scene change, since leaving the game is what writes the record.
    auto saved = FileManager::Load<GameData>(GameManagerGM::GameDataPath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->TotalBallInStock, c.bagAfter);
}

// Length 150 pays 1 << 30, which fits an empty bag; on top of (1 << 30) + 5 the sum would be
// 2147483653, six over INT_MAX. Length 155 would pay 2^31, already too large for an int by itself,
// and 400 would pay 2^80, beyond 64 bits as well. The last case adds an ordinary bonus of 8 to a
// full bag.
INSTANTIATE_TEST_SUITE_P(
    Limits, SaturationTest,
    ::testing::Values(SaturationCase{"Streak150Fits", 149, 0, 1 << 30},
                      SaturationCase{"Streak150OverFullBag", 149, (1 << 30) + 5, INT_MAX},
                      SaturationCase{"Streak155", 154, 0, INT_MAX},
                      SaturationCase{"Streak160", 159, 12, INT_MAX},
                      SaturationCase{"Streak400", 399, 0, INT_MAX},
                      SaturationCase{"FullBagStaysFull", 14, INT_MAX, INT_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NutmegTest, NutmegWithEmptyHandStillEndsTheGame) {
    auto* m = Play(0, 1);
    m->HandleBallOnNutmeg(false, false, false);
    Advance(0.5);
    m->HandleBallOnNutmeg(true, false, false);  // the ball still in the air scores
    EXPECT_EQ(m->HandBalls, 0);
    // The success neither refills the hand nor calls off the ending: 1.55 s after the last ball
    // was lost the game is over.
    Advance(1.05);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Gameover");
}

TEST_F(NutmegTest, SoundOffPlaysNothing) {
    auto* m = Play(0, 9);
    SoundManager::SetSound(false);
    // Five nutmegs 0.2 s apart pass through the single, quick-succession and streak-of-5 paths,
    // each of which would sound with sound on.
    for (int i = 0; i < 5; ++i) {
        Advance(0.2);
        m->HandleBallOnNutmeg(true, false, false);
    }
    m->PlaySwipeSound();
    m->PlayLowBallSoundLoop();
    // Long enough for the second play of the low-balls warning, which would come within 1.1 s.
    Advance(1.5);
    EXPECT_TRUE(engine::Audio::History().empty());
}

TEST_F(NutmegTest, OneShotSoundsShareOneSource) {
    auto* m = Play();
    const std::pair<void (GameManagerGM::*)(), engine::AudioClipPtr (*)()> cases[] = {
        {&GameManagerGM::PlayBonusSound, art::sounds::Bonus},
        {&GameManagerGM::PlaySuccessNutmeg, art::sounds::SuccessNutmeg},
        {&GameManagerGM::PlayMultiNutmegSound, art::sounds::MultiNutmeg},
        {&GameManagerGM::PlaySwipeSound, art::sounds::Swipe},
    };
    for (auto [play, clip] : cases) {
        (m->*play)();
        // Clips are compared as pointers, so a getter must return the same clip object on every
        // call. Each play replaces the clip of the one before.
        EXPECT_EQ(m->singleShotSoundSource->clip, clip());
        EXPECT_TRUE(m->singleShotSoundSource->isPlaying());
    }
}

TEST_F(NutmegTest, LowBallsWarningPlaysTwiceAndStops) {
    auto* m = Play();
    m->PlayLowBallSoundLoop();
    engine::Engine::Frame(0.01f);
    EXPECT_EQ(SoundsPlayed(art::sounds::LowBalls()), 1);
    // The repeat comes from a second play, not from the source's own looping, which is why the
    // history can show two entries.
    EXPECT_FALSE(m->LoopSoundSource->loop);
    Advance(1.1);
    EXPECT_EQ(SoundsPlayed(art::sounds::LowBalls()), 2);
    m->StopLoopSoundSource();
    EXPECT_FALSE(m->LoopSoundSource->isPlaying());
}

}  // namespace
