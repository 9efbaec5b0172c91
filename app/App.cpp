#include "app/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "app/EngineTestScene.h"
#include "app/Options.h"
#include "app/PlatformServices.h"
#include "app/Script.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Values.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"
#include "game/GameConstants.h"
#include "online/AdsManager.h"
#include "scenes/Scenes.h"
#include "scenes/StatePublishers.h"
#include "services/AdsHouseService.h"
#include "services/Settings.h"

namespace {

// Real frame times above this (a breakpoint, a dragged window) count as this,
// so that one long frame does not fast-forward the game.
constexpr float kMaxRealDelta = 0.1f;
// Sleep while the window is minimised, instead of drawing frames nobody sees.
constexpr Uint32 kMinimisedSleepMs = 50;

/// The loop's clock: fixed steps in headless runs (or with --fixed-dt), real
/// elapsed time otherwise.
class FrameClock {
public:
    explicit FrameClock(const Options& o)
        : fixed(o.headless || o.fixedDt.has_value()), fixedDt(o.FrameTime()), last(Clock::now()) {}

    float Next() {
        const auto now = Clock::now();
        const float real = std::chrono::duration<float>(now - last).count();
        last = now;
        return fixed ? fixedDt : std::clamp(real, 0.0f, kMaxRealDelta);
    }
    /// Forget the time spent away (minimised).
    void Restart() { last = Clock::now(); }

private:
    using Clock = std::chrono::steady_clock;
    bool fixed;
    float fixedDt;
    Clock::time_point last;
};

class Game {
public:
    explicit Game(const Options& o) : options(o), clock(o) {}

    /// Everything up to the first scene; false (logged) when something is missing.
    bool Start(std::string& error) {
        engine::DesktopDeviceDef device;
        device.dataDir = options.dataDir;
        device.deviceId = options.deviceId;
        device.network = options.network;
        // A headless run has no desktop to open links on.
        if (options.headless) device.urlOpener.clear();
        engine::Platform::SetDevice(engine::MakeDesktopDevice(device));
        engine::Prefs::Open(engine::Platform::PersistentDataPath());
        GameConstants::RestoreSwitches();
        PublishRunState();

        if (std::string e = Settings::LoadForRun(engine::Platform::PersistentDataPath(), options.settingsFile);
            !e.empty()) {
            error = e;
            return false;
        }

        if (options.seed) engine::RandomSource::SetSeed(*options.seed);
        if (options.now) engine::WallClock::Set(*options.now);

        engine::Audio::Init(!options.headless);
        engine::Engine::SetLateHook([](float realDt) { engine::Audio::Update(realDt); });

        engine::RendererDef render;
        render.headless = options.headless;
        render.windowWidth = options.windowWidth;
        render.windowHeight = options.windowHeight;
        if (!engine::Renderer::Init(render)) {
            error = "cannot start the renderer";
            return false;
        }
        engine::UI::Install();
        engine::Physics2D::Install();
        PlatformServices::Install(options.headless);

        RegisterScenes();
        // After the game's scenes, so it is the first scene only while there are none.
        if (!engine::SceneManager::IsRegistered("EngineTest")) RegisterEngineTestScene();
        const auto names = engine::SceneManager::RegisteredNames();
        std::string first = options.scene;
        if (first.empty()) {
            if (names.empty()) {
                error = "no scene is registered";
                return false;
            }
            first = names.front();
        } else if (!engine::SceneManager::IsRegistered(first)) {
            std::string known;
            for (const auto& n : names) known += (known.empty() ? "" : ", ") + n;
            error = "unknown scene '" + first + "' (scenes: " + known + ")";
            return false;
        }
        StartAdverts();
        engine::SceneManager::LoadSceneNow(first);
        return true;
    }

    /// The advertising controller lives for the whole run, so the app makes
    /// it (the splash that would bring it is not there); --ads none leaves it
    /// out, as in a scene started without it.
    void StartAdverts() {
        if (options.ads == Options::Ads::None) return;
        AdsHouseServiceDef def;
        def.loadLatency = float(Settings::GetNumber("adsLoadLatency", def.loadLatency));
        def.fillRate = options.ads == Options::Ads::Fail ? 0.0f : float(Settings::GetNumber("adsFillRate", def.fillRate));
        def.interstitialCloseDelay = float(Settings::GetNumber("adsInterstitialCloseDelay", def.interstitialCloseDelay));
        def.rewardedVideoDuration = float(Settings::GetNumber("adsRewardedVideoDuration", def.rewardedVideoDuration));
        AdsService::Install(std::make_shared<AdsHouseService>(def));
        PublishAdsState(*AdsManager::Create());
    }

    /// One frame of the loop.
    void Frame() {
        engine::Engine::Frame(clock.Next());
        if (options.exitAfter && engine::Time::realtimeSinceStartup >= *options.exitAfter - 1e-9)
            engine::Engine::RequestQuit();
        if (!options.headless) engine::Renderer::WaitForNextFrame(engine::Time::targetFrameRate);
    }

    /// A windowed run sleeps while minimised, still handling window events.
    void Idle() {
        engine::Renderer::PumpEvents();
        SDL_Delay(kMinimisedSleepMs);
        clock.Restart();
    }

    bool Minimised() const { return !options.headless && engine::Renderer::IsMinimised(); }

    /// Runs until quit: the window closes, --exit-after passes, or forever headless.
    void Loop() {
        while (!engine::Engine::QuitRequested()) {
            if (Minimised()) Idle();
            else Frame();
        }
    }

    ScriptOutcome Play(const Script& script) {
        ScriptHost host;
        host.runFrame = [this] {
            while (Minimised() && !engine::Engine::QuitRequested()) Idle();
            if (!engine::Engine::QuitRequested()) Frame();
        };
        host.stopped = [] { return engine::Engine::QuitRequested(); };
        host.findButton = [](const std::string& name) -> std::optional<ClickTarget> {
            engine::GameObject* button = engine::UI::FindClickableButton(name);
            if (!button) return std::nullopt;
            ClickTarget target{engine::UI::CenterOf(button), {}};
            if (engine::GameObject* cover = engine::UI::CoveringAt(button)) target.coveredBy = cover->name;
            return target;
        };
        host.screenshot = [](const std::string& path) { return engine::Renderer::SaveScreenshot(path); };
        host.dumpUi = [] { return engine::UI::DumpUi(); };
        return RunScript(script, host);
    }

    /// Scenes go first, so that their OnDisable steps save while every module still runs.
    void Stop() {
        engine::SceneManager::UnloadAll();
        AdsService::Install(nullptr);  // joins the advert worker
        engine::Engine::Reset(true);
        PlatformServices::Remove();
        engine::Renderer::Shutdown();
        engine::Audio::Shutdown();
        engine::Prefs::Close();
    }

private:
    const Options& options;
    FrameClock clock;
};

}  // namespace

namespace App {

int Main(int argc, char** argv) {
    ParsedOptions parsed = ParseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::cerr << "tunnel-street: " << parsed.error << "\n(see tunnel-street --help)\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << UsageText();
        return 0;
    }
    return Run(parsed.options);
}

int Run(const Options& options) {
    // The script is checked whole before anything starts.
    Script script;
    if (!options.script.empty()) {
        ParsedScript parsed = LoadScript(options.script);
        if (!parsed.error.empty()) {
            std::cerr << parsed.error << "\n";
            return 2;
        }
        script = std::move(parsed.script);
    }

    Game game(options);
    std::string error;
    if (!game.Start(error)) {
        std::cerr << "tunnel-street: " << error << "\n";
        game.Stop();
        return 2;
    }

    int status = 0;
    if (!options.script.empty()) {
        ScriptOutcome outcome = game.Play(script);
        if (outcome.status != 0) std::cerr << outcome.message << "\n";
        status = outcome.status;
    } else {
        game.Loop();
    }
    game.Stop();
    return status;
}

}  // namespace App
