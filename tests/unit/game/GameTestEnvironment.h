#pragma once
// What every game fixture starts from: the headless renderer and silent
// audio (once per process), a reset engine, and a temporary data folder on a
// recording device with a fresh preference store and GameConstants at their
// start values. Fixtures add their own parts between or after the steps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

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

inline void ResetGameConstants() { GameConstants::ResetAll(); }  // empty store: start values

class GameTestEnvironment : public ::testing::Test {
protected:
    /// `folderPrefix` names the temporary folders, so a left-over one shows
    /// which fixture made it.
    explicit GameTestEnvironment(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}

    void SetUp() override {
        StartEngine();
        if (HasFatalFailure()) return;
        OpenDataFolder();
    }
    void TearDown() override {
        engine::Engine::Reset(true);
        CloseDataFolder();
    }

    /// The headless renderer and audio (first time only), then a clean engine.
    static void StartEngine() {
        static bool rendererUp = false;
        if (!rendererUp) {
            engine::RendererDef def;
            def.headless = true;
            def.drawHeadlessFrames = false;
            ASSERT_TRUE(engine::Renderer::Init(def));
            engine::Audio::Init(false);
            rendererUp = true;
        }
        engine::Engine::Reset(true);
    }

    /// A new empty folder on a recording device, the record key forgotten, a
    /// fresh preference store there and the start values.
    void OpenDataFolder() {
        static std::atomic<int> serial{0};
        dir = (fs::temp_directory_path() /
               (folderPrefix_ + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
                  .string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto d = std::make_unique<engine::RecordingDevice>();
        d->dataPath = dir;
        device = d.get();
        engine::Platform::SetDevice(std::move(d));
        FileManager::ResetPrivateKey();
        engine::Prefs::Close();
        engine::Prefs::Open(dir);
        ResetGameConstants();
    }

    /// Closes the store, puts the start values back and removes the folder.
    void CloseDataFolder() {
        engine::Prefs::Close();
        ResetGameConstants();
        fs::remove_all(dir);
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
