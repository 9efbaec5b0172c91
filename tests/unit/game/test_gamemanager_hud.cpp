// The manager with the real HUD: continues that move balls, quick-succession
// bonuses and the texts they show.
#include "GameCoreFixture.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "field/PlayerManager.h"
#include "screens/GamePlayPanel.h"
#include "screens/GameUIManager.h"

using namespace gamecore_test;

namespace {

class ManagerHudTest : public GameCoreTest {
protected:
    // The walkers and the HUD are built inside the LoadCore callback, not afterwards, because a
    // continue needs the HUD to start its ball transfer and has already started it when LoadCore
    // returns.
    GameManagerGM* LoadWithHud(bool withWalkers = false) {
        return LoadCore([withWalkers](GameManagerGM* m) {
            if (withWalkers)
                for (int i = 0; i < 8; ++i) {
                    auto* obj = engine::GameObject::Create("walker" + std::to_string(i));
                    auto* p = obj->AddComponent<PlayerManager>();
                    p->index = i;
                    // Walkers begin inactive, so ActiveWalkers counts those the manager has
                    // brought in itself.
                    obj->SetActive(false);
                    m->playerManagers.push_back(p);
                }
            BuildGameHud(m);
        });
    }
    // Gives null when there is no UI manager or panel, which lets a test assert on it before
    // reading texts.
    GamePlayPanel* Hud() const {
        auto* ui = GameUIManager::Instance.get();
        return ui ? ui->gamePlayPanel.get() : nullptr;
    }
    int ActiveWalkers() const {
        int n = 0;
        // activeSelf adds 0 or 1 for each walker.
        for (auto* p : manager->playerManagers) n += p->gameObject()->activeSelf();
        return n;
    }
};

TEST_F(ManagerHudTest, BagContinueMovesTenBallsOneByOne) {
    SaveBag(25);
    GameConstants::playOn = true;
    auto* m = LoadWithHud(true);
    ASSERT_TRUE(Hud());
    ASSERT_TRUE(m->animateRoutine);
    // the first ball moves on the first frame, then one about every 0.21 s
    engine::Engine::Frame(0.01f);
    EXPECT_EQ(m->HandBalls, 1);
    EXPECT_EQ(m->gameData.TotalBallInStock, 24);
    // The record falls with each ball, not at the end: 23 with two in the hand, 15 with ten.
    for (int k = 2; k <= 10; ++k) {
        Advance(0.21);
        EXPECT_EQ(m->HandBalls, k);
        EXPECT_EQ(m->gameData.TotalBallInStock, 25 - k);
        EXPECT_EQ(ActiveWalkers(), 0) << "no walker before the transfer ends";
    }
    // The routine outlasts its tenth ball by a short wait; this step lets it finish.
    Advance(0.25);
    EXPECT_FALSE(m->animateRoutine);
    StartUp();
    // Start-up after a continue adds nothing: the hand stays at 10, not 11, and the bag shows 25 -
    // 10 = 15. The first walker comes in just now.
    EXPECT_EQ(m->HandBalls, 10);
    EXPECT_EQ(m->StockBalls, 15);
    EXPECT_EQ(ActiveWalkers(), 1);
    EXPECT_EQ(Hud()->stockBallBagText->text, "15");
}

TEST_F(ManagerHudTest, BagContinueShowsEachBallFlyAndTheCountsRiseOneByOne) {
    SaveBag(25);
    GameConstants::playOn = true;
    LoadWithHud();
    GamePlayPanel* hud = Hud();
    ASSERT_TRUE(hud);
    engine::GameObject* flyingBall = hud->stockBallAnimation->gameObject();
    // What the player sees, frame by frame: every change of the two counters
    // and every start of the flying ball.
    std::vector<std::string> hands, bags;
    int flights = 0;
    bool flying = false;
    auto watch = [&] {
        const std::string& hand = hud->handBallBagText->text;
        const std::string& bag = hud->stockBallBagText->text;
        // A text is stored when it differs from the last one, so a value held for many frames
        // appears once and a skipped count leaves a visible gap.
        if (hands.empty() || hands.back() != hand) hands.push_back(hand);
        if (bags.empty() || bags.back() != bag) bags.push_back(bag);
        // Counts the change from hidden to shown, so a flight that spans several frames is one
        // flight. The ball must be hidden between two flights to be counted twice.
        if (flyingBall->activeSelf() && !flying) ++flights;
        flying = flyingBall->activeSelf();
    };
    // Records the texts before the first frame, so the first change has something to differ from.
    watch();
    // 300 frames of 0.01 s make 3 s, well beyond the 2.1 s or so that ten balls take.
    for (int i = 0; i < 300; ++i) {
        engine::Engine::Frame(0.01f);
        watch();
    }
    EXPECT_EQ(flights, 10) << "one flying ball per ball moved";
    // Stops the test here if there are too few entries, since end() - 10 below would otherwise
    // point before the start of the vector.
    ASSERT_GE(hands.size(), 10u);
    ASSERT_GE(bags.size(), 10u);
    // Just the last ten entries are compared, because whatever the HUD showed before the transfer
    // comes ahead of them.
    const std::vector<std::string> lastHands(hands.end() - 10, hands.end());
    const std::vector<std::string> lastBags(bags.end() - 10, bags.end());
    EXPECT_EQ(lastHands, (std::vector<std::string>{"x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10"}));
    EXPECT_EQ(lastBags, (std::vector<std::string>{"24", "23", "22", "21", "20", "19", "18", "17", "16", "15"}));
    EXPECT_FALSE(flyingBall->activeSelf());
    EXPECT_FLOAT_EQ(hud->stockBallAnimation->anchoredPosition.y, -80) << "back at its rest";
}

TEST_F(ManagerHudTest, LeavingDuringTheBagContinueKeepsTheRestOfTheBag) {
    SaveBag(25);
    GameConstants::playOn = true;
    auto* m = LoadWithHud();
    engine::Engine::Frame(0.01f);
    // Balls move at about 0.01, 0.22 and 0.43 s; the fourth would come near 0.64 s, after this
    // step ends.
    Advance(0.5);  // three balls moved into the hand
    ASSERT_EQ(m->gameData.TotalBallInStock, 22);
    engine::SceneManager::LoadSceneNow("Gameover");
    auto saved = FileManager::Load<GameData>(GameManagerGM::GameDataPath());
    ASSERT_TRUE(saved);
    // What is saved is the remainder, 25 - 3 = 22; the three balls in the hand do not return to
    // the bag.
    EXPECT_EQ(saved->TotalBallInStock, 22);
}

TEST_F(ManagerHudTest, BagContinueWithTooFewBallsGivesTenWithoutTakingAny) {
    SaveBag(4);
    GameConstants::playOn = true;
    auto* m = LoadWithHud();
    StartUp();
    // A bag of 4 cannot pay ten, so the grant is free and complete: no partial transfer, and the 4
    // stay.
    EXPECT_EQ(m->HandBalls, 10);
    EXPECT_EQ(m->StockBalls, 4);
}

TEST_F(ManagerHudTest, VideoContinueGivesFiveAtOnce) {
    SaveBag(25);
    GameConstants::playOn = true;
    GameConstants::playOnAd = true;
    // A video continue raises this leftover by 10, which gives the 13 checked below.
    GameConstants::totalBallTransfer = 3;
    auto* m = LoadWithHud();
    engine::Engine::Frame(0.01f);
    EXPECT_EQ(m->HandBalls, 5);
    // The five balls arrive in one step, so no transfer routine runs and the bag is not charged.
    EXPECT_FALSE(m->animateRoutine);
    EXPECT_EQ(Hud()->handBallBagText->text, "x5") << "shown at once";
    EXPECT_EQ(Hud()->stockBallBagText->text, "25");
    EXPECT_FALSE(Hud()->stockBallAnimation->gameObject()->activeSelf()) << "no ball flies from the bag";
    StartUp();
    // Start-up must neither grant the five again nor add the ball of a new game.
    EXPECT_EQ(m->HandBalls, 5);
    EXPECT_EQ(m->StockBalls, 25);
    EXPECT_EQ(GameConstants::totalBallTransfer, 13);
    EXPECT_EQ(Hud()->handBallBagText->text, "x5");
    EXPECT_EQ(Hud()->stockBallBagText->text, "25");
}

TEST_F(ManagerHudTest, EveryReportShowsTheNewCountsAndScore) {
    // A nutmeg scores first (the reporter's SetScore) and keeps the hand; a
    // miss of any kind costs a hand ball, shown at once.
    struct Case {
        const char* report;
        bool success, endpoint, fromCar;
        const char* hand;
        const char* score;
    } cases[] = {
        {"ball between the legs", true, false, false, "x3", "Score : 1"},
        {"ball under a vehicle", true, false, true, "x3", "Score : 1"},
        {"ball off the top", false, false, false, "x2", "Score : 0"},
        {"ball on a walker's body", false, false, false, "x2", "Score : 0"},
        {"walker's escape", false, true, false, "x2", "Score : 0"},
        {"vehicle's escape", false, true, true, "x2", "Score : 0"},
        {"ball on a tyre", false, false, true, "x2", "Score : 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // Each report gets a fresh engine, so score, streak and hand do not carry over. Gameover
        // is registered again after the reset so that a load of it can find a scene.
        engine::Engine::Reset(true);
        engine::SceneManager::Register("Gameover", [] {});
        SaveBag(5);
        auto* m = LoadWithHud();
        StartUp();
        // Two taps turn the hand from 1 to 3 and the bag from 5 to 3, the counts the table starts
        // from.
        ASSERT_TRUE(m->OnStockBallBagClicked());
        ASSERT_TRUE(m->OnStockBallBagClicked());
        ASSERT_EQ(Hud()->handBallBagText->text, "x3");
        Advance(1.0);
        // The score comes before the report, as in play. The report alone leaves the score text
        // unchanged, which the failing cases show with "Score : 0".
        if (c.success) Hud()->SetScore();
        m->HandleBallOnNutmeg(c.success, c.endpoint, c.fromCar);
        // Read without a frame in between, so the report itself has to refresh the texts.
        EXPECT_EQ(Hud()->handBallBagText->text, c.hand);
        EXPECT_EQ(Hud()->stockBallBagText->text, "3");
        EXPECT_EQ(Hud()->scoreText->text, c.score);
        EXPECT_TRUE(Hud()->IsLowHandWarningOn()) << "still low, with balls in the bag";
    }
    // The last ball lost shows an empty hand.
    auto* m = manager;
    // The last case left two balls in the hand; these two misses use them up.
    for (int i = 0; i < 2; ++i) m->HandleBallOnNutmeg(false, false, false);
    EXPECT_EQ(Hud()->handBallBagText->text, "x0");
}

TEST_F(ManagerHudTest, TwoQuickNutmegsGiveOneBallAndTwoGood) {
    SaveBag(3);
    auto* m = LoadWithHud();
    StartUp();
    m->HandBalls = 5;
    Advance(1.0);
    m->HandleBallOnNutmeg(true, false, false);
    Advance(0.3);
    // The second success, 0.3 s after the first, starts the check that pays 0.51 s later. The
    // steps below stop at 0.50 and 0.53 s after it, on either side of the payment.
    m->HandleBallOnNutmeg(true, false, false);
    Advance(0.5);
    EXPECT_EQ(m->StockBalls, 3) << "paid 0.51 s after the second";
    Advance(0.03);
    // One ball for a pair, 3 + 1 = 4. The streak is just 2 long and adds nothing.
    EXPECT_EQ(m->StockBalls, 4);
    EXPECT_EQ(m->gameData.TotalBallInStock, 4);
    EXPECT_EQ(Hud()->ShownBonusText(), "Two good");
    EXPECT_EQ(Hud()->ShownStockBonusText(), "+1");
}

TEST_F(ManagerHudTest, ABonusRightAfterAnotherShowsItsOwnText) {
    // A point then its nutmeg report, as the ball sends them: the score
    // step's "+1" and the streak text of the same nutmeg; or the streak text
    // and the quick pair that a second nutmeg 0.3 s later pays 0.51 s on.
    struct Case {
        int score;   // before the point
        int streak;  // before the nutmeg
        // Whether a second nutmeg follows, so that the later text comes from the quick-succession
        // check and not from the same report.
        bool quickPair;
        const char* first;
        const char* then;
    } cases[] = {{9, 9, false, "+1", "10 in a row"}, {0, 4, true, "5 in a row", "Two good"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.then);
        engine::Engine::Reset(true);
        engine::SceneManager::Register("Gameover", [] {});
        SaveBag(0);
        auto* m = LoadWithHud();
        StartUp();
        m->HandBalls = 5;
        Advance(1.0);
        // Presets the streak in place of playing it: 9 becomes 10 with the next success, and 4
        // becomes 5.
        m->continuesNutmegCounter = c.streak;
        Hud()->score = c.score;
        // In the first case the score goes from 9 to 10 and shows "+1"; the report right after it
        // replaces that text with "10 in a row".
        Hud()->SetScore();
        m->HandleBallOnNutmeg(true, false, false);
        if (c.quickPair) {
            // Checked for the quick pair alone, as in the other case the second text has already
            // taken over by now.
            EXPECT_EQ(Hud()->ShownBonusText(), c.first);
            Advance(0.3);
            m->HandleBallOnNutmeg(true, false, false);
            // 0.52 s is just past the 0.51 s of the check. The second nutmeg makes the streak 6,
            // which has no text of its own, so "Two good" is what replaces "5 in a row".
            Advance(0.52);
        }
        EXPECT_EQ(Hud()->ShownBonusText(), c.then) << "the later text replaces " << c.first;
    }
}

TEST_F(ManagerHudTest, QuickSuccessionBonusByCount) {
    // nutmegs 0.1 s apart within one check -> balls and text (five pay only
    // the streak bonus of 5, whose text comes first)
    struct Case {
        int nutmegs;
        int balls;
        const char* text;
    } cases[] = {{2, 1, "Two good"}, {3, 2, "Top Treble"}, {4, 3, "Wizadry"}, {5, 1, "5 in a row"}};
    for (const auto& c : cases) {
        engine::Engine::Reset(true);
        engine::SceneManager::Register("Gameover", [] {});
        SaveBag(0);
        auto* m = LoadWithHud();
        StartUp();
        m->HandBalls = 5;
        Advance(1.0);
        // The check starts with the second nutmeg at 0.1 s and ends near 0.61 s. Even the fifth,
        // at 0.4 s, falls inside it, so one payment sees the full count.
        for (int i = 0; i < c.nutmegs; ++i) {
            m->HandleBallOnNutmeg(true, false, false);
            Advance(0.1);
        }
        Advance(0.6);
        // The bag began at 0, so it equals the bonus: 1, 2 and 3 balls for two, three and four
        // nutmegs. Five get nothing from the check and 1 ball from the streak.
        EXPECT_EQ(m->StockBalls, c.balls) << c.nutmegs;
        EXPECT_EQ(Hud()->ShownBonusText(), c.text) << c.nutmegs;
    }
}

TEST_F(ManagerHudTest, ChainOfQuickNutmegsPaysByTheRunningCount) {
    auto* m = LoadWithHud();
    StartUp();
    m->HandBalls = 5;
    Advance(1.0);
    // nutmegs at 0, 0.3, 0.6, 0.9, 1.2 s: a check from 0.3 to 0.81 pays for
    // a count of 3, one from 0.9 to 1.41 sees 5 and pays nothing
    double at = 0;
    for (double t : {0.0, 0.3, 0.6, 0.9, 1.2}) {
        // Advances by the difference to the previous time, which is 0 on the first pass, so the
        // reports land on the listed times.
        Advance(t - at);
        at = t;
        m->HandleBallOnNutmeg(true, false, false);
        // The exact comparison of doubles holds because t is a copy of the same literal, not a
        // computed sum.
        if (t == 0.9) {
            EXPECT_TRUE(m->nutmegRoutine) << "a new check after the first ended";
            EXPECT_EQ(m->StockBalls, 2) << "Top Treble paid at 0.81 s";
        }
    }
    EXPECT_EQ(m->totalNutmeg, 5);
    // Reaches 1.5 s, past the end of the second check at about 1.41 s, so a payment for the count
    // of 5 would show by now.
    Advance(1.5 - at);
    EXPECT_FALSE(m->nutmegRoutine);
    EXPECT_EQ(m->StockBalls, 3) << "2 for Top Treble, 1 for the streak of 5, none for a count of 5";
}

TEST_F(ManagerHudTest, StreakTexts) {
    auto* m = LoadWithHud();
    StartUp();
    m->HandBalls = 5;
    // streak length -> bonus balls, text shown
    const std::tuple<int, int, const char*> table[] = {{5, 1, "5 in a row"}, {10, 2, "10 in a row"},
                                                       {15, 8, "15 in a row"}, {20, 16, "20 in a row"}};
    // Running total of the bonuses, since the bag is not emptied between rows: 1, 3, 11, 27.
    int bag = 0;
    for (auto [n, balls, text] : table) {
        // One short of the goal, so the single success below completes the streak.
        m->continuesNutmegCounter = n - 1;
        // The pause is also far longer than the 0.51 s check, so successes of neighbouring rows do
        // not add a quick-succession ball to the sums.
        Advance(3.0);  // earlier pop-ups have gone
        m->HandleBallOnNutmeg(true, false, false);
        bag += balls;
        EXPECT_EQ(m->StockBalls, bag) << n;
        EXPECT_EQ(Hud()->ShownBonusText(), text) << n;
        EXPECT_EQ(Hud()->ShownStockBonusText(), "+" + std::to_string(balls)) << n;
    }
}

TEST_F(ManagerHudTest, BagTapUpdatesTheCounters) {
    SaveBag(6);
    auto* m = LoadWithHud();
    StartUp();
    ASSERT_TRUE(m->OnStockBallBagClicked());
    // No frame runs after the tap, so the tap itself has to update both texts: 6 - 1 in the bag
    // and 1 + 1 in the hand.
    EXPECT_EQ(Hud()->stockBallBagText->text, "5");
    EXPECT_EQ(Hud()->handBallBagText->text, "x2");
}

}  // namespace
