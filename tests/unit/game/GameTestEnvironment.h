#pragma once
// What every game fixture starts from: a run through the common boot, as the
// app and the bot start one (headless, a recording device on a new temporary
// data folder with a fresh preference store, GameConstants at their start
// values), with no scene registered: fixtures build the parts they test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Boot.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/GameData.h"

namespace game_test {

namespace fs = std::filesystem;

class GameTestEnvironment : public ::testing::Test {
protected:
    /// `folderPrefix` names the temporary folders, so a left-over one shows
    /// which fixture made it.
    explicit GameTestEnvironment(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}

    void SetUp() override { StartRun(); }
    void TearDown() override { Boot::Stop(); }

    /// Boots the run; `dir` and `device` are its data folder and device.
    void StartRun() {
        BootDef def;
        def.temporaryName = folderPrefix_;
        def.scenes = false;
        std::string error;
        ASSERT_TRUE(Boot::Start(def, &error)) << error;
        dir = Boot::DataDir();
        device = Boot::Recorder();
    }

    /// Saves a bag record as a previous game would have.
    static void SaveBag(int balls) {
        GameData d;
        d.TotalBallInStock = balls;
        FileManager::Save(d, FileManager::RecordPath("GameData"));
    }

    std::string dir;
    engine::RecordingDevice* device = nullptr;

private:
    std::string folderPrefix_;
};

}  // namespace game_test
