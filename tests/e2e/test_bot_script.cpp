// `bot on SKILL` / `bot off` in the real binary: the bot plays the scripted
// run from the command on, through the real pointer, and hands it back.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/Script.h"
#include "tests/e2e/BinaryHarness.h"

namespace {

namespace fs = std::filesystem;

class BotScript : public ::testing::Test {
protected:
    void SetUp() override {
        dir = e2e::MakeTempDir("tunnel-bot-script");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    e2e::RunResult Run(const std::string& script) {
        std::ofstream(dir / "s.txt") << script;
        return e2e::Run(dir, {"--headless", "--data-dir", (dir / "data").string(), "--scene", "Game", "--seed", "5",
                              "--script", "s.txt"});
    }
    int Score(const std::string& file) {
        std::ifstream in(dir / file);
        return nlohmann::json::parse(in)["values"]["GameConstants"]["GameScore"].get<int>();
    }
    fs::path dir;
};

TEST_F(BotScript, TheBotScoresWhileOnAndStopsWhenOff) {
    const e2e::RunResult r = Run(
        "expect-scene Game\n"
        "bot on perfect\nwait 12\ndump-state on.json\n"
        "bot off\nwait 2\ndump-state off.json\nwait 3\ndump-state later.json\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(Score("on.json"), 2);
    // Once off, nobody kicks: the score stands (walkers may cost hand balls, not points).
    EXPECT_EQ(Score("later.json"), Score("off.json"));
}

TEST_F(BotScript, ANoviceScoresLessThanAPerfectPlayerOnTheSameStreet) {
    ASSERT_EQ(Run("bot on perfect\nwait 12\ndump-state p.json\n").status, 0);
    const e2e::RunResult r = Run("bot on novice\nwait 12\ndump-state n.json\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(Score("n.json"), Score("p.json"));
}

TEST_F(BotScript, AProgramWithoutTheBotRefusesTheCommand) {
    // The parse accepts it (the command exists); only a binary without a
    // player linked in refuses it when it comes, with status 2 and its line.
    ScriptHost host;
    host.runFrame = [] {};
    host.stopped = [] { return false; };
    ParsedScript p = ParseScript("bot on good\n", "s.txt");
    ASSERT_EQ(p.error, "");
    const ScriptOutcome out = RunScript(p.script, host);
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.message, "s.txt:1: bot: there is no bot in this program");
}

}  // namespace
