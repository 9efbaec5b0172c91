// Which walkers and vehicles are on the field: the first ones of a game,
// replacements, top-ups as the score rises, the vehicle turn order.
#include <algorithm>

#include "GameCoreFixture.h"
#include "engine/GameObject.h"
#include "field/CarManager.h"
#include "field/PlayerManager.h"

using namespace gamecore_test;

namespace {

// Walkers and vehicles without movement: they stay where they are and only
// the roster shows and hides them.
class RosterTest : public GameCoreTest {
protected:
    // Builds the lists before start-up runs. A walker's index equals its place in the list, and
    // everything starts hidden, so whatever a test finds active was put there by the roster.
    GameManagerGM* LoadField(int vehicles = 3) {
        return LoadCore([vehicles](GameManagerGM* m) {
            for (int i = 0; i < 8; ++i) {
                auto* obj = engine::GameObject::Create("walker" + std::to_string(i));
                auto* p = obj->AddComponent<PlayerManager>();
                p->index = i;
                obj->SetActive(false);
                m->playerManagers.push_back(p);
            }
            for (int i = 0; i < vehicles; ++i) {
                auto* obj = engine::GameObject::Create("car" + std::to_string(i));
                m->carManagers.push_back(obj->AddComponent<CarManager>());
                obj->SetActive(false);
            }
        });
    }
    std::vector<int> Active(bool fast) const {
        std::vector<int> out;
        for (auto* p : manager->playerManagers)
            if (p->gameObject()->activeSelf() && (p->index >= 4) == fast) out.push_back(p->index);
        return out;
    }
    std::vector<int> ActiveCars() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < manager->carManagers.size(); ++i)
            if (manager->carManagers[i]->gameObject()->activeSelf()) out.push_back(int(i));
        return out;
    }
    void HideCars() {
        for (auto* c : manager->carManagers) c->gameObject()->SetActive(false);
    }
};

TEST_F(RosterTest, NewGameShowsOneSlowWalkerAndTheFirstVehicle) {
    auto* m = LoadField();
    StartUp();
    ASSERT_EQ(m->slowCharacters.size(), 4u);
    // The cursor starts at 0 and steps to 1 before the first pick, so place 0 of the drawn order
    // comes up only after a wrap.
    EXPECT_EQ(Active(false), std::vector<int>{m->slowCharacters[1]}) << "the cursor moves before it is used";
    EXPECT_TRUE(Active(true).empty());
    EXPECT_EQ(ActiveCars(), std::vector<int>{0});
    // The vehicle counter starts at -1, so the same step-then-use rule gives vehicle 0 first.
    EXPECT_EQ(m->carCounter, 0);
    EXPECT_EQ(m->ActiveVehicleNames(), std::vector<std::string>{"car0"});
    EXPECT_EQ(m->ActiveWalkerNames(), std::vector<std::string>{"walker" + std::to_string(m->slowCharacters[1])});
}

TEST_F(RosterTest, DrawnOrdersArePermutations) {
    auto* m = LoadField();
    StartUp();
    // These are copies; sorting them leaves the manager's own turn orders as drawn.
    auto slow = m->slowCharacters, fast = m->fastCharacters;
    std::sort(slow.begin(), slow.end());
    std::sort(fast.begin(), fast.end());
    // Sorting removes the random order, so a repeated index, a missing one or one from the other
    // group would show.
    EXPECT_EQ(slow, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(fast, (std::vector<int>{4, 5, 6, 7}));
}

TEST_F(RosterTest, FastWalkersFromTheSeventhPoint) {
    auto* m = LoadField();
    StartUp();
    const std::pair<int, bool> cases[] = {{0, false}, {6, false}, {7, true}};
    for (auto [score, shows] : cases) {
        GameConstants::GameScore = score;
        // Passing -1 means that no walker is leaving and one is only asked for.
        m->ActivateNewFastPlayer(-1);
        EXPECT_EQ(!Active(true).empty(), shows) << score;
    }
    // The calls refused at 0 and 6 points did not move the cursor, so the first fast walker is
    // still the one at place 1.
    EXPECT_EQ(Active(true), std::vector<int>{m->fastCharacters[1]});
}

TEST_F(RosterTest, SlowWalkerReplacedByTheNextOfTheOrder) {
    auto* m = LoadField();
    StartUp();
    // Start-up has used place 1, so the steps begin at 2. Step 4 wraps to place 0 and step 6 ends
    // at place 2, which covers a full round of the four.
    for (int step = 2; step <= 6; ++step) {
        const int leaving = Active(false).at(0);
        m->ActivateNewSlowPlayer(leaving);
        const int next = m->slowCharacters[step % 4];
        EXPECT_EQ(Active(false), std::vector<int>{next}) << "step " << step;
        EXPECT_EQ(m->slowCharCounter, step % 4);
    }
}

TEST_F(RosterTest, NoVehicles) {
    // Set before start-up, because the first vehicle would otherwise already be on the field.
    GameConstants::SetNoVehicles(true);
    auto* m = LoadField();
    StartUp();
    EXPECT_TRUE(ActiveCars().empty());
    for (int i = 0; i < 5; ++i) m->ActivateNewVehicle();
    EXPECT_TRUE(ActiveCars().empty());
    // A refused request leaves the turn counter at its starting value as well.
    EXPECT_EQ(m->carCounter, -1);
}

TEST_F(RosterTest, VehicleOrderWraps) {
    auto* m = LoadField(3);
    StartUp();
    // Start-up showed vehicle 0, so with three vehicles the next are 1 and 2, then 0 again.
    const int expected[] = {1, 2, 0, 1};
    for (int e : expected) {
        HideCars();  // a vehicle hides itself after asking for its replacement
        m->ActivateNewVehicle();
        EXPECT_EQ(ActiveCars(), std::vector<int>{e});
    }
}

TEST_F(RosterTest, LoneSlowWalkerLeavingAtFifteenBringsTwo) {
    auto* m = LoadField();
    StartUp();
    GameConstants::GameScore = 15;
    m->ActivateNewSlowPlayer(Active(false).at(0));
    // The walker leaves at once, but from 15 points its replacements come later, so the field is
    // empty of slow walkers for a while.
    EXPECT_TRUE(Active(false).empty());
    // time after the call -> slow walkers on the field
    const std::pair<double, std::size_t> timeline[] = {{2.95, 0}, {3.05, 1}, {6.95, 1}, {7.05, 2}, {9.0, 2}};
    double at = 0;
    for (auto [t, count] : timeline) {
        // Timeline entries count from the call, while Advance takes a step, so only the difference
        // is passed.
        Advance(t - at);
        at = t;
        EXPECT_EQ(Active(false).size(), count) << "at " << t << " s";
    }
}

TEST_F(RosterTest, TopUpCountsWalkersAlreadyOnTheField) {
    auto* m = LoadField();
    StartUp();
    GameConstants::GameScore = 20;
    // The top-up brings the number up to two: 2 - 1 = 1 here, and 2 - 2 = 0 for the second call.
    m->ActivateNewSlowPlayer(-1);  // one on the field: one more comes
    Advance(5.0);
    EXPECT_EQ(Active(false).size(), 2u);
    m->ActivateNewSlowPlayer(-1);  // two on the field: a top-up of none
    Advance(5.0);
    EXPECT_EQ(Active(false).size(), 2u);
}

TEST_F(RosterTest, FastTopUpAtTwentyFive) {
    auto* m = LoadField();
    StartUp();
    GameConstants::GameScore = 25;
    m->ActivateNewFastPlayer(-1);
    // Fast walkers arrive sooner than slow ones: the first at about 1 s, the second at about 3 s.
    const std::pair<double, std::size_t> timeline[] = {{0.95, 0}, {1.05, 1}, {2.95, 1}, {3.05, 2}};
    double at = 0;
    for (auto [t, count] : timeline) {
        Advance(t - at);
        at = t;
        EXPECT_EQ(Active(true).size(), count) << "at " << t << " s";
    }
}

TEST_F(RosterTest, ContinuedGameAtFifteenStartsWithTwoSlowWalkers) {
    // Both values must be in place before start-up, which picks the opening roster from them.
    GameConstants::playOn = true;
    GameConstants::GameScore = 15;
    LoadField();
    StartUp();  // without a HUD no balls are moved; the roster still starts
    EXPECT_TRUE(Active(false).empty());
    Advance(3.05);
    EXPECT_EQ(Active(false).size(), 1u);
    // 3.05 + 4.0 = 7.05 s, just past the second arrival, the same timing as when a lone slow
    // walker leaves at 15.
    Advance(4.0);
    EXPECT_EQ(Active(false).size(), 2u);
    EXPECT_EQ(Active(true).size(), 1u) << "15 is in the one-at-a-time range for fast walkers";
}

}  // namespace
