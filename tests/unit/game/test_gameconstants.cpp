/*
 * Tests the static state of GameConstants in two ways: as a ToJson dump compared with the values
 * at process start, and as five on/off switches stored as ints in engine::Prefs. The switches go
 * through one table, so the loops treat them alike. The fixture gives its tests an empty Prefs
 * directory of their own. Since the members outlive a test, what a test changes must be put back
 * before the next one runs.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/Prefs.h"
#include "game/GameConstants.h"

namespace fs = std::filesystem;

namespace {

// Taken during static initialisation, before any test can change a member.
const nlohmann::json kStartState = GameConstants::ToJson();

struct Switch {
    const char* key;
    bool (*get)();
    void (*set)(bool);
    // Serves as the value expected from an empty store; its negation is what a test sets to prove
    // that a restore changed something.
    bool startValue;
};

const Switch kSwitches[] = {
    {"notification", GameConstants::Notification, GameConstants::SetNotification, true},
    {"vibration", GameConstants::Vibration, GameConstants::SetVibration, true},
    {"novehicles", GameConstants::NoVehicles, GameConstants::SetNoVehicles, false},
    {"oneway", GameConstants::OneWay, GameConstants::SetOneWay, false},
    {"gocrazy", GameConstants::Gocrazy, GameConstants::SetGocrazy, false},
};

class GameConstantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files; the
        // removal below clears what an earlier run with the same id left behind.
        dir = (fs::temp_directory_path() / ("ts-constants-" + std::to_string(::getpid()))).string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Prefs::Close();
        engine::Prefs::Open(dir);
    }
    void TearDown() override {
        // The order matters: with the store still open, RestoreSwitches would read the keys this
        // test wrote and carry them into the next test.
        engine::Prefs::Close();
        GameConstants::RestoreSwitches();  // empty store: back to the start values
        fs::remove_all(dir);
    }
    std::string dir;
};

}  // namespace

TEST(GameConstantsStart, ValuesAtProcessStart) {
    // Comparing the whole object makes an added or dropped key fail as well as a wrong value.
    const nlohmann::json expected = {
        {"GameScore", 0},       {"TempGameScore", 0},  {"playOn", false},     {"playOnAd", false},
        {"tempScore", false},   {"CurrentBg", 0},      {"playonCounter", 0},  {"totalBallTransfer", 20},
        {"NextScene", ""},      {"pause", false},      {"Notification", true}, {"Vibration", true},
        {"ADS_COUNTER", 0},     {"NoVehicles", false}, {"OneWay", false},     {"Gocrazy", false},
    };
    EXPECT_EQ(kStartState, expected);
}

TEST_F(GameConstantsTest, ToJsonFollowsTheMembers) {
    const int score = GameConstants::GameScore;
    const std::string next = GameConstants::NextScene;
    GameConstants::GameScore = 77;
    GameConstants::NextScene = "Game";
    auto j = GameConstants::ToJson();
    EXPECT_EQ(j["GameScore"], 77);
    EXPECT_EQ(j["NextScene"], "Game");
    EXPECT_EQ(j.size(), kStartState.size());
    GameConstants::GameScore = score;
    GameConstants::NextScene = next;
}

TEST_F(GameConstantsTest, SettersWriteTheirKeyOnEverySet) {
    for (const auto& s : kSwitches) {
        SCOPED_TRACE(s.key);
        s.set(true);
        EXPECT_TRUE(s.get());
        // The fallback -1 is neither 0 nor 1, so a key that was never written fails the check.
        EXPECT_EQ(engine::Prefs::GetInt(s.key, -1), 1);
        s.set(false);
        EXPECT_FALSE(s.get());
        EXPECT_EQ(engine::Prefs::GetInt(s.key, -1), 0);
        // Something else changed the stored value; setting the same value
        // again still writes it.
        engine::Prefs::SetInt(s.key, 5);
        s.set(false);
        EXPECT_EQ(engine::Prefs::GetInt(s.key, -1), 0);
    }
    // Written through to the file.
    engine::Prefs::Close();
    // Reopening makes the values come from the file, not from what the store held in memory.
    engine::Prefs::Open(dir);
    for (const auto& s : kSwitches) EXPECT_EQ(engine::Prefs::GetInt(s.key, -1), 0) << s.key;
}

TEST_F(GameConstantsTest, RestoreSwitchesReadsKeysOrDefaults) {
    // Empty store: the start values, and nothing is written.
    for (const auto& s : kSwitches) s.set(!s.startValue);
    engine::Prefs::Close();
    fs::remove(dir + "/prefs.json");
    engine::Prefs::Open(dir);
    GameConstants::RestoreSwitches();
    for (const auto& s : kSwitches) {
        EXPECT_EQ(s.get(), s.startValue) << s.key;
        EXPECT_FALSE(engine::Prefs::HasKey(s.key)) << s.key;
    }
    // Stored values win.
    for (const auto& s : kSwitches) engine::Prefs::SetInt(s.key, s.startValue ? 0 : 1);
    GameConstants::RestoreSwitches();
    for (const auto& s : kSwitches) EXPECT_EQ(s.get(), !s.startValue) << s.key;
}
