#include "app/Boot.h"

#include "app/OnlineServices.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "app/EngineTestScene.h"
#include "app/NetworkedServices.h"
#include "app/PlatformServices.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "online/AdsManager.h"
#include "online/FirebaseManager.h"
#include "scenes/Scenes.h"
#include "scenes/StatePublishers.h"
#include "services/AdsHouseService.h"
#include "services/DeploymentSettings.h"

namespace fs = std::filesystem;

namespace {

struct Run {
    std::string dataDir;
    std::string temporaryDir;  // removed by Stop; empty when the folder was given
    engine::RecordingDevice* recorder = nullptr;
    PlatformRecorders platform;  // on the recording device
};
Run gRun;

bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

/// A new empty folder under the system's temporary folder.
std::string MakeTemporaryDir(const std::string& name) {
    static std::atomic<int> serial{0};
    const fs::path dir =
        fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir.string();
}

void InstallDevice(const BootDef& def) {
    if (def.device == BootDef::Device::Desktop) {
        engine::DesktopDeviceDef desktop;
        desktop.dataDir = def.dataDir;
        desktop.deviceId = def.deviceId;
        desktop.network = def.network;
        // A headless run has no desktop to open links on.
        if (def.headless) desktop.urlOpener.clear();
        engine::Platform::SetDevice(engine::MakeDesktopDevice(desktop));
        return;
    }
    auto recorder = std::make_unique<engine::RecordingDevice>();
    if (def.dataDir.empty()) gRun.temporaryDir = MakeTemporaryDir(def.temporaryName);
    recorder->dataPath = def.dataDir.empty() ? gRun.temporaryDir : def.dataDir;
    if (!def.deviceId.empty()) recorder->deviceId = def.deviceId;
    gRun.recorder = recorder.get();
    engine::Platform::SetDevice(std::move(recorder));
}

/// The advertising controller lives for the whole run, so the boot makes it
/// (the splash that would bring it is not there).
void StartAdverts(BootDef::Adverts adverts) {
    if (adverts == BootDef::Adverts::None) return;
    AdsHouseServiceDef def;
    def.loadLatency = float(DeploymentSettings::GetNumber("adsLoadLatency", def.loadLatency));
    def.fillRate =
        adverts == BootDef::Adverts::HouseNoFill ? 0.0f : float(DeploymentSettings::GetNumber("adsFillRate", def.fillRate));
    def.interstitialCloseDelay = float(DeploymentSettings::GetNumber("adsInterstitialCloseDelay", def.interstitialCloseDelay));
    def.rewardedVideoDuration = float(DeploymentSettings::GetNumber("adsRewardedVideoDuration", def.rewardedVideoDuration));
    AdsService::Install(std::make_shared<AdsHouseService>(def));
    PublishAdsState(*AdsManager::Create());
}

/// The sign-in controller lives for the whole run, as the adverts' does.
void StartOnline(BootDef::Online online) {
    if (online == BootDef::Online::None) return;
    OnlineServices::Installed installed = OnlineServices::Install(engine::Platform::PersistentDataPath());
    auto* manager = Tolvar::FirebaseManager::Create();
    manager->myStorageBucket = installed.bucketAddress;
}

/// The scene to load first, or an error naming the scenes there are.
bool PickFirstScene(const std::string& wanted, std::string& first, std::string* error) {
    const auto names = engine::SceneManager::RegisteredNames();
    if (wanted.empty()) {
        if (names.empty()) return Fail(error, "no scene is registered");
        first = names.front();
        return true;
    }
    if (!engine::SceneManager::IsRegistered(wanted)) {
        std::string known;
        for (const auto& n : names) known += (known.empty() ? "" : ", ") + n;
        return Fail(error, "unknown scene '" + wanted + "' (scenes: " + known + ")");
    }
    first = wanted;
    return true;
}

}  // namespace

namespace Boot {

bool Start(const BootDef& def, std::string* error) {
    gRun = Run{};
    engine::Engine::Reset(true);

    InstallDevice(def);
    gRun.dataDir = engine::Platform::PersistentDataPath();
    // A run whose saves would all fail stops here instead of playing on.
    if (std::string e = engine::Platform::PrepareWritableFolder(gRun.dataDir); !e.empty())
        return Fail(error, "data folder " + gRun.dataDir + ": " + e);
    FileManager::ResetPrivateKey();
    engine::Prefs::Close();
    engine::Prefs::Open(gRun.dataDir);
    GameConstants::ResetAll();
    PublishRunState();

    DeploymentSettings::Clear();
    if (def.loadSettings)
        if (std::string e = DeploymentSettings::LoadForRun(gRun.dataDir, def.settingsFile); !e.empty())
            return Fail(error, e);

    if (std::string e; NetworkedServices::InstallIfConfigured(e) && !e.empty()) return Fail(error, e);

    if (def.seed) engine::RandomSource::SetSeed(*def.seed);
    if (def.now) engine::WallClock::Set(*def.now);

    engine::Audio::Init(!def.headless);
    engine::Engine::SetLateHook([](float realDt) { engine::Audio::Update(realDt); });

    engine::RendererDef render;
    render.headless = def.headless;
    render.windowWidth = def.windowWidth;
    render.windowHeight = def.windowHeight;
    render.drawHeadlessFrames = def.drawHeadlessFrames;
    if (!engine::Renderer::Init(render)) return Fail(error, "cannot start the renderer");
    engine::UI::Install();
    engine::Physics2D::Install();
    if (def.device == BootDef::Device::Desktop)
        PlatformServices::InstallDesktop(def.headless);
    else
        gRun.platform = PlatformServices::InstallRecording();

    if (!def.scenes) {
        StartAdverts(def.adverts);
        StartOnline(def.online);
        return true;
    }
    RegisterScenes();
    // After the game's scenes, so it is the first scene only while there are none.
    if (!engine::SceneManager::IsRegistered("EngineTest")) RegisterEngineTestScene();
    std::string first;
    if (!PickFirstScene(def.firstScene, first, error)) return false;
    StartAdverts(def.adverts);
    StartOnline(def.online);
    if (def.beforeFirstScene) def.beforeFirstScene();
    engine::SceneManager::LoadSceneNow(first);
    return true;
}

void Stop() {
    engine::SceneManager::UnloadAll();
    AdsService::Install(nullptr);  // joins the advert worker
    NetworkedServices::Remove();     // joins the transfers still running
    OnlineServices::Remove();        // the local ones: joins the local store's worker
    engine::Engine::Reset(true);
    PlatformServices::Remove();
    // The saves of the scenes' clean-up and the store's last sets are on
    // disk before the run ends (and before a temporary folder goes).
    engine::Platform::WaitForPendingWrites();
    engine::Prefs::Close();
    // With the store closed, the switches read as their defaults.
    GameConstants::ResetAll();
    DeploymentSettings::Clear();
    if (!gRun.temporaryDir.empty()) {
        std::error_code ec;
        fs::remove_all(gRun.temporaryDir, ec);
    }
    gRun = Run{};
}

void Shutdown() {
    engine::Renderer::Shutdown();
    engine::Audio::Shutdown();
}

const std::string& DataDir() { return gRun.dataDir; }
engine::RecordingDevice* Recorder() { return gRun.recorder; }
engine::RecordingNotificationScheduler* RecordedNotifications() { return gRun.platform.notifications; }
engine::RecordingShareSheet* RecordedShares() { return gRun.platform.shares; }

}  // namespace Boot
