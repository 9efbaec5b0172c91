// Ball economy of the game manager: start of a game, continues, bag taps,
// the end of a game and the saved bag.
#include <climits>

#include "GameCoreFixture.h"
#include "engine/GameObject.h"
#include "engine/Values.h"

using namespace gamecore_test;

namespace {

class GameManagerTest : public GameCoreTest {};

TEST_F(GameManagerTest, NewGameStartsWithOneHandBallAndTheSavedBag) {
    // The record has to be on disk before the game starts. The checks on both sides of StartUp
    // show that loading alone leaves the hand at 0 and that start-up deals the first ball.
    SaveBag(7);
    auto* m = LoadCore();
    ASSERT_EQ(GameManagerGM::Instance.get(), m);
    EXPECT_EQ(m->HandBalls, 0);
    EXPECT_FALSE(m->balObject->activeSelf()) << "nothing in the hand yet";
    StartUp();
    EXPECT_EQ(m->HandBalls, 1);
    EXPECT_EQ(m->StockBalls, 7);
    EXPECT_EQ(m->gameData.TotalBallInStock, 7);
    EXPECT_EQ(GameConstants::totalBallTransfer, 20);
    EXPECT_TRUE(m->IsBallAvailableToThrow());
    EXPECT_TRUE(m->balObject->activeSelf());
}

TEST_F(GameManagerTest, NoSavedRecordGivesAnEmptyBag) {
    auto* m = LoadCore();
    StartUp();
    EXPECT_EQ(m->StockBalls, 0);
    EXPECT_EQ(m->HandBalls, 1);
}

TEST_F(GameManagerTest, SecondManagerDestroysItself) {
    auto* first = LoadCore();
    auto* obj = engine::GameObject::Create("second");
    // The Ref turns false once its component is destroyed, so it can still be tested after the
    // frames below, where a raw pointer would dangle.
    engine::Ref<GameManagerGM> second = obj->AddComponent<GameManagerGM>();
    engine::Engine::RunFrames(2);
    EXPECT_EQ(GameManagerGM::Instance.get(), first);
    EXPECT_FALSE(second);
}

// The allowance of bag-to-hand transfers at the start of a game.
struct AllowanceCase {
    const char* name;
    bool playOn, playOnAd, tempScore;
    // What totalBallTransfer holds from the game before, at the moment the scene loads.
    int leftOver;
    int expected;
};

class AllowanceTest : public GameManagerTest, public ::testing::WithParamInterface<AllowanceCase> {};

TEST_P(AllowanceTest, TransferAllowance) {
    const auto& c = GetParam();
    // The flags go in before LoadCore because the allowance is settled during the load; no StartUp
    // is needed to see it.
    GameConstants::playOn = c.playOn;
    GameConstants::playOnAd = c.playOnAd;
    GameConstants::tempScore = c.tempScore;
    GameConstants::totalBallTransfer = c.leftOver;
    LoadCore();
    EXPECT_EQ(GameConstants::totalBallTransfer, c.expected);
}

// A new game ignores the remainder and gets 20, a bag continue keeps its 7, and a video continue
// adds 10 to it, 7 + 10 = 17. The last case has playOn off, which outweighs the two stale flags,
// so 7 becomes 20 and not 17.
INSTANTIATE_TEST_SUITE_P(
    Starts, AllowanceTest,
    ::testing::Values(AllowanceCase{"NewGame", false, false, false, 3, 20},
                      AllowanceCase{"BagContinue", true, false, false, 7, 7},
                      AllowanceCase{"VideoContinue", true, true, false, 7, 17},
                      // left through the pause screen during a video continue
                      AllowanceCase{"NewGameAfterAbandonedVideoContinue", false, true, true, 7, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, NewGameAfterAbandonedContinueClearsStaleFlags) {
    // A continued game left through the pause screen keeps tempScore and
    // playOnAd; the next new game must still get its hand ball.
    SaveBag(30);
    // The three values are checked between LoadCore and StartUp, since they must be gone by the
    // time start-up decides on the hand ball.
    GameConstants::tempScore = true;
    GameConstants::TempGameScore = 4;
    GameConstants::playOnAd = true;
    auto* m = LoadCore();
    EXPECT_FALSE(GameConstants::tempScore);
    EXPECT_EQ(GameConstants::TempGameScore, 0);
    EXPECT_FALSE(GameConstants::playOnAd);
    StartUp();
    EXPECT_EQ(m->HandBalls, 1);
    EXPECT_EQ(GameConstants::totalBallTransfer, 20);
}

TEST_F(GameManagerTest, ContinueSetsTempScore) {
    // Just playOn is set here; the load itself derives tempScore from it.
    GameConstants::playOn = true;
    LoadCore();
    EXPECT_TRUE(GameConstants::tempScore);
}

TEST_F(GameManagerTest, ContinueWithoutHudGrantsNothing) {
    SaveBag(25);
    GameConstants::playOn = true;
    auto* m = LoadCore();
    // Gives a transfer routine one frame in which to appear. The hand then stays at 0, not 1,
    // because a continue does not get the ball of a new game either, and the bag keeps its 25.
    engine::Engine::Frame(0.01f);
    EXPECT_FALSE(m->animateRoutine);
    StartUp();
    EXPECT_EQ(m->HandBalls, 0);
    EXPECT_EQ(m->StockBalls, 25);
}

// Bag taps: (bag, hand) -> whether one ball moves.
struct TapCase {
    const char* name;
    int stock, hand;
    bool moves;
};

class BagTapTest : public GameManagerTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(BagTapTest, OneBallFromBagToHand) {
    const auto& c = GetParam();
    SaveBag(c.stock);
    auto* m = LoadCore();
    StartUp();
    // Start-up has already put one ball in the hand, so both counts are overwritten after it to
    // give the exact pair of the case.
    m->StockBalls = c.stock;
    m->HandBalls = c.hand;
    // Leaves room in the allowance, so the outcome depends on bag and hand alone. A tap that moves
    // a ball uses up one transfer, 5 to 4, and a refused tap costs nothing.
    GameConstants::totalBallTransfer = 5;
    EXPECT_EQ(m->OnStockBallBagClicked(), c.moves);
    EXPECT_EQ(m->HandBalls, c.hand + (c.moves ? 1 : 0));
    EXPECT_EQ(m->StockBalls, c.stock - (c.moves ? 1 : 0));
    EXPECT_EQ(GameConstants::totalBallTransfer, c.moves ? 4 : 5);
    EXPECT_EQ(m->gameData.TotalBallInStock, c.stock) << "the record is not touched by a tap";
}

// A ball moves with 1 to 19 in the hand and at least one in the bag. The cases sit on the edges:
// 19 goes to 20, 20 is refused, an empty hand is refused even with 3 in the bag, and a bag of 1
// may go to 0.
INSTANTIATE_TEST_SUITE_P(Taps, BagTapTest,
                         ::testing::Values(TapCase{"OneInHand", 3, 1, true}, TapCase{"NineteenInHand", 3, 19, true},
                                           TapCase{"TwentyInHand", 3, 20, false},
                                           TapCase{"EmptyHand", 3, 0, false}, TapCase{"EmptyBag", 0, 5, false},
                                           TapCase{"LastBagBall", 1, 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, TransferLimit) {
    // Zero is the first value that counts as reached, and a negative remainder counts too.
    const std::pair<int, bool> cases[] = {{20, false}, {1, false}, {0, true}, {-1, true}};
    for (auto [left, reached] : cases) {
        GameConstants::totalBallTransfer = left;
        EXPECT_EQ(GameManagerGM::IsStockBallTransferLimitReached(), reached) << left;
    }
}

TEST_F(GameManagerTest, AddStockBallSetsTheRecordToTheNewCount) {
    SaveBag(10);
    auto* m = LoadCore();
    StartUp();
    // Start-up gave one ball; a larger hand below 20 keeps the tap allowed.
    m->HandBalls = 5;
    ASSERT_TRUE(m->OnStockBallBagClicked());  // bag 9, record still 10
    // The record takes the bag's count, 9 + 3 = 12. Adding 3 to the old record of 10 would give 13
    // and bring back the ball that is already in the hand.
    m->AddStockBall(3);
    EXPECT_EQ(m->StockBalls, 12);
    EXPECT_EQ(m->gameData.TotalBallInStock, 12);
}

TEST_F(GameManagerTest, AddStockBallSaturates) {
    auto* m = LoadCore();
    StartUp();
    // A plain sum would be 3 above INT_MAX, which is undefined behaviour for a signed int; the
    // count has to stop at the limit, and the record with it.
    m->StockBalls = INT_MAX - 2;
    m->AddStockBall(5);
    EXPECT_EQ(m->StockBalls, INT_MAX);
    EXPECT_EQ(m->gameData.TotalBallInStock, INT_MAX);
}

TEST_F(GameManagerTest, EmptyHandLoadsGameoverOneAndAHalfSecondsLater) {
    auto* m = LoadCore();
    StartUp();
    ASSERT_EQ(m->HandBalls, 1);
    // Set so that the check below can see the flag being cleared when the hand runs empty.
    GameConstants::playOnAd = true;
    m->HandleBallOnNutmeg(false, false, false);
    EXPECT_EQ(m->HandBalls, 0);
    EXPECT_FALSE(GameConstants::playOnAd);
    engine::Engine::Frame(0.01f);
    EXPECT_FALSE(m->balObject->activeSelf()) << "the ball goes with the last hand ball";
    // With the frame above, 1.46 s have passed here and 1.56 s after the next step, so the two
    // checks enclose the 1.5 s wait with some room for the frame length.
    Advance(1.45);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "CoreTest");
    Advance(0.1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Gameover");
}

TEST_F(GameManagerTest, GameoverWaitStandsStillWhilePaused) {
    auto* m = LoadCore();
    StartUp();
    m->HandleBallOnNutmeg(false, true, false);
    Advance(1.0);
    engine::Time::timeScale = 0;
    // These frames add nothing to the wait, which runs on scaled time: 1.0 + 0.45 = 1.45 s is
    // still short of 1.5, and the last 0.1 s passes it.
    engine::Engine::RunFrames(300, 0.02f);  // 6 s of real time
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "CoreTest");
    engine::Time::timeScale = 1;
    Advance(0.45);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "CoreTest");
    Advance(0.1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Gameover");
}

TEST_F(GameManagerTest, MissWithEmptyHandStaysAtZeroAndStillEndsTheGame) {
    auto* m = LoadCore();
    StartUp();
    // The count must not drop to -1, and the wait for the end must start even though no ball was
    // left to take.
    m->HandBalls = 0;
    m->HandleBallOnNutmeg(false, false, true);
    EXPECT_EQ(m->HandBalls, 0);
    Advance(1.55);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Gameover");
}

TEST_F(GameManagerTest, LeavingTheSceneSavesTheBag) {
    SaveBag(4);
    auto* m = LoadCore();
    StartUp();
    m->HandBalls = 3;
    ASSERT_TRUE(m->OnStockBallBagClicked());  // bag 3
    // The bag goes 4, 3, 4. Successes cost no hand ball, so the hand does not run empty and the
    // scene changes just through the explicit load below.
    for (int i = 0; i < 5; ++i) m->HandleBallOnNutmeg(true, false, false);  // streak of 5: +1
    EXPECT_EQ(m->StockBalls, 4);
    engine::SceneManager::LoadSceneNow("Gameover");
    auto saved = FileManager::Load<GameData>(GameManagerGM::GameDataPath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->TotalBallInStock, 4);
}

TEST_F(GameManagerTest, LeavingBeforeStartUpKeepsTheSavedBag) {
    SaveBag(7);
    LoadCore();
    engine::Engine::Frame(0.01f);  // start-up has not taken the bag yet
    // Leaving saves the bag, but the manager has not read its count yet; writing that count now
    // would lose the 7 balls on disk.
    engine::SceneManager::LoadSceneNow("Gameover");
    auto saved = FileManager::Load<GameData>(GameManagerGM::GameDataPath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->TotalBallInStock, 7);
}

TEST_F(GameManagerTest, DirectionRule) {
    // The rule turns at a score of 15: 14 still gives Left, 15 gives Any. With one-way on, the
    // score no longer matters and the result stays Left.
    struct Case {
        int score;
        bool oneWay;
        Direction expected;
    } cases[] = {{0, false, Direction::Left},  {14, false, Direction::Left}, {15, false, Direction::Any},
                 {99, false, Direction::Any},  {15, true, Direction::Left},  {0, true, Direction::Left}};
    for (const auto& c : cases) {
        GameConstants::GameScore = c.score;
        GameConstants::SetOneWay(c.oneWay);
        EXPECT_EQ(GameManagerGM::GetDirection(), c.expected) << c.score << " oneWay " << c.oneWay;
    }
}

TEST_F(GameManagerTest, UniqueRandomNumbersArePermutations) {
    // The upper bound is excluded, so {4, 8} yields 4 to 7. The repeated {0, 4} checks that a
    // second call returns a full set again. Sorting removes the random order, and the comparison
    // then fails on a gap, a duplicate or a stray number.
    const std::pair<int, int> ranges[] = {{0, 4}, {0, 4}, {4, 8}, {-3, 5}};
    for (auto [lo, hi] : ranges) {
        auto v = GameManagerGM::GetUniqueRandomNumber(lo, hi);
        std::sort(v.begin(), v.end());
        std::vector<int> expected;
        for (int i = lo; i < hi; ++i) expected.push_back(i);
        EXPECT_EQ(v, expected) << lo << ".." << hi;
    }
    // Equal or reversed bounds give an empty vector.
    EXPECT_TRUE(GameManagerGM::GetUniqueRandomNumber(3, 3).empty());
    EXPECT_TRUE(GameManagerGM::GetUniqueRandomNumber(5, 2).empty());
    auto asLong = GameManagerGM::GetUniqueRandomNumber<long>(0, 3);
    std::sort(asLong.begin(), asLong.end());
    EXPECT_EQ(asLong, (std::vector<long>{0, 1, 2}));
}

TEST_F(GameManagerTest, PublishesItsStateForDumps) {
    SaveBag(6);
    LoadCore();
    StartUp();
    // Collect runs after StartUp, so the entry has to show the dealt ball and the loaded bag, not
    // the state at load.
    const auto values = engine::Values::Collect();
    ASSERT_TRUE(values.contains("game"));
    const auto& g = values["game"];
    EXPECT_EQ(g["HandBalls"], 1);
    EXPECT_EQ(g["StockBalls"], 6);
    EXPECT_EQ(g["TotalBallInStock"], 6);
    EXPECT_EQ(g["balObjectVisible"], true);
    EXPECT_EQ(g["carCounter"], -1);
    EXPECT_EQ(g["slowCharacters"].size(), 4u);
    EXPECT_EQ(g["fastCharacters"].size(), 4u);
    // For these keys presence is enough; no value is fixed here.
    for (const char* key : {"slowCharCounter", "fastCharCounter", "continuesNutmegCounter",
                            "lastContinueNutmegCounter", "totalNutmeg", "walkers", "vehicles"})
        EXPECT_TRUE(g.contains(key)) << key;
    ASSERT_TRUE(values.contains("sound"));
    EXPECT_EQ(values["sound"], (nlohmann::json{{"Sound", true}, {"Music", true}}));
}

}  // namespace
