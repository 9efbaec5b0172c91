// A seeded game played by the bot up to 25 points: on the way the field must
// fill as the roster rules say (one slow walker, a runner from the 7th point,
// two slow walkers and entries from both sides from 15, two runners from
// 25, one vehicle at a time in list order), checked every frame on the
// manager and at each step in the state dump. Screenshots of each step go to
// $TUNNEL_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/StateDump.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/Renderer.h"
#include "field/CarManager.h"
#include "field/MoveObjects.h"
#include "field/PlayerManager.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"
#include "tools/bot/Bot.h"

namespace {

namespace fs = std::filesystem;

struct FieldCount {
    int slow = 0, fast = 0, vehicles = 0;
    int slowInView = 0, fastInView = 0;
};

// Fully on screen: the feet line's centre well inside the view's edges.
bool InView(engine::Component* c) {
    return std::fabs(c->transform()->position().x) < 2.8125f - 0.5f;
}

FieldCount Count(const GameManagerGM& gm) {
    FieldCount n;
    for (PlayerManager* w : gm.playerManagers) {
        if (!w || !w->gameObject()->activeSelf()) continue;
        if (w->index <= 3) {
            ++n.slow;
            n.slowInView += InView(w);
        } else {
            ++n.fast;
            n.fastInView += InView(w);
        }
    }
    for (CarManager* c : gm.carManagers) n.vehicles += c && c->gameObject()->activeSelf();
    return n;
}

/// The slow and fast walkers named in a dump's game values.
std::pair<int, int> DumpedWalkers(const nlohmann::json& game) {
    int slow = 0, fast = 0;
    for (const auto& name : game["walkers"]) {
        const std::string s = name.get<std::string>();
        const int index = std::stoi(s.substr(s.find_first_of("0123456789")));
        (index <= 3 ? slow : fast) += 1;
    }
    return {slow, fast};
}

class BotGame : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tunnel-bot-dumps-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dumpDir = tmpl;
        if (const char* d = std::getenv("TUNNEL_SCREENSHOT_DIR")) {
            shotDir = fs::path(d) / "bot";
            fs::create_directories(shotDir);
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dumpDir, ec);
    }

    /// Dumps the state (and a screenshot when asked for) and reads the dump back.
    nlohmann::json Step(const std::string& name) {
        const fs::path path = dumpDir / (name + ".json");
        std::ofstream(path) << StateDump().dump();
        if (!shotDir.empty()) {
            EXPECT_TRUE(engine::Renderer::SaveScreenshot((shotDir / (name + ".png")).string()));
        }
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        auto j = nlohmann::json::parse(text.str(), nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << name;
        return j;
    }

    fs::path dumpDir, shotDir;
};

struct GameCase {
    const char* name;
    std::uint64_t seed;
    bool oneWay;
    bool noVehicles;
    bool pictures;  // this case's steps are the documented screenshots
};

class BotGameCases : public BotGame, public ::testing::WithParamInterface<GameCase> {};

TEST_P(BotGameCases, ReachesTwentyFivePointsWithTheFieldFillingByTheRoster) {
    const GameCase& c = GetParam();
    if (!c.pictures) shotDir.clear();
    bot::HeadlessGameDef def;
    def.seed = c.seed;
    def.bagBalls = 500;
    def.oneWay = c.oneWay;
    def.noVehicles = c.noVehicles;
    bot::HeadlessGame game(def);
    ASSERT_TRUE(game.Started());
    bot::Bot::Options options;
    options.trace = std::getenv("TUNNEL_BOT_TRACE") != nullptr;
    // Often enough under a vehicle that the list wraps round before 25 points.
    options.vehicleEvery = 3;
    bot::Bot player(options);

    // Game time allowed for the 25 points, and after them for the second runner.
    const double limit = 360, afterLimit = 120;
    double reached25 = -1;
    int lastCarCounter = -1;
    int carTurns = 0;
    int vehicleCount = 0;
    int maxSlow15 = 0, maxFast25 = 0, maxVehicles = 0;
    int leftwardBefore15 = 0;
    std::set<std::string> leftwardFrom15;
    std::vector<std::string> faults;
    auto fault = [&](const std::string& what) {
        if (faults.size() < 12) faults.push_back("t=" + std::to_string(engine::Time::time) + " score " +
                                                 std::to_string(GameConstants::GameScore) + ": " + what);
    };

    // Steps: the score at which each is due and what must be on screen for its picture.
    struct StepState {
        StepState(int sc, std::string nm) : score(sc), name(std::move(nm)) {}
        int score;
        std::string name;
        bool done = false;
        double dueAt = -1;
        nlohmann::json dump;
        FieldCount seen;
    };
    std::vector<StepState> steps{{0, "points-00"}, {7, "points-07"}, {15, "points-15"}, {25, "points-25"}};

    while (game.Time() < limit + afterLimit) {
        player.Tick();
        game.Frame();
        ASSERT_EQ(engine::SceneManager::ActiveSceneName(), "Game") << "the game ended";
        GameManagerGM* gm = GameManagerGM::Instance.get();
        ASSERT_NE(gm, nullptr);
        if (game.Time() < 1.0) continue;  // start-up brings the first walker and vehicle
        const int s = GameConstants::GameScore;
        const FieldCount n = Count(*gm);

        if (s < 15 && (n.slow != 1)) fault("slow walkers " + std::to_string(n.slow) + ", want 1");
        if (s < 7 && n.fast != 0) fault("a fast walker before the 7th point");
        if (s >= 7 && s < 25 && n.fast != 1) fault("fast walkers " + std::to_string(n.fast) + ", want 1");
        if (s >= 15) maxSlow15 = std::max(maxSlow15, n.slow);
        if (s >= 25) maxFast25 = std::max(maxFast25, n.fast);
        maxVehicles = std::max(maxVehicles, n.vehicles);
        if (n.vehicles > 1) fault("two vehicles at once");

        // Vehicles take turns in list order, wrapping.
        if (gm->carCounter != lastCarCounter) {
            const int count = int(gm->carManagers.size());
            vehicleCount = count;
            if (lastCarCounter >= 0 && gm->carCounter != (lastCarCounter + 1) % count)
                fault("vehicle turn " + std::to_string(lastCarCounter) + " -> " + std::to_string(gm->carCounter));
            lastCarCounter = gm->carCounter;
            ++carTurns;
        }
        if (n.vehicles == 1 && gm->carCounter >= 0 &&
            !gm->carManagers[std::size_t(gm->carCounter)]->gameObject()->activeSelf())
            fault("the vehicle on the field is not the one whose turn it is");

        for (PlayerManager* w : gm->playerManagers) {
            if (!w->gameObject()->activeSelf() || !w->moveObjects) continue;
            if (w->moveObjects->currentDirection.x < 0) {
                if (s < 15) ++leftwardBefore15;
                else leftwardFrom15.insert(w->gameObject()->name);
            }
        }

        bool waiting = false;
        for (StepState& st : steps) {
            if (st.done || s < st.score) continue;
            waiting = true;
            if (st.dueAt < 0) st.dueAt = game.Time();
            // The picture waits (a while at most) until the step's walkers are in view.
            bool ready = n.slowInView >= 1;
            if (st.score == 7) ready = ready && n.fastInView >= 1;
            if (st.score == 15) ready = n.slowInView >= 2;
            if (st.score == 25) ready = n.fastInView >= 2;
            if (ready || game.Time() - st.dueAt > 30) {
                st.dump = Step(st.name);
                st.seen = n;
                st.done = true;
            }
        }
        // The bot holds its fire while a step waits for its picture, as a
        // player would watch the new walkers come on.
        player.SetHoldFire(waiting);
        if (s >= 25 && reached25 < 0) reached25 = game.Time();
        if (steps.back().done && maxFast25 >= 2) break;
        if (reached25 < 0 && game.Time() > limit) break;
    }

    const bot::BotStats& stats = player.Stats();
    std::printf("bot: %d kicks, %d scored (%.0f%%, %d under vehicles), %d bag taps; 25 points after %.1f s of game time\n",
                stats.kicks, stats.nutmegs, stats.kicks ? 100.0 * stats.nutmegs / stats.kicks : 0.0,
                stats.vehicleNutmegs, stats.bagTaps, reached25);
    for (const StepState& st : steps) {
        if (!st.done) continue;
        const auto& g = st.dump["values"]["game"];
        std::printf("  %s: score %d, walkers %s, vehicles %s, slowCharCounter %d, fastCharCounter %d, carCounter %d\n",
                    st.name.c_str(), st.dump["values"]["GameConstants"]["GameScore"].get<int>(),
                    g["walkers"].dump().c_str(), g["vehicles"].dump().c_str(), g["slowCharCounter"].get<int>(),
                    g["fastCharCounter"].get<int>(), g["carCounter"].get<int>());
    }
    std::printf("  max slow walkers from 15: %d, max fast from 25: %d, vehicle turns %d, walkers seen going left from 15: %zu\n",
                maxSlow15, maxFast25, carTurns, leftwardFrom15.size());

    ASSERT_GE(reached25, 0) << "the bot did not reach 25 points in " << limit << " s (score "
                            << GameConstants::GameScore << ", " << stats.kicks << " kicks)";
    for (const std::string& f : faults) ADD_FAILURE() << f;
    // The plan uses the ball's own curve and the walkers' live data: most kicks
    // must score, or the kick geometry and what the field tests have parted.
    EXPECT_GE(stats.nutmegs * 4, stats.kicks * 3) << stats.nutmegs << " of " << stats.kicks << " kicks scored";

    // The dumps at each step show the roster's row.
    for (const StepState& st : steps) {
        ASSERT_TRUE(st.done) << st.name;
        const auto& values = st.dump["values"];
        ASSERT_TRUE(values.contains("game")) << st.name;
        const auto& g = values["game"];
        const auto [slow, fast] = DumpedWalkers(g);
        const int score = values["GameConstants"]["GameScore"].get<int>();
        EXPECT_GE(score, st.score) << st.name;
        EXPECT_LE(g["vehicles"].size(), 1u) << st.name;
        EXPECT_EQ(g["slowCharacters"].size(), 4u);
        EXPECT_EQ(g["fastCharacters"].size(), 4u);
        if (st.score == 0) {
            EXPECT_EQ(slow, 1) << st.name;
            EXPECT_EQ(fast, 0) << st.name;
            if (c.noVehicles) {
                EXPECT_EQ(g["vehicles"].size(), 0u);
                EXPECT_EQ(g["carCounter"].get<int>(), -1);
            } else {
                EXPECT_EQ(g["vehicles"].size(), 1u) << "the first vehicle is on at the start";
                EXPECT_EQ(g["carCounter"].get<int>(), 0);
            }
            // A cursor is advanced before it is used: the first walker is the second of the order.
            EXPECT_EQ(g["slowCharCounter"].get<int>(), 1);
            EXPECT_EQ(g["walkers"][0].get<std::string>(),
                      "walker" + std::to_string(g["slowCharacters"][1].get<int>()));
        } else if (st.score == 7) {
            EXPECT_EQ(slow, 1) << st.name;
            EXPECT_EQ(fast, 1) << st.name;
            EXPECT_GE(g["fastCharCounter"].get<int>(), 1) << "the cursor moved for the first runner";
        } else if (st.score == 15) {
            EXPECT_GE(slow, 1) << st.name;
            EXPECT_EQ(fast, 1) << st.name;
        } else {
            EXPECT_EQ(fast, 2) << st.name << ": runners topped up to two";
        }
    }
    if (c.noVehicles) {
        EXPECT_EQ(maxVehicles, 0);
        EXPECT_EQ(carTurns, 0);
    } else {
        EXPECT_EQ(maxVehicles, 1);
        // Every vehicle had its turn and the first came back after the last.
        EXPECT_GE(carTurns, vehicleCount + 1) << "vehicles took turns";
    }
    // Top-ups that overlap may bring a third for a while; two is the aim.
    EXPECT_GE(maxSlow15, 2) << "from 15 the slow walkers are topped up to two";
    EXPECT_EQ(maxFast25, 2) << "from 25 the runners are topped up to two";
    EXPECT_EQ(leftwardBefore15, 0) << "below 15 points every walker enters from the left";
    if (c.oneWay) EXPECT_TRUE(leftwardFrom15.empty()) << "OneWay: every walker enters from the left";
    else EXPECT_FALSE(leftwardFrom15.empty()) << "from 15 points walkers come from either side";
}

INSTANTIATE_TEST_SUITE_P(Games, BotGameCases,
                         ::testing::Values(GameCase{"street", 7, false, false, true},
                                           GameCase{"another_street", 11, false, false, false},
                                           GameCase{"one_way_no_vehicles", 5, true, true, false}),
                         [](const ::testing::TestParamInfo<GameCase>& info) { return std::string(info.param.name); });

}  // namespace
