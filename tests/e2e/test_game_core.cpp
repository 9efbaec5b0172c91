// The real binary in the game scene: the start of a new game as the state
// dump shows it, and the bag record it leaves behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// The encoder, the game and the decoder are all given this one id, so a record written under it in
// one run can be read back in the next.
constexpr const char* kDeviceId = "5e1f0c2a-9b7d-4c3e-8a61-0f2d3b4c5d6e";

// A file that cannot be opened gives an empty string rather than an error; the JSON parse that
// follows then fails and the test reports that.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes one shell word of any text by single-quoting it. A quote inside closes the word, adds an
// escaped quote and opens it again, so it's becomes 'it'\''s'. The JSON argument of the encode
// command needs this for its double quotes and spaces.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class GameCoreRun : public ::testing::Test {
protected:
    fs::path dir, dataDir;

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tunnel-core-e2e-XXXXXX").string();
        // mkdtemp writes the real name over the X's, so it needs a writable buffer, and tmpl holds
        // the created path afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        dataDir = dir / "data";
        fs::create_directories(dataDir);
    }
    void TearDown() override {
        // With an error code the removal reports trouble there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    /// Runs the binary in `dir`; stdout goes to out.txt.
    int Run(const std::vector<std::string>& args) {
        // The binary starts only if the cd worked. The redirections belong to the binary, so
        // out.txt and err.txt land in `dir`, and each run overwrites those of the run before.
        std::string cmd = "cd " + Quote(dir.string()) + " && " + Quote(TUNNEL_BINARY);
        for (const auto& a : args) cmd += " " + Quote(a);
        cmd += " >out.txt 2>err.txt";
        const int rc = std::system(cmd.c_str());
        // std::system gives a wait status, not an exit code, so it is unpacked here; -1 can never
        // match an expected 0.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    int RunGame(const std::string& script) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the binary opens it.
        std::ofstream(dir / "script.txt") << script;
        return Run({"--headless", "--data-dir", dataDir.string(), "--device-id", kDeviceId, "--seed", "3",
                    "--scene", "Game", "--script", "script.txt"});
    }
    nlohmann::json Decode(const fs::path& file) {
        EXPECT_EQ(Run({"record", "decode", kDeviceId, file.string()}), 0) << Slurp(dir / "err.txt");
        auto j = nlohmann::json::parse(Slurp(dir / "out.txt"), nullptr, false);
        EXPECT_FALSE(j.is_discarded());
        return j;
    }
};

TEST_F(GameCoreRun, NewGameStartsWithOneHandBallAndSavesTheBag) {
    const fs::path record = dataDir / "GameData";
    // Puts a bag of 12 balls in place before the game starts, so the counts below must come from
    // the saved record.
    ASSERT_EQ(Run({"record", "encode", kDeviceId,
                   R"({"TotalBallInStock":12,"rewardTime":"1/1/0001 12:00:00 AM"})", record.string()}),
              0)
        << Slurp(dir / "err.txt");

    ASSERT_EQ(RunGame("wait 1\ndump-state s.json\nquit\n"), 0) << Slurp(dir / "err.txt");
    const auto state = nlohmann::json::parse(Slurp(dir / "s.json"), nullptr, false);
    ASSERT_FALSE(state.is_discarded());
    EXPECT_EQ(state["scene"], "Game");
    const auto& game = state["values"]["game"];
    // The ball in hand is not taken from the stock: 12 were saved, and 12 are still counted beside
    // it.
    EXPECT_EQ(game["HandBalls"], 1);
    EXPECT_EQ(game["StockBalls"], 12);
    EXPECT_EQ(game["TotalBallInStock"], 12);
    EXPECT_EQ(game["balObjectVisible"], true);
    EXPECT_EQ(game["carCounter"], 0) << "the first vehicle is on";
    EXPECT_EQ(game["slowCharacters"].size(), 4u);
    EXPECT_EQ(state["values"]["GameConstants"]["totalBallTransfer"], 20);
    // No prefs.json was written for this test, so these are the values used when nothing is saved.
    EXPECT_EQ(state["values"]["sound"], (nlohmann::json{{"Sound", true}, {"Music", true}}));

    ASSERT_TRUE(fs::exists(record));
    const auto saved = Decode(record);
    EXPECT_EQ(saved["TotalBallInStock"], 12);
    EXPECT_EQ(saved["rewardTime"], "1/1/0001 12:00:00 AM");
}

TEST_F(GameCoreRun, FirstGameWritesAnEmptyBagAndKeepsTheSoundSwitches) {
    // The two switches differ, so a mix-up between them would show. No bag record is written,
    // which makes this a first game.
    std::ofstream(dataDir / "prefs.json") << R"({"ints": {"sound": 0, "music": 1}, "strings": {}})";
    ASSERT_EQ(RunGame("wait 0.5\ndump-state s.json\nquit\n"), 0) << Slurp(dir / "err.txt");
    const auto state = nlohmann::json::parse(Slurp(dir / "s.json"), nullptr, false);
    ASSERT_FALSE(state.is_discarded());
    EXPECT_EQ(state["values"]["game"]["StockBalls"], 0);
    EXPECT_EQ(state["values"]["sound"], (nlohmann::json{{"Sound", false}, {"Music", true}}));
    // This test encodes no record itself, so decoding one shows that the game wrote it.
    EXPECT_EQ(Decode(dataDir / "GameData")["TotalBallInStock"], 0);
}

TEST_F(GameCoreRun, SavedNoVehiclesSwitchKeepsVehiclesOff) {
    std::ofstream(dataDir / "prefs.json") << R"({"ints": {"novehicles": 1}, "strings": {}})";
    ASSERT_EQ(RunGame("wait 1\ndump-state s.json\nquit\n"), 0) << Slurp(dir / "err.txt");
    const auto state = nlohmann::json::parse(Slurp(dir / "s.json"), nullptr, false);
    ASSERT_FALSE(state.is_discarded());
    EXPECT_EQ(state["values"]["GameConstants"]["NoVehicles"], true);
    // With vehicles on, the first test sees 0 here; -1 goes with an empty vehicle list, while a
    // walker still comes.
    EXPECT_EQ(state["values"]["game"]["carCounter"], -1);
    EXPECT_TRUE(state["values"]["game"]["vehicles"].empty());
    EXPECT_EQ(state["values"]["game"]["walkers"].size(), 1u);
}

}  // namespace
