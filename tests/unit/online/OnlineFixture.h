#pragma once
// A run with the sign-in controller over the local cloud service (a bucket
// folder in the run's temporary data folder), a scripted sign-in whose
// tokens that cloud accepts, and the local avatars; empty "Loading",
// "Start" and "Splash" scenes, so scene changes can be seen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "../game/GameTestEnvironment.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "game/GameConstants.h"
#include "online/FirebaseManager.h"
#include "services/LocalAccounts.h"
#include "services/LocalCloudService.h"
#include "services/DeploymentSettings.h"
#include "services/LocalSignInService.h"
#include "tests/support/OnlineScriptedSignIn.h"

namespace online_test {

namespace fs = std::filesystem;
using Tolvar::FirebaseManager;

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class OnlineTest : public game_test::GameTestEnvironment {
protected:
    OnlineTest() : GameTestEnvironment("online-test") {}

    void SetUp() override {
        GameTestEnvironment::SetUp();
        SetUp2();
    }
    void SetUp2() {
        engine::Log::SetQuiet(true);
        engine::Log::Clear();
        for (const char* name : {"Loading", "Start", "Splash", "Login"})
            engine::SceneManager::Register(name, [] {});
        tokens = std::make_shared<LocalTokenIssuer>();
        signIn = std::make_shared<OnlineScriptedSignIn>(tokens);
        bucketFolder = dir + "/bucket";
        cloud = std::make_shared<LocalCloudService>(bucketFolder, tokens);
        picture = std::make_shared<LocalPictureRequest>();
    }
    void TearDown() override {
        // A failed case shows what the run logged, since the log is quiet.
        if (HasFailure())
            for (const std::string& line : engine::Log::Lines()) std::cerr << "  log: " << line << "\n";
        manager = nullptr;
        GameTestEnvironment::TearDown();
        engine::Log::SetQuiet(false);
    }

    /// A new run for the next case of a table: a fresh data folder, bucket,
    /// store and log.
    void StartFresh() {
        manager = nullptr;
        Boot::Stop();
        StartRun();
        SetUp2();
    }

    /// The controller, after its first frame (dependency check done).
    FirebaseManager* Bring(std::shared_ptr<CloudService> service = nullptr, std::shared_ptr<PictureRequest> pictures = nullptr) {
        manager = FirebaseManager::Create(signIn, service ? service : cloud, pictures ? pictures : picture);
        manager->myStorageBucket = "local://test/users";
        RunUntil([&] { return manager->Initialized(); });
        return manager;
    }

    /// Frames until `done` holds (the local store works on its own thread).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine::Engine::Frame(1 / 60.f);
            if (i > 30) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    /// Frames until every synchronisation has ended.
    bool Settle() {
        engine::Engine::RunFrames(2);
        return RunUntil([&] { return manager->PendingSynchronisations() == 0; });
    }

    /// An interactive sign-in completed for the account, run to its end.
    void SignIn(const std::string& name, const std::string& email, const std::string& pictureUrl = "") {
        manager->OnSignInWithGoogle();
        signIn->Complete(name, email, pictureUrl);
        ASSERT_TRUE(RunUntil([&] { return manager->DisplayName == name; }));
        ASSERT_TRUE(Settle());
    }

    std::string RegistryPath() const { return bucketFolder + "/users/users.txt"; }
    std::string Registry() const { return ReadAll(RegistryPath()); }
    int Signin() const { return engine::Prefs::GetInt(PrefKeys::signin, 0); }
    static int Count(const std::string& fragment) {
        int n = 0;
        for (const std::string& line : engine::Log::Lines())
            if (line.find(fragment) != std::string::npos) ++n;
        return n;
    }

    std::shared_ptr<LocalTokenIssuer> tokens;
    std::shared_ptr<OnlineScriptedSignIn> signIn;
    std::shared_ptr<LocalCloudService> cloud;
    std::shared_ptr<PictureRequest> picture;
    std::string bucketFolder;
    FirebaseManager* manager = nullptr;
};

}  // namespace online_test
