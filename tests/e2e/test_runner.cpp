// Scripted runs of the real binary: headless, a temporary data folder, the
// script and its outputs in a temporary working folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/BinaryHarness.h"

namespace fs = std::filesystem;

namespace {

using e2e::Quote;
using e2e::ReadFile;
using e2e::ReadJson;
using e2e::RunResult;

// Each test gets its own temporary folder, which is also the working folder of the binary.
// Relative names in a script, such as s1.json, therefore land in `dir`, where the test reads them
// back.
class BinaryRun : public ::testing::Test {
protected:
    // `dataDir` is only a path below `dir`; SetUp does not create it. A test that needs files in
    // it before the run must make the folder itself, and ExitAfterEndsAHeadlessRun relies on its
    // absence.
    fs::path dir, dataDir;

    void SetUp() override {
        dir = e2e::MakeTempDir("tunnel-e2e");
        // A fatal failure here makes gtest skip the test body. With an empty `dir`, `dataDir`
        // would become the relative path "data".
        ASSERT_FALSE(dir.empty());
        dataDir = dir / "data";
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing, so leftovers on disk do
        // not fail a test that passed.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void WriteScript(const std::string& text, const std::string& name = "script.txt") {
        // Binary mode writes the text byte for byte. The stream is a temporary, so it is flushed
        // and closed at the end of this statement, before the binary reads the file.
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    /// Runs the binary in `dir` with these arguments (headless and the
    /// temporary data folder unless `raw`).
    RunResult Run(const std::vector<std::string>& args, bool raw = false) {
        std::vector<std::string> all;
        // The defaults go in front of the caller's arguments, so an option placed last by a test,
        // such as a bare --fixed-dt, really has nothing after it.
        if (!raw) all = {"--headless", "--data-dir", dataDir.string()};
        all.insert(all.end(), args.begin(), args.end());
        return e2e::Run(dir, all);
    }

    RunResult RunScript(const std::string& text, std::vector<std::string> extra = {}) {
        WriteScript(text);
        // `extra` is taken by value so that the script option can be put in front of it. The name
        // is relative because the binary runs in `dir`.
        extra.insert(extra.begin(), {"--script", "script.txt"});
        return Run(extra);
    }
};

// The result points into `state`, which must outlive it. If several objects share the name the
// first one wins; nullptr means there is none.
const nlohmann::json* FindObject(const nlohmann::json& state, const std::string& name) {
    for (const auto& o : state["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

}  // namespace

// One run through every command on the engine test scene; the dumps show
// that each took effect.
TEST_F(BinaryRun, ScriptWithEveryCommandRunsAndDumpsReflectIt) {
    // A store from an earlier run: read at start, switches restored from it.
    fs::create_directories(dataDir);
    // The file must be in place before the run starts. An ofstream does not create folders, hence
    // the create_directories before it.
    std::ofstream(dataDir / "prefs.json")
        << R"({"ints": {"highscore": 42, "novehicles": 1}, "strings": {"displayname": "Ann"}})";

    const std::string script = R"(# every command once
frames 10
dump-state s1.json
wait 1            # unscaled seconds
dump-state s2.json
clock +1d2h30m
dump-state s3.json
press 310 790     # countButton: a click made of press, move and release
frames 2
move 320 800
release 320 800
frames 1
release
tap 310 790
swipe 200 980 940 980 0.25
key back 0.1
clock 2030-01-02T03:04:05
dump-state s4.json
expect-scene EngineTest
click countButton
screenshot shot.png
dump-ui ui.json
quit
dump-state after-quit.json
)";
    // A fixed --now and --seed make the dumped dates repeatable from run to run.
    RunResult r = RunScript(script, {"--scene", "EngineTest", "--now", "2024-05-01T12:00:00", "--seed", "7"});
    ASSERT_EQ(r.status, 0) << r.err;

    auto s1 = ReadJson(dir / "s1.json"), s2 = ReadJson(dir / "s2.json"), s3 = ReadJson(dir / "s3.json"),
         s4 = ReadJson(dir / "s4.json");
    EXPECT_EQ(s1["scene"], "EngineTest");
    EXPECT_EQ(s1["frame"], 10);
    EXPECT_EQ(s2["frame"], 70) << "wait 1 at 1/60 s a frame is 60 frames";
    // The tolerance absorbs the rounding of 1/60, which has no exact binary form.
    EXPECT_NEAR(s2["unscaledTime"].get<double>() - s1["unscaledTime"].get<double>(), 1.0, 1e-4);
    EXPECT_NEAR(s2["time"].get<double>(), 70.0 / 60.0, 1e-4);
    EXPECT_EQ(s2["timeScale"], 1.0);

    EXPECT_EQ(s1["now"], "2024-05-01T12:00:00");
    EXPECT_EQ(s2["now"], "2024-05-01T12:00:01");
    // One second has passed by s2, then +1d2h30m is added: 1 May 12:00:01 becomes 2 May 14:30:01.
    EXPECT_EQ(s3["now"], "2024-05-02T14:30:01");
    // Comparing 18 of the 19 characters leaves the last digit open, so seconds 00 to 09 all pass.
    EXPECT_EQ(s4["now"].get<std::string>().substr(0, 18), "2030-01-02T03:04:0");

    EXPECT_EQ(s1["prefs"]["ints"]["highscore"], 42);
    EXPECT_EQ(s1["prefs"]["strings"]["displayname"], "Ann");
    EXPECT_EQ(s1["values"]["GameConstants"]["NoVehicles"], true);
    // The stored file has no entry for this switch, so it shows the default next to the restored
    // one above.
    EXPECT_EQ(s1["values"]["GameConstants"]["OneWay"], false);

    const nlohmann::json* camera = FindObject(s4, "Main Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ((*camera)["active"], true);
    EXPECT_EQ((*camera)["tag"], "MainCamera");
    EXPECT_EQ((*camera)["z"], -10.0);
    const nlohmann::json* ball = FindObject(s4, "ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR((*ball)["y"].get<double>(), -3.6, 1e-4);

    // These eight bytes are the PNG signature. The check shows that a PNG was written, not what it
    // pictures.
    EXPECT_EQ(ReadFile(dir / "shot.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // Pointer input went through the canvas: three clicks on the button
    // (press/move/release, tap, click) and a drag of the slider to its end.
    auto ui = ReadJson(dir / "ui.json");
    ASSERT_TRUE(ui.is_array());
    std::map<std::string, nlohmann::json> byName;
    // emplace keeps the first element when a name occurs twice.
    for (const auto& e : ui) byName.emplace(e["name"].get<std::string>(), e);
    // Checked before indexing, because operator[] on the map would insert a null value for a
    // missing name.
    ASSERT_TRUE(byName.count("countButton")) << ui.dump();
    EXPECT_EQ(byName["countButton"]["text"], "Clicks: 3");
    ASSERT_TRUE(byName.count("sliderValue"));
    EXPECT_EQ(byName["sliderValue"]["text"], "Value: 100");

    EXPECT_FALSE(fs::exists(dir / "after-quit.json")) << "quit ends the script";
}

// Failures: status, and a message that points at the line.
TEST_F(BinaryRun, FailuresGiveTheirStatusAndNameTheLine) {
    struct Case {
        const char* name;
        std::string script;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"unknown command", "frames 1\n\n# a comment\ndump-state early.json\njump 3\n", 2,
         "script.txt:5: unknown command 'jump'"},
        {"bad argument", "wait 1\ntap 10\n", 2, "script.txt:2: usage: tap X Y"},
        {"bad clock", "clock tomorrow\n", 2, "script.txt:1: clock:"},
        {"another scene", "frames 1\nexpect-scene Nowhere\n", 3,
         "script.txt:2: expected scene 'Nowhere', but 'EngineTest' is active"},
        {"missing button", "click noSuchButton\n", 3, "script.txt:1: no visible, interactable button named 'noSuchButton'"},
        {"button not interactable", "click disabledButton\n", 3, "script.txt:1: no visible, interactable button named 'disabledButton'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so a file left by an earlier case must not be taken for
        // output of this one.
        fs::remove(dir / "early.json");
        RunResult r = RunScript(c.script, {"--scene", "EngineTest"});
        EXPECT_EQ(r.status, c.status) << r.err;
        // The message may stand anywhere in the error output, so a table entry can be just the
        // telling part, as with "clock:".
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "early.json")) << "nothing runs before the whole script is checked";
    }
}

// The game-over screen with the "Not enough balls!" popup open (a new data
// folder has an empty bag): the home button lies under the popup's veil, so
// a tap there would not reach it. Closed, the popup no longer covers it.
TEST_F(BinaryRun, ClickOnAButtonUnderAPopupStopsWithStatus3) {
    const std::string openPopup = "wait 1.5\nclick playonButton\nframes 2\nclick ballBagButton\nframes 2\n";
    RunResult r = RunScript(openPopup + "dump-ui covered.json\nclick homeButton\ndump-state after.json\n",
                            {"--scene", "Gameover"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("script.txt:7: button 'homeButton' is covered by 'messagePanel'"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "after.json")) << "the script stops at the covered click";

    // The dump comes before the failing click, so it exists although the run ended with status 3.
    const nlohmann::json ui = ReadJson(dir / "covered.json");
    std::map<std::string, nlohmann::json> byName;
    for (const auto& e : ui) byName.emplace(e["name"].get<std::string>(), e);
    ASSERT_TRUE(byName.count("homeButton") && byName.count("closeButton")) << ui.dump();
    EXPECT_EQ(byName["homeButton"]["covered"], true);
    EXPECT_EQ(byName["closeButton"]["covered"], false) << "the popup's own button is on top";
    EXPECT_FALSE(byName["messageText"].contains("covered")) << "only elements that take presses say";

    // A failed click or expect-scene gives status 3, so status 0 alone proves that the home button
    // was reached and led to Start.
    r = RunScript(openPopup + "click closeButton\nframes 2\nclick homeButton\nwait 1\nexpect-scene Start\n",
                  {"--scene", "Gameover"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(BinaryRun, OptionErrorsGiveStatus2) {
    // Besides malformed values, the list holds well-formed ones that name something missing: a
    // script file and a scene. These must give the same status.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--window", "540"},
        {"--seed", "-1"},
        {"--network", "maybe"},
        {"--now", "2024-13-01T00:00:00"},
        {"--fixed-dt"},
        {"--fixed-dt", "1e-50"},
        {"--window", "16384x16384"},
        {"--script", "missing.txt"},
        {"--scene", "NoSuchScene", "--exit-after", "0"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        RunResult r = Run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_FALSE(r.err.empty());
    }
}

TEST_F(BinaryRun, ExitAfterEndsAHeadlessRun) {
    // No script is passed, so there is no `quit` and --exit-after has to end the run.
    RunResult r = Run({"--exit-after", "0.5", "--fixed-dt", "0.05"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dataDir)) << "the data folder is made at start";
}

TEST_F(BinaryRun, RecordCommandGoesToTheRecordTool) {
    // `raw` leaves out the default options, so `record` is the first argument. Status 1 differs
    // from the 2 of an option error, which tells the two paths apart.
    RunResult r = Run({"record", "decode", "0123456789abcdef", "no-such-file"}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
}

// Every option is both in --help and in the README.
TEST_F(BinaryRun, HelpAndReadmeListEveryOption) {
    RunResult r = Run({"--help"}, true);
    ASSERT_EQ(r.status, 0);
    const std::string readme = ReadFile(fs::path(TUNNEL_SOURCE_DIR) / "README.md");
    // The list is kept by hand: an option is checked only once its name is added here.
    for (const char* opt : {"--headless", "--data-dir", "--device-id", "--seed", "--fixed-dt", "--now", "--network",
                            "--scene", "--script", "--exit-after", "--window"}) {
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt << " missing from --help";
        EXPECT_NE(readme.find(opt), std::string::npos) << opt << " missing from README.md";
    }
}
