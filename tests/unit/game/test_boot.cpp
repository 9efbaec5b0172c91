// The common boot: every run in a process starts from the same place, whatever
// the run before it left behind, and its failures say what is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Boot.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Notifications.h"
#include "engine/ShareSheet.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Values.h"
#include "engine/audio/Audio.h"
#include "game/GameConstants.h"
#include "services/AdsService.h"
#include "services/DeploymentSettings.h"

namespace {

namespace fs = std::filesystem;

// Starts and stops the boot several times within one process and checks what carries over between
// runs: game statics, preferences, settings, the data folder and the platform services. The tests
// begin from the definition made by Quiet and change only the fields they are about. What a run
// leaves behind is checked after Stop, or after a second Start. TearDown stops the boot once more,
// so a failed assertion cannot leak a running boot into the next test, and Stop has to tolerate
// being called twice or after a failed Start.
class BootTest : public ::testing::Test {
protected:
    void TearDown() override { Boot::Stop(); }

    // Leaves dataDir unset, so each Start gets its own temporary folder, and turns scenes off for
    // tests that need none.
    static BootDef Quiet() {
        BootDef def;
        def.temporaryName = "ts-boot";
        def.scenes = false;
        return def;
    }
};

TEST_F(BootTest, EachRunStartsFromTheStartValuesWhateverTheLastOneLeft) {
    ASSERT_TRUE(Boot::Start(Quiet()));
    // Copied now because the path is needed after Stop, to check that the folder is gone and that
    // the next run uses another.
    const std::string first = Boot::DataDir();
    ASSERT_TRUE(fs::is_directory(first));
    ASSERT_NE(Boot::Recorder(), nullptr);
    // A run that played, showed adverts, flipped a switch and read settings.
    GameConstants::GameScore = 12;
    GameConstants::ADS_COUNTER = 1;
    GameConstants::playOn = true;
    GameConstants::SetNoVehicles(true);
    engine::Prefs::SetInt("highscore", 12);
    // LoadText returns its error text, so an empty string means the settings were accepted.
    ASSERT_EQ(DeploymentSettings::LoadText(R"({"adsFillRate": 0.5})", "test.json"), "");
    Boot::Stop();
    EXPECT_FALSE(fs::exists(first)) << "the temporary folder goes with its run";
    EXPECT_EQ(GameConstants::GameScore, 0) << "nothing of the run outlives it";
    EXPECT_FALSE(DeploymentSettings::Has("adsFillRate"));

    // Code between runs (a test without the boot) may leave statics behind too.
    GameConstants::ADS_COUNTER = 1;
    // These values are set after Stop has already cleaned up, so only the reset inside the next
    // Start can clear them.
    GameConstants::GameScore = 12;
    ASSERT_EQ(DeploymentSettings::LoadText(R"({"adsFillRate": 0.5})", "test.json"), "");
    ASSERT_TRUE(Boot::Start(Quiet()));
    EXPECT_NE(Boot::DataDir(), first);
    // The fallback of -1 comes back only when the key is absent; a store shared with the first run
    // would give 12.
    EXPECT_EQ(engine::Prefs::GetInt("highscore", -1), -1) << "a fresh store";
    EXPECT_FALSE(DeploymentSettings::Has("adsFillRate"));
    EXPECT_EQ(GameConstants::GameScore, 0);
    EXPECT_EQ(GameConstants::ADS_COUNTER, 0);
    EXPECT_FALSE(GameConstants::playOn);
    EXPECT_FALSE(GameConstants::NoVehicles());
    EXPECT_TRUE(GameConstants::Vibration());

    const nlohmann::json values = engine::Values::Collect();
    EXPECT_TRUE(values.contains("GameConstants") && values.contains("pause")) << values.dump();
    EXPECT_EQ(AdsService::Current(), nullptr) << "no adverts unless asked for";
    // Only the difference is compared, so the clock's starting value does not matter: 6 frames of
    // 0.5 s must advance it by 3.0 s.
    const double audioClock = engine::Audio::Now();
    engine::Engine::RunFrames(6, 0.5f);
    EXPECT_NEAR(engine::Audio::Now() - audioClock, 3.0, 1e-6) << "the audio clock follows the frames, as in the app";
}

TEST_F(BootTest, FirstSceneLoadsAfterTheCallersOwnStepsAndAnUnknownOneFailsNamingTheScenes) {
    BootDef def = Quiet();
    def.scenes = true;
    def.firstScene = "Gameover";
    // The placeholder tells a callback that never ran from one that ran while no scene was active,
    // which leaves an empty name.
    std::string sceneWhenCalled = "not called";
    def.beforeFirstScene = [&] { sceneWhenCalled = engine::SceneManager::ActiveSceneName(); };
    std::string error;
    ASSERT_TRUE(Boot::Start(def, &error)) << error;
    EXPECT_EQ(sceneWhenCalled, "");
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Gameover");
    Boot::Stop();

    def.firstScene = "Nowhere";
    def.beforeFirstScene = nullptr;
    EXPECT_FALSE(Boot::Start(def, &error));
    // The expected text stops before the list's closing bracket, so scenes added after Tutorial do
    // not break the check.
    EXPECT_NE(error.find("unknown scene 'Nowhere' (scenes: Splash, Loading, Login, Start, Game, Gameover, Tutorial"),
              std::string::npos)
        << error;
}

TEST_F(BootTest, GivenDataFolderIsKeptAndBadSettingsFailTheStart) {
    // The process id keeps test processes running at the same time out of each other's folders,
    // and the removal below clears leftovers from an earlier process with the same id.
    const fs::path dir = fs::temp_directory_path() / ("ts-boot-given-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    BootDef def = Quiet();
    def.dataDir = dir.string();
    def.loadSettings = true;
    def.settingsFile = (dir / "missing.json").string();
    std::string error;
    EXPECT_FALSE(Boot::Start(def, &error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
    // Stopping after the failed Start is the step that could delete the folder, so the check for
    // it comes afterwards.
    Boot::Stop();
    EXPECT_TRUE(fs::is_directory(dir)) << "a folder the caller gave is the caller's";
    fs::remove_all(dir);
}

TEST_F(BootTest, PlatformServicesAreTheRunsOwn) {
    engine::LocalNotification reminder;
    reminder.id = 1;
    // The delay is 48 hours, far longer than the test runs, so the reminder is still pending when
    // a later run counts it.
    reminder.delaySeconds = 172800;
    reminder.title = "t";

    // The recording device: new doubles, which the next run does not inherit.
    ASSERT_TRUE(Boot::Start(Quiet()));
    ASSERT_NE(Boot::RecordedNotifications(), nullptr);
    // Addresses are compared to prove that code going through Platform reaches the very objects
    // Boot hands out for inspection.
    ASSERT_EQ(&engine::Platform::notifications(), Boot::RecordedNotifications());
    ASSERT_EQ(&engine::Platform::shareSheet(), Boot::RecordedShares());
    engine::Platform::notifications().Schedule(reminder);
    engine::Platform::ShareText("invite");
    EXPECT_EQ(engine::Values::Collect()["platform"]["notifications"][0]["id"], 1);
    EXPECT_EQ(engine::Values::Collect()["platform"]["shared"], nlohmann::json::array({"invite"}));
    Boot::Stop();
    ASSERT_TRUE(Boot::Start(Quiet()));
    // The first run scheduled one reminder and shared one text, so empty lists here mean the
    // doubles were replaced or cleared.
    EXPECT_TRUE(engine::Platform::notifications().Pending().empty());
    EXPECT_TRUE(Boot::RecordedShares()->shared.empty());
    EXPECT_TRUE(engine::Platform::SharedTexts().empty());
    Boot::Stop();

    // The desktop device keeps them in its data folder, for the next run and for `notify`.
    const fs::path dir = fs::temp_directory_path() / ("ts-boot-desktop-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    BootDef def = Quiet();
    def.device = BootDef::Device::Desktop;
    def.dataDir = dir.string();
    ASSERT_TRUE(Boot::Start(def));
    EXPECT_EQ(Boot::RecordedNotifications(), nullptr);
    engine::Platform::notifications().Schedule(reminder);
    Boot::Stop();
    EXPECT_TRUE(fs::exists(dir / "notifications.json"));
    // The same definition, and so the same folder, is used again; the one pending reminder can
    // only have come from what the previous run stored there.
    ASSERT_TRUE(Boot::Start(def));
    EXPECT_EQ(engine::Platform::notifications().Pending().size(), 1u);
    Boot::Stop();
    // Boot keeps a folder it was given, so the test has to remove it.
    fs::remove_all(dir);
}

}  // namespace
