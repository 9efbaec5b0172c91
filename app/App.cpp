#include "app/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "app/AutoPlayer.h"
#include "app/Boot.h"
#include "app/Options.h"
#include "app/Script.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/Renderer.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UI.h"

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
        : fixed(o.headless || o.fixedDt.has_value()), fixedDt(o.FrameTime()), last(Clock::now()) {
        // Real time shows a background load as fast as it really goes.
        engine::SceneManager::loadsByFrames = fixed;
    }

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

    /// Everything up to the first scene; false when something is missing.
    bool Start(std::string& error) {
        BootDef def;
        def.headless = options.headless;
        def.windowWidth = options.windowWidth;
        def.windowHeight = options.windowHeight;
        def.drawHeadlessFrames = true;
        def.device = BootDef::Device::Desktop;
        def.deviceId = options.deviceId;
        def.network = options.network;
        def.dataDir = options.dataDir;
        def.seed = options.seed;
        def.now = options.now;
        def.loadSettings = true;
        def.settingsFile = options.settingsFile;
        def.adverts = options.ads == Options::Ads::None   ? BootDef::Adverts::None
                      : options.ads == Options::Ads::Fail ? BootDef::Adverts::HouseNoFill
                                                          : BootDef::Adverts::House;
        def.online = BootDef::Online::Chosen;
        def.firstScene = options.scene;
        return Boot::Start(def, &error);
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
            if (engine::Engine::QuitRequested()) return;
            if (player) player->Tick();
            Frame();
        };
        host.setBot = [this](const std::string& skill) {
            if (skill == "off") {
                player.reset();
                return true;
            }
            AutoPlayers::Maker make = AutoPlayers::GetMaker();
            if (!make) return false;
            // The run's seed, so that a seeded run with the bot repeats too.
            player = make(skill, options.seed.value_or(1));
            return player != nullptr;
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
        host.typeText = [](const std::string& text) {
            if (!engine::TextField::Focused()) return false;
            engine::Input::TypeText(text);
            return true;
        };
        return RunScript(script, host);
    }

    void Stop() {
        Boot::Stop();
        Boot::Shutdown();
    }

private:
    const Options& options;
    FrameClock clock;
    /// The bot, while a script has handed it the game.
    std::unique_ptr<AutoPlayer> player;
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
    // Before SDL starts: it would put in handlers of its own that only post
    // a quit event, which a headless run never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    engine::Platform::QuitOnStopSignals();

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
    // The start resets the engine's quit request; a signal that came meanwhile still counts.
    if (!engine::Platform::StopSignalName().empty()) engine::Engine::RequestQuit();

    int status = 0;
    if (!options.script.empty()) {
        ScriptOutcome outcome = game.Play(script);
        if (outcome.status != 0) std::cerr << outcome.message << "\n";
        status = outcome.status;
    } else {
        game.Loop();
    }
    if (std::string signal = engine::Platform::StopSignalName(); !signal.empty())
        engine::Log::Info(signal + " received: quitting");
    game.Stop();
    return status;
}

}  // namespace App
