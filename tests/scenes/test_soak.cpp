// The soak's short version: seeded sessions of the bot through game overs,
// continues, adverts, home and back, with every invariant holding; and the
// invariants themselves, each shown to catch the fault it is there for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Diagnostics.h"
#include "engine/Scene.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"
#include "tools/bot/Bot.h"
#include "tools/soak/Soak.h"

namespace {

// Runs whole bot sessions and gathers their results, then tests the invariant checker by breaking
// one thing at a time. The fixture plays a game until it is known to be clean, and its tests then
// alter the global game state and call the checker directly. Failures collect in one list that the
// checker appends to, so the newest message is at the back. The last two tests build their own
// game, one with a tighter ball limit and one to count what remains after a run.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(Soak, SessionsPlayThroughEveryWayOutOfAGameOverWithTheInvariantsHolding) {
    // Novices lose fast, so these sessions see many game-over screens.
    bot::BotStats total;
    std::vector<std::string> scenes;
    int games = 0;
    for (std::uint64_t seed : {1, 2, 3}) {
        soak::SessionDef def;
        def.seed = seed;
        def.games = 4;
        def.skill = bot::Skill::Novice;
        const soak::SessionResult r = soak::RunSession(def);
        // Reported without stopping, so the remaining seeds still run.
        for (const std::string& f : r.failures) ADD_FAILURE() << f;
        EXPECT_EQ(r.games, def.games) << "seed " << seed;
        games += r.games;
        total.bagContinues += r.stats.bagContinues;
        total.videoContinues += r.stats.videoContinues;
        total.playAgains += r.stats.playAgains;
        total.homes += r.stats.homes;
        total.advertsClosed += r.stats.advertsClosed;
        // Scene names are merged over all seeds, so no single session has to visit every scene.
        for (const std::string& s : r.scenes)
            if (!Contains(scenes, s)) scenes.push_back(s);
    }
    EXPECT_EQ(games, 12);
    EXPECT_GT(total.bagContinues, 0);
    EXPECT_GT(total.videoContinues, 0);
    EXPECT_GT(total.playAgains, 0);
    EXPECT_GT(total.homes, 0);
    EXPECT_GT(total.advertsClosed, 0);
    for (const char* s : {"Splash", "Login", "Start", "Tutorial", "Game", "Gameover", "Loading"}) EXPECT_TRUE(Contains(scenes, s)) << s;
}

/// A run in the game scene with the invariants checked after every frame.
class SoakChecks : public ::testing::Test {
protected:
    // The clean stretch comes first, so a failure seen later comes from what the test itself
    // changed. The manager must exist because the planted faults dereference it.
    void SetUp() override {
        ASSERT_TRUE(game.Started());
        for (int i = 0; i < 120; ++i) Step();
        ASSERT_TRUE(failures.empty()) << failures.front();
        ASSERT_NE(GameManagerGM::Instance.get(), nullptr);
    }
    // The bot acts before the frame and the check follows it, so the check sees the finished
    // frame. Returns true when nothing was reported.
    bool Step() {
        player.Tick();
        game.Frame();
        return checks.Check(failures, "test");
    }
    // Declared first, so it is built before the bot and the checker and destroyed after them.
    bot::HeadlessGame game{{.seed = 3, .bagBalls = 50}};
    bot::Bot player{};
    // Kept across steps, because a falling score can only be seen against an earlier check.
    soak::Invariants checks;
    std::vector<std::string> failures;
};

// The plain function pointer takes only lambdas without captures, so each fault reaches the game
// through its global instance. The name becomes part of the test's name and must be unique, with
// letters, digits and underscores only.
struct PlantedFault {
    const char* name;
    void (*plant)();
    const char* message;
};

class SoakPlantedFaults : public SoakChecks, public ::testing::WithParamInterface<PlantedFault> {};

TEST_P(SoakPlantedFaults, AreReported) {
    const PlantedFault& f = GetParam();
    f.plant();
    // No frame runs between planting and checking, so the game cannot change the value first.
    EXPECT_FALSE(checks.Check(failures, "planted"));
    ASSERT_FALSE(failures.empty());
    EXPECT_NE(failures.back().find(f.message), std::string::npos) << failures.back();
    // Searching backwards from position 0 can only match at the very start of the message.
    EXPECT_EQ(failures.back().rfind("planted: ", 0), 0u) << "names where it happened";
    GameManagerGM::Instance->HandBalls = 1;
}

// The bag is tested at both ends: -1 is too low, and 2,000,000,000 still fits a 32-bit int, so it
// arrives as a large positive number.
INSTANTIATE_TEST_SUITE_P(
    Faults, SoakPlantedFaults,
    ::testing::Values(PlantedFault{"hand", [] { GameManagerGM::Instance->HandBalls = -1; }, "hand below 0"},
                      PlantedFault{"bag", [] { GameManagerGM::Instance->StockBalls = -1; }, "bag out of range"},
                      PlantedFault{"wrapped_bag", [] { GameManagerGM::Instance->StockBalls = 2'000'000'000; },
                                   "bag out of range"},
                      PlantedFault{"saved_bag", [] { GameManagerGM::Instance->gameData.TotalBallInStock = -5; },
                                   "saved bag out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first check accepts 5 and remembers it, so the 4 that follows counts as a fall.
TEST_F(SoakChecks, AFallingScoreIsReported) {
    GameConstants::GameScore = 5;
    EXPECT_TRUE(checks.Check(failures, "t"));
    GameConstants::GameScore = 4;
    EXPECT_FALSE(checks.Check(failures, "t"));
    ASSERT_FALSE(failures.empty());
    EXPECT_NE(failures.back().find("score fell from 5 to 4"), std::string::npos) << failures.back();
}

TEST_F(SoakChecks, AnObjectHeldByNoSceneIsReported) {
    // Created on the stack and attached to no game object, so it is alive but belongs to no scene.
    // The inner block ends its life, and the last check must pass again.
    struct Stray : engine::Component {};
    {
        Stray stray;
        EXPECT_FALSE(checks.Check(failures, "t"));
        ASSERT_FALSE(failures.empty());
        EXPECT_NE(failures.back().find("objects alive"), std::string::npos) << failures.back();
    }
    EXPECT_TRUE(checks.Check(failures, "t"));
}

TEST(SoakBallLife, ABallLongerInPlayThanAllowedIsReported) {
    // Balls live two seconds; with a tenth of that allowed, the first kick fails the check.
    bot::HeadlessGame game({.seed = 3, .bagBalls = 50});
    bot::Bot player;
    soak::Invariants checks(0.2);
    std::vector<std::string> failures;
    // Stops at the first failure, or after 1200 frames if none comes.
    for (int i = 0; i < 60 * 20 && failures.empty(); ++i) {
        player.Tick();
        game.Frame();
        checks.Check(failures, "t");
    }
    ASSERT_FALSE(failures.empty());
    EXPECT_NE(failures.front().find("ball ball in play for"), std::string::npos) << failures.front();
}

TEST(SoakRunEnd, NothingOfARunIsLeftAfterIt) {
    { bot::HeadlessGame game({.seed = 2}); for (int i = 0; i < 200; ++i) game.Frame(); }
    EXPECT_EQ(engine::Diagnostics::LiveObjects(), 0u);
    EXPECT_EQ(engine::Diagnostics::Routines(), 0u);
}

}  // namespace
