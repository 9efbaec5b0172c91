// A whole session in the real binary: the start screen, a game played to its
// end, a continue paid with a rewarded house video (held open for a while
// after its reward), a second loss (which brings the interstitial), and home
// again; with a pause on the way. Each screen is dumped and photographed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

const char* kScript = R"(expect-scene Start
screenshot start.png
click playbutton
wait 1
expect-scene Game
wait 2
key back 0.2
dump-state pause.json
screenshot pause.png
click playButton
wait 60
expect-scene Gameover
wait 1.5
dump-state gameover1.json
screenshot gameover1.png
click playonButton
frames 2
screenshot gameover1-playon.png
click playonVideoButton
frames 3
dump-state video.json
screenshot video.png
wait 3.5
dump-state video-rewarded.json
screenshot video-rewarded.png
wait 70
dump-state video-held.json
screenshot video-held.png
click advertClose
wait 1
expect-scene Game
dump-state continued.json
screenshot continued.png
wait 120
expect-scene Gameover
dump-state gameover2.json
screenshot gameover2-interstitial.png
wait 2.5
click advertClose
wait 1.5
dump-state gameover2-closed.json
screenshot gameover2.png
click homeButton
wait 1
expect-scene Start
dump-state home.json
screenshot home.png
)";

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    auto j = nlohmann::json::parse(s.str(), nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << p;
    return j;
}

class SessionRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ts-session-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "session.txt") << kScript;
        // A player who has had the lesson, so play opens the game.
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "prefs.json") << R"({"ints": {"tutorial": 1}, "strings": {}})";
        // Short adverts keep the run brief.
        std::ofstream(dir / "settings.json")
            << R"({"adsLoadLatency": 0.5, "adsRewardedVideoDuration": 3, "adsInterstitialCloseDelay": 2})";
    }
    void TearDown() override { fs::remove_all(dir); }

    int Run() {
        const std::string cmd = "cd '" + dir.string() + "' && '" + TUNNEL_BINARY +
                                "' --headless --data-dir data --seed 7 --scene Start --network online"
                                " --settings settings.json --window 360x640 --script session.txt > run.log 2>&1";
        const int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    fs::path dir;
};

TEST_F(SessionRun, PlayLoseContinueWithAVideoLoseAgainAndGoHome) {
    ASSERT_EQ(Run(), 0) << std::ifstream(dir / "run.log").rdbuf();

    const auto pause = ReadJson(dir / "pause.json")["values"]["pause"];
    EXPECT_TRUE(pause["visible"]);
    EXPECT_EQ(pause["timeScale"], 0.0);

    auto first = ReadJson(dir / "gameover1.json");
    EXPECT_EQ(first["values"]["GameConstants"]["ADS_COUNTER"], 1);
    EXPECT_EQ(first["values"]["ads"]["showing"], "none") << "no interstitial at the first game over";
    EXPECT_TRUE(first["values"]["ads"]["rewardedVideoLoaded"]);

    auto video = ReadJson(dir / "video.json")["values"]["ads"];
    EXPECT_EQ(video["showing"], "rewardedVideo");
    EXPECT_GT(video["countdown"].get<double>(), 2.5);

    // Everything beneath the advert stands still until it is closed: a
    // minute after the reward, the same scene, score, advert counter and
    // game clock, and no game has been played under it.
    auto rewarded = ReadJson(dir / "video-rewarded.json"), held = ReadJson(dir / "video-held.json");
    EXPECT_EQ(held["values"]["ads"]["showing"], "rewardedVideo");
    EXPECT_TRUE(held["paused"]);
    EXPECT_GE(held["realTime"].get<double>() - rewarded["realTime"].get<double>(), 69.9);
    for (const char* key : {"scene", "time", "unscaledTime"}) EXPECT_EQ(held[key], rewarded[key]) << key;
    EXPECT_EQ(held["scene"], "Gameover");
    for (const char* key : {"GameScore", "ADS_COUNTER", "playOn", "playOnAd", "playonCounter"})
        EXPECT_EQ(held["values"]["GameConstants"][key], rewarded["values"]["GameConstants"][key]) << key;
    EXPECT_FALSE(held["values"].contains("game")) << "no game runs under the advert";
    EXPECT_EQ(held["prefs"]["ints"]["adover"], 1) << "the reward is granted and waits for the game";

    // Closing it starts the continued game with the full video hand and the
    // score of the game that ended.
    auto continued = ReadJson(dir / "continued.json");
    EXPECT_EQ(continued["scene"], "Game");
    EXPECT_FALSE(continued["paused"]);
    EXPECT_TRUE(continued["values"]["GameConstants"]["playOnAd"]);
    EXPECT_EQ(continued["values"]["GameConstants"]["playonCounter"], 1);
    EXPECT_EQ(continued["values"]["game"]["HandBalls"], 5);
    EXPECT_EQ(continued["values"]["hud"]["handBallBagText"], "x5");
    EXPECT_EQ(continued["values"]["hud"]["score"], first["values"]["GameConstants"]["GameScore"]);
    EXPECT_EQ(continued["values"]["GameConstants"]["ADS_COUNTER"], 1) << "no game over behind the advert";

    auto second = ReadJson(dir / "gameover2.json");
    EXPECT_EQ(second["values"]["ads"]["showing"], "interstitial") << "the second game over shows one";
    EXPECT_EQ(second["values"]["GameConstants"]["ADS_COUNTER"], 0);
    EXPECT_EQ(second["values"]["GameConstants"]["playonCounter"], 0);

    auto home = ReadJson(dir / "home.json");
    EXPECT_EQ(home["scene"], "Start");
    EXPECT_EQ(home["values"]["GameConstants"]["GameScore"], 0);

    for (const char* shot : {"start.png", "pause.png", "gameover1.png", "video.png", "video-rewarded.png",
                             "video-held.png", "continued.png", "gameover2-interstitial.png", "gameover2.png", "home.png"})
        EXPECT_GT(fs::file_size(dir / shot), 1000u) << shot;
}

}  // namespace
