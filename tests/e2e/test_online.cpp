// The local online mode in the real binary, from a fresh data folder: sign
// in with a local profile (click a field, type, confirm), play a game and
// lose it while online, find the account and its total in the registry file
// and on the profile screen, log out back to the title and the login
// screen; then a later start, signed in quietly, raises the total.
#include <fstream>

#include "BinaryHarness.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadFile;
using e2e::ReadJson;

const char* kFirstRun = R"(expect-scene Splash
wait 5
expect-scene Login
click loginButton
frames 2
click displayNameField
type Ana Lee
click emailField
type ana@example
click localSignInButton
frames 2
dump-ui form-bad.json
click emailField
type .org
frames 2
screenshot form.png
dump-ui form.json
click localSignInButton
screenshot login-signed-in.png
wait 3
expect-scene Start
screenshot menu.png
click playbutton
wait 1
expect-scene Tutorial
key back 0.1
click leaveButton
wait 2
expect-scene Start
click playbutton
wait 2
expect-scene Game
wait 1.5
# a kick that leaves the top without a nutmeg: the hand's one ball is lost
swipe 540 1650 560 900 0.25
wait 3
expect-scene Gameover
wait 2
dump-state gameover.json
click homeButton
wait 2
expect-scene Start
click profilePanelButton
frames 3
screenshot profile.png
dump-ui profile.json
click logoutButton
expect-scene Loading
wait 3
expect-scene Login
dump-state logged-out.json
)";

// Signed in already: the title goes to the menu; a lost game raises the
// registry's entry to the running total.
const char* kLaterRun = R"(expect-scene Splash
wait 5
expect-scene Start
click playbutton
wait 2
expect-scene Game
wait 1.5
# a kick that leaves the top without a nutmeg: the hand's one ball is lost
swipe 540 1650 560 900 0.25
wait 3
expect-scene Gameover
wait 2
dump-state later.json
)";

std::string TextIn(const nlohmann::json& ui, const std::string& name) {
    for (const auto& e : ui)
        if (e["name"] == name) return e.value("text", "<no text>");
    return "<no " + name + ">";
}

class OnlineLocal : public ::testing::Test {
protected:
    void SetUp() override {
        dir = e2e::MakeTempDir("ts-online");
        ASSERT_FALSE(dir.empty());
        std::ofstream(dir / "first.txt") << kFirstRun;
        std::ofstream(dir / "later.txt") << kLaterRun;
    }
    void TearDown() override { fs::remove_all(dir); }
    e2e::RunResult Play(const std::string& script) {
        return e2e::Run(dir, {"--headless", "--data-dir", "data", "--seed", "3", "--network", "online", "--ads",
                              "none", "--script", script});
    }
    fs::path dir;
};

TEST_F(OnlineLocal, SignInPlayLoseFindTheAccountAndLogOut) {
    const auto run = Play("first.txt");
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    // The form names a bad address and stays.
    const auto bad = ReadJson(dir / "form-bad.json");
    EXPECT_EQ(TextIn(bad, "localProfileMessage"), "Enter an e-mail address like name@example.org.");
    const auto form = ReadJson(dir / "form.json");
    EXPECT_EQ(TextIn(form, "localProfileTitle"), "Local profile");
    EXPECT_EQ(TextIn(form, "displayNameFieldText"), "Ana Lee");
    EXPECT_EQ(TextIn(form, "emailFieldText"), "ana@example.org|");

    // The registry holds the account with the running total.
    const auto over = ReadJson(dir / "gameover.json");
    const int total = over["prefs"]["ints"].value("highscore", 0);
    const std::string registry = ReadFile(dir / "data" / "local-bucket" / "users" / "users.txt");
    EXPECT_EQ(registry, R"({"users":[{"name":"Ana Lee","emailId":"ana@example.org","highScore":)" +
                            std::to_string(total) + "}]}");
    EXPECT_EQ(over["prefs"]["ints"]["signin"], 1);
    EXPECT_EQ(over["prefs"]["strings"]["displayname"], "Ana Lee");

    // The profile screen shows the account.
    const auto profile = ReadJson(dir / "profile.json");
    EXPECT_EQ(TextIn(profile, "username"), "Ana Lee");
    EXPECT_NE(TextIn(profile, "ballsCount"), "<no ballsCount>");
    EXPECT_TRUE(fs::exists(dir / "data" / "Profile.png")) << "the generated picture was fetched and kept";

    // Logged out: through "Loading" to the title (which then opened the
    // login screen), a guest again, the name kept.
    const auto out = ReadJson(dir / "logged-out.json");
    EXPECT_EQ(out["values"]["GameConstants"]["NextScene"], "Splash");
    EXPECT_EQ(out["prefs"]["ints"]["signin"], 0);
    EXPECT_EQ(out["prefs"]["strings"]["displayname"], "Ana Lee");
    // No token and no whole address in the log.
    EXPECT_EQ(run.err.find("ana@example.org"), std::string::npos);
    EXPECT_EQ(run.err.find("local."), std::string::npos);
}

TEST_F(OnlineLocal, ALaterStartSignsInQuietlyAndAGameOverRaisesTheTotal) {
    // Signed in before, with points from earlier games.
    fs::create_directories(dir / "data" / "local-bucket" / "users");
    std::ofstream(dir / "data" / "prefs.json")
        << R"({"ints": {"signin": 1, "highscore": 57, "tutorial": 1}, "strings": {"displayname": "Ana Lee"}})";
    std::ofstream(dir / "data" / "localProfile.json")
        << R"({"displayName": "Ana Lee", "email": "ana@example.org", "signedIn": true})";
    std::ofstream(dir / "data" / "local-bucket" / "users" / "users.txt")
        << R"({"users":[{"name":"Bob","emailId":"bob@example.org","highScore":9},)"
           R"({"name":"Ana Lee","emailId":"ana@example.org","highScore":0}]})";
    const auto run = Play("later.txt");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto later = ReadJson(dir / "later.json");
    const int total = later["prefs"]["ints"].value("highscore", 0);
    EXPECT_GE(total, 57);
    EXPECT_EQ(ReadFile(dir / "data" / "local-bucket" / "users" / "users.txt"),
              R"({"users":[{"name":"Bob","emailId":"bob@example.org","highScore":9},)"
              R"({"name":"Ana Lee","emailId":"ana@example.org","highScore":)" +
                  std::to_string(total) + "}]}");
    EXPECT_EQ(later["prefs"]["ints"]["signin"], 1);
}

}  // namespace
