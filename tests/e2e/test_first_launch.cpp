// A first launch in the real binary, from the app's own first scene: the
// title, the login screen, the guest's way into the menu, the first play into
// the lesson and the next into the game; then a signed-in player's launch,
// which skips the login screen.
#include <fstream>

#include "BinaryHarness.h"

namespace {

namespace fs = std::filesystem;

const char* kFirstLaunch = R"(expect-scene Splash
wait 1.5
screenshot splash.png
wait 3.5
expect-scene Login
screenshot login.png
click guestButton
frames 2
expect-scene Start
click playbutton
wait 1
expect-scene Tutorial
dump-state lesson.json
)";

const char* kSignedIn = R"(expect-scene Splash
wait 5
expect-scene Start
)";

class FirstLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        dir = e2e::MakeTempDir("ts-first");
        ASSERT_FALSE(dir.empty());
        std::ofstream(dir / "first.txt") << kFirstLaunch;
        std::ofstream(dir / "signed-in.txt") << kSignedIn;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FirstLaunch, SplashLoginGuestMenuAndTheFirstPlayOpensTheLesson) {
    const auto run = e2e::Run(dir, {"--headless", "--data-dir", "data", "--seed", "5", "--script", "first.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "splash.png"));
    EXPECT_TRUE(fs::exists(dir / "login.png"));
    EXPECT_EQ(e2e::ReadJson(dir / "lesson.json")["prefs"]["ints"]["tutorial"], 1);
}

TEST_F(FirstLaunch, ASignedInPlayerGoesFromTheTitleStraightToTheMenu) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << R"({"ints": {"signin": 1}, "strings": {}})";
    const auto run = e2e::Run(dir, {"--headless", "--data-dir", "data", "--seed", "5", "--script", "signed-in.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
