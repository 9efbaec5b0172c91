// The benchmark: the real scenes in one process, on a seeded bag with the bot
// playing, drawn headless at the default 540x960 view. Each frame is timed in
// two halves (the simulation, everything up to drawing, and the drawing with
// its present), and every game frame is followed by one frame of the floor: a
// bare loop on the same renderer that clears, draws one full-screen picture
// and twenty sprites and presents. Drawing is reported as a ratio to the
// floor's median, because this machine's absolute times drift from run to
// run. Heap allocations are counted per frame on the main thread.
//
//   tunnel-bench [--short] [--game-only] [--check-partial] [--out DIR] [--readme README.md]
//   tunnel-bench --screenshots DIR    seeded screenshots of every scene
//
// --short is CI's run: a few frames of everything, which must finish and
// write its report; its figures are not judged. --game-only runs only the
// game's phases (play, pause, full field, game over), for a profiler.
// --check-partial draws every measured frame again, whole and by the
// renderer alone, and compares the pixels.
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Boot.h"
#include "ball/FootballHandler.h"
#include "ball/FootballSpawner.h"
#include "engine/ArtCache.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"
#include "field/CarManager.h"
#include "field/PlayerManager.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/GameData.h"
#include "game/GameManagerGM.h"
#include "online/AdsManager.h"
#include "scenes/WalkerAssets.h"
#include "tools/bench/Chart.h"
#include "tools/bench/CountingNew.h"
#include "tools/bot/Bot.h"

namespace fs = std::filesystem;
using Tolvar::Brisko::FootballHandler;
using Tolvar::Brisko::FootballSpawner;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBagBalls = 1000000;

double NowUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

std::uint64_t Allocs() { return bench::AllocationsOnThisThread(); }

// --- Figures ---

struct Percentiles {
    double median = 0, p99 = 0, p999 = 0, max = 0;
};

Percentiles Of(std::vector<double> v) {
    Percentiles p;
    if (v.empty()) return p;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, std::size_t(std::lround(q * double(v.size() - 1))))]; };
    p.median = at(0.5);
    p.p99 = at(0.99);
    p.p999 = at(0.999);
    p.max = v.back();
    return p;
}

/// The frames of one phase.
struct Phase {
    std::string name;
    std::vector<double> sim, draw, floor;  // microseconds
    std::vector<double> simAllocs, drawAllocs;
};

// --- The floor ---

/// A bare frame on the game's renderer: clear, one full-screen picture and
/// twenty sprites, each blended as a plain RGBA picture is, present. Its
/// textures are its own and fixed, so that it stays the same yardstick
/// whatever the engine's drawing does. It draws into a picture of the
/// output's size and format, not on the output, which keeps the game's last
/// frame as a player's screen would.
class Floor {
public:
    void Build() {
        SDL_Renderer* r = engine::RenderDevice::Get();
        const SDL_Rect view = engine::RenderDevice::ViewRect();
        // The output's own format, which blends as the output does.
        target_ = SDL_CreateTexture(r, engine::RenderDevice::OutputFormat(), SDL_TEXTUREACCESS_TARGET,
                                    engine::RenderDevice::OutputWidth(), engine::RenderDevice::OutputHeight());
        std::vector<Uint32> pixels(std::size_t(view.w) * view.h);
        for (int y = 0; y < view.h; ++y)
            for (int x = 0; x < view.w; ++x)
                pixels[std::size_t(y) * view.w + x] = 0xff000000u | Uint32((x * 255 / view.w) << 16) |
                                                       Uint32((y * 255 / view.h) << 8) | 0x60u;
        picture_ = Make(r, view.w, view.h, pixels, SDL_BLENDMODE_BLEND);
        const int s = view.w / 8;
        std::vector<Uint32> dot(std::size_t(s) * s);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const float dx = x - s / 2.0f, dy = y - s / 2.0f;
                const float d = std::sqrt(dx * dx + dy * dy) / (s / 2.0f);
                const Uint32 a = Uint32(std::clamp(1.0f - d, 0.0f, 1.0f) * 255.0f * 2.0f > 255 ? 255
                                        : std::clamp(1.0f - d, 0.0f, 1.0f) * 510.0f);
                dot[std::size_t(y) * s + x] = (a << 24) | 0xf0c040u;
            }
        sprite_ = Make(r, s, s, dot, SDL_BLENDMODE_BLEND);
        spriteSize_ = s;
    }

    void Free() {
        if (picture_) SDL_DestroyTexture(picture_);
        if (sprite_) SDL_DestroyTexture(sprite_);
        if (target_) SDL_DestroyTexture(target_);
        picture_ = sprite_ = target_ = nullptr;
    }

    /// One frame; its time in microseconds.
    double Frame() {
        SDL_Renderer* r = engine::RenderDevice::Get();
        const SDL_Rect view = engine::RenderDevice::ViewRect();
        const double t0 = NowUs();
        SDL_SetRenderTarget(r, target_);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, picture_, nullptr, &view);
        for (int i = 0; i < 20; ++i) {
            const int x = view.x + (i * 97 + frame_ * 3) % std::max(1, view.w - spriteSize_);
            const int y = view.y + (i * 181 + frame_ * 2) % std::max(1, view.h - spriteSize_);
            SDL_Rect dst{x, y, spriteSize_, spriteSize_};
            SDL_RenderCopy(r, sprite_, nullptr, &dst);
        }
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderPresent(r);
        ++frame_;
        return NowUs() - t0;
    }

private:
    static SDL_Texture* Make(SDL_Renderer* r, int w, int h, const std::vector<Uint32>& argb, SDL_BlendMode mode) {
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
        SDL_SetTextureBlendMode(t, mode);
        return t;
    }

    SDL_Texture* picture_ = nullptr;
    SDL_Texture* sprite_ = nullptr;
    SDL_Texture* target_ = nullptr;
    int spriteSize_ = 64;
    int frame_ = 0;
};

Floor gFloor;

/// --check-partial: every measured frame, drawn in part and with our own
/// blend, is compared with the same frame drawn whole by the renderer alone.
struct PartialCheck {
    bool on = false;
    long frames = 0, differing = 0;
    std::string first;
};
PartialCheck gPartialCheck;

void CheckPartial(const Phase& p) {
    const engine::Image drawn = engine::Renderer::CaptureFrame(false);  // nothing changed: draws nothing
    engine::Graphics::SetPartialRedrawEnabled(false);
    engine::Graphics::SetOwnBlendEnabled(false);
    const engine::Image whole = engine::Renderer::CaptureFrame(false);
    engine::Graphics::SetPartialRedrawEnabled(true);
    engine::Graphics::SetOwnBlendEnabled(true);
    ++gPartialCheck.frames;
    if (drawn.rgba == whole.rgba) return;
    if (gPartialCheck.differing++ > 0) return;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            if (std::memcmp(drawn.Pixel(x, y), whole.Pixel(x, y), 4) != 0) {
                gPartialCheck.first = p.name + " frame " + std::to_string(p.draw.size()) + ", pixel (" +
                                      std::to_string(x) + "," + std::to_string(y) + ")";
                return;
            }
}

/// One measured frame: simulation, drawing, then the floor's frame.
void Measure(Phase& p) {
    const std::uint64_t a0 = Allocs();
    const double t0 = NowUs();
    engine::Engine::Frame(kDt);
    const double t1 = NowUs();
    const std::uint64_t a1 = Allocs();
    engine::Renderer::RenderFrame();
    const double t2 = NowUs();
    const std::uint64_t a2 = Allocs();
    p.sim.push_back(t1 - t0);
    p.draw.push_back(t2 - t1);
    p.simAllocs.push_back(double(a1 - a0));
    p.drawAllocs.push_back(double(a2 - a1));
    p.floor.push_back(gFloor.Frame());
    if (gPartialCheck.on) CheckPartial(p);
}

/// A frame that is not measured (getting somewhere): no drawing.
void Skip() { engine::Engine::Frame(kDt); }

/// A player's tap on the clickable button of that name: pressed, a frame,
/// released. Nothing when there is no such button.
void Tap(const char* name) {
    engine::GameObject* button = engine::UI::FindClickableButton(name);
    if (!button) return;
    const engine::Vec2 at = engine::UI::CenterOf(button);
    engine::Input::PointerPress(at);
    Skip();
    engine::Input::PointerRelease(at);
}

GameManagerGM* Manager() { return GameManagerGM::Instance.get(); }

/// The active components of type T in the active scene.
template <class T>
std::vector<T*> FindActive() {
    std::vector<T*> out;
    engine::Scene* scene = engine::SceneManager::ActiveScene();
    if (!scene) return out;
    for (auto& obj : scene->objects())
        if (obj->activeInHierarchy())
            if (auto* c = obj->GetComponent<T>()) out.push_back(c);
    return out;
}

void SaveBag() {
    GameData bag;
    bag.TotalBallInStock = kBagBalls;
    FileManager::Save(bag, GameManagerGM::GameDataPath());
}

/// Loads a scene directly and returns its build time in microseconds.
double LoadNow(const std::string& name) {
    const double t0 = NowUs();
    engine::SceneManager::LoadSceneNow(name);
    return NowUs() - t0;
}

// --- Start-up (a child process per run) ---

/// The child: boots to the first presented frame, then loads each scene
/// once and prints the times as JSON. `spawnedAt` is the parent's monotonic
/// clock just before it started this process.
int ProbeStartup(double spawnedAt) {
    BootDef def;
    def.drawHeadlessFrames = true;
    def.temporaryName = "tunnel-bench";
    def.seed = 1;
    nlohmann::ordered_json out;
    std::string error;
    if (!Boot::Start(def, &error)) {
        std::cerr << "tunnel-bench: " << error << "\n";
        return 1;
    }
    engine::Engine::Frame(kDt);  // the render hook presents it
    out["firstFrameMs"] = (NowUs() - spawnedAt) / 1000.0;
    SaveBag();
    nlohmann::ordered_json loads = nlohmann::ordered_json::array();
    GameConstants::NextScene = "Start";
    for (const char* name : {"Splash", "Loading", "Login", "Start", "Game", "Game", "Gameover", "Game"}) {
        if (!engine::SceneManager::IsRegistered(name)) continue;
        const double us = LoadNow(name);
        engine::Engine::Frame(kDt);
        loads.push_back({{"scene", name}, {"ms", us / 1000.0}});
    }
    out["loads"] = loads;
    // Whether the run was really cold or warm: what the art cache read and made.
    const engine::ArtCache::Counts cache = engine::ArtCache::GetCounts();
    out["artCache"] = {{"read", cache.hits}, {"missing", cache.misses}, {"damaged", cache.damaged},
                       {"written", cache.writes}, {"built", field::WalkerBuilds()}};
    std::cout << out.dump() << std::endl;
    Boot::Stop();
    Boot::Shutdown();
    return 0;
}

/// Runs the probe in a child with XDG_CACHE_HOME at `cacheHome`.
nlohmann::json RunProbe(const std::string& self, const std::string& cacheHome) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_CACHE_HOME=", 0) != 0) envStrings.emplace_back(*e);
    envStrings.push_back("XDG_CACHE_HOME=" + cacheHome);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    char stamp[64];
    const double at = NowUs();
    std::snprintf(stamp, sizeof stamp, "%.3f", at);
    std::string probe = "--probe-startup";
    std::vector<char*> argv{const_cast<char*>(self.c_str()), probe.data(), stamp, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFd[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
    close(pipeFd[0]);
    if (rc != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    // The last line is the report; anything before it is the game's log.
    const auto last = text.find_last_of('{');
    const auto begin = text.rfind('\n', last);
    try {
        return nlohmann::json::parse(text.substr(begin == std::string::npos ? 0 : begin + 1));
    } catch (const std::exception&) {
        return {};
    }
}

// The benchmark's one boot: headless frames drawn, a temporary data folder, seed 1.
bool StartBenchRun() {
    BootDef def;
    def.drawHeadlessFrames = true;
    def.temporaryName = "tunnel-bench";
    def.seed = 1;
    std::string error;
    if (Boot::Start(def, &error)) return true;
    std::cerr << "tunnel-bench: " << error << "\n";
    Boot::Stop();
    return false;
}

// --- Screenshots (to compare the pictures before and after a cut) ---

/// The same seeded states every time: the title at several moments, the
/// loading screen, the login and start screens, the lesson, the game after a
/// few seconds of the bot's play, its pause screen, a full field, the game
/// over, and the house adverts over the menu. Every frame on the way is drawn,
/// as a player's would be, so the pictures show what the frames drew.
int Screenshots(const std::string& dir) {
    if (!StartBenchRun()) return 1;
    fs::create_directories(dir);
    int failures = 0;
    auto shot = [&](const std::string& name) {
        if (!engine::Renderer::SaveScreenshot((fs::path(dir) / (name + ".png")).string())) ++failures;
    };
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i) Skip();
    };
    LoadNow("Splash");
    int at = 0;
    for (int f : {1, 20, 45, 90, 150, 200}) {
        frames(f - at);
        at = f;
        shot(f == 45 ? "Splash" : "Splash-" + std::to_string(f));
    }
    GameConstants::NextScene = "Start";
    LoadNow("Loading");
    shot("Loading");
    for (const char* name : {"Login", "Start"}) {
        LoadNow(name);
        frames(45);
        shot(name);
    }
    frames(155);
    shot("Start-200");
    LoadNow("Tutorial");
    frames(60);
    shot("Tutorial");
    frames(240);
    shot("Tutorial-300");
    SaveBag();
    GameConstants::SetGocrazy(true);
    LoadNow("Game");
    bot::Bot player;
    for (int i = 0; i < 400; ++i) {
        player.Tick();
        Skip();
    }
    shot("Game");
    engine::Input::BackKey(true);
    Skip();
    engine::Input::BackKey(false);
    frames(60);
    shot("Pause");
    frames(120);
    shot("Pause-180");
    if (engine::UI::FindClickableButton("playButton")) {
        Tap("playButton");
        frames(10);
    }
    engine::Time::timeScale = 1;
    LoadNow("Game");
    Skip();
    bot::Bot fieldBot;
    for (long i = 0; i < 60L * 60 * 20 && GameConstants::GameScore <= 25; ++i) {
        fieldBot.Tick();
        Skip();
    }
    for (int i = 0; i < 300; ++i) {
        fieldBot.Tick();
        Skip();
    }
    shot("FullField");
    LoadNow("Gameover");
    frames(120);
    shot("Gameover");
    Boot::Stop();

    // The house adverts, in front of the start menu.
    BootDef def;
    def.drawHeadlessFrames = true;
    def.temporaryName = "tunnel-bench";
    def.seed = 1;
    def.adverts = BootDef::Adverts::House;
    def.firstScene = "Start";
    std::string error;
    if (!Boot::Start(def, &error)) {
        std::cerr << "tunnel-bench: " << error << "\n";
        ++failures;
    } else {
        frames(120);
        if (AdsManager* ads = AdsManager::Instance.get()) {
            ads->ShowInterstitialAd();
            frames(30);
            shot("Advert-interstitial");
            frames(300);
            shot("Advert-interstitial-closable");
            Tap("advertClose");
            frames(300);
            ads->ShowRewardBasedVideo([] {});
            frames(30);
            shot("Advert-rewarded");
        } else {
            ++failures;
        }
        Boot::Stop();
    }
    Boot::Shutdown();
    return failures == 0 ? 0 : 1;
}

// --- The run ---

struct Options {
    bool shortRun = false;
    bool gameOnly = false;
    std::string outDir = "bench-out";
    std::string readme;
};

struct Run {
    Options o;
    int frames = 3000;       // per phase
    int scaleFrames = 240;   // per scaling point
    int saves = 200;
    std::vector<Phase> phases;
    nlohmann::ordered_json report;

    Phase& NewPhase(const std::string& name) {
        phases.push_back({});
        phases.back().name = name;
        return phases.back();
    }

    /// A front-end scene: measured while it stays the active scene.
    void FrontEnd(const std::string& name) {
        if (!engine::SceneManager::IsRegistered(name)) return;
        LoadNow(name);
        Phase& p = NewPhase(name);
        for (int i = 0; i < frames; ++i) {
            Phase probe;
            Measure(probe);
            if (engine::SceneManager::ActiveSceneName() != name) break;  // left: that frame was a load
            p.sim.push_back(probe.sim[0]);
            p.draw.push_back(probe.draw[0]);
            p.floor.push_back(probe.floor[0]);
            p.simAllocs.push_back(probe.simAllocs[0]);
            p.drawAllocs.push_back(probe.drawAllocs[0]);
        }
    }

    /// One extra ball kicked from the launcher straight up the field, a little to the side.
    static void KickExtraBall(int i) {
        const auto spawners = FindActive<FootballSpawner>();
        FootballSpawner* spawner = spawners.empty() ? nullptr : spawners[0];
        if (!spawner || !spawner->PlayerPrefab) return;
        engine::GameObject* ball = engine::Instantiate(spawner->PlayerPrefab, spawner->transform()->position());
        if (!ball) return;
        if (auto* h = ball->GetComponent<FootballHandler>()) {
            h->SetDirection({float((i * 37) % 21 - 10) * 0.08f, 3.0f, 0});
            h->SetSpeed(spawner->PlayerSpeed);
        }
    }

    void Play() {
        SaveBag();
        GameConstants::SetGocrazy(true);
        LoadNow("Game");
        bot::Bot player;
        for (int i = 0; i < 60; ++i) {
            player.Tick();
            Skip();
        }
        Phase& play = NewPhase("Game: play");
        for (int i = 0; i < frames && GameConstants::GameScore < 25; ++i) {
            player.Tick();
            Measure(play);
        }

        // The pause screen, from the back key.
        engine::Input::BackKey(true);
        Skip();
        engine::Input::BackKey(false);
        Skip();
        Phase& pause = NewPhase("Game: pause");
        for (int i = 0; i < frames; ++i) Measure(pause);

        // A full field: the bot plays on, undrawn, past 25 points (the short
        // run starts there instead), then several balls fly at once.
        // Resumed by its button, as a player would (it puts time and swiping back).
        if (engine::UI::FindClickableButton("playButton")) {
            Tap("playButton");
            for (int i = 0; i < 10; ++i) Skip();
        }
        engine::Time::timeScale = 1;
        LoadNow("Game");
        Skip();  // the game starts from 0 points in its first frame
        if (o.shortRun) GameConstants::GameScore = 26;
        bot::Bot fieldBot;
        for (long i = 0; i < 60L * 60 * 20 && GameConstants::GameScore <= 25; ++i) {
            fieldBot.Tick();
            Skip();
        }
        for (int i = 0; i < (o.shortRun ? 120 : 600); ++i) {
            fieldBot.Tick();
            Skip();
        }
        Phase& full = NewPhase("Game: full field");
        for (int i = 0; i < frames && engine::SceneManager::ActiveSceneName() == "Game"; ++i) {
            fieldBot.Tick();
            if (i % 20 == 0) {
                KickExtraBall(i / 20);
                // The extra balls are the benchmark's, not the player's: a
                // miss of theirs must not end the game.
                if (GameManagerGM* gm = Manager(); gm && gm->HandBalls < 5) gm->HandBalls = 5;
            }
            Measure(full);
        }
        report["fullFieldScore"] = GameConstants::GameScore;

        LoadNow("Gameover");
        Phase& over = NewPhase("Gameover");
        for (int i = 0; i < frames && engine::SceneManager::ActiveSceneName() == "Gameover"; ++i) Measure(over);
    }

    void Saves() {
        SaveBag();
        LoadNow("Game");
        for (int i = 0; i < 30; ++i) Skip();
        GameManagerGM* gm = Manager();
        std::vector<double> save, load, durable;
        for (int i = 0; i < saves && gm; ++i) {
            gm->gameData.TotalBallInStock = kBagBalls - i;
            const double t0 = NowUs();
            gm->SaveGameData();
            const double t1 = NowUs();
            engine::Platform::WaitForPendingWrites();
            const double t2 = NowUs();
            auto loaded = FileManager::Load<GameData>(GameManagerGM::GameDataPath());
            const double t3 = NowUs();
            save.push_back(t1 - t0);
            durable.push_back(t2 - t0);
            load.push_back(t3 - t2);
            if (!loaded || loaded->TotalBallInStock != kBagBalls - i) report["saveMismatch"] = true;
        }
        auto js = [](const Percentiles& p) {
            return nlohmann::ordered_json{{"median", p.median}, {"p99", p.p99}, {"max", p.max}};
        };
        report["saveUs"] = {{"onTheFrame", js(Of(save))}, {"untilDurable", js(Of(durable))}, {"load", js(Of(load))}};
    }

    /// The frame cost (simulation + drawing, microseconds) with the field set
    /// to so many walkers, vehicles and balls.
    double ScalePoint(int walkers, int vehicles, int balls) {
        SaveBag();
        LoadNow("Game");
        for (int i = 0; i < 30; ++i) Skip();
        GameManagerGM* gm = Manager();
        if (!gm) return 0;
        for (std::size_t i = 0; i < gm->playerManagers.size(); ++i)
            gm->playerManagers[i]->gameObject()->SetActive(int(i) < walkers);
        for (std::size_t i = 0; i < gm->carManagers.size(); ++i)
            gm->carManagers[i]->gameObject()->SetActive(int(i) < vehicles);
        Phase p;
        for (int i = 0; i < scaleFrames; ++i) {
            // Balls live about two seconds: top the number up as they go.
            if (balls > 0 && i % 30 == 0) {
                const int flying = int(FindActive<FootballHandler>().size());
                for (int k = flying; k < balls; ++k) KickExtraBall(k);
            }
            Measure(p);
        }
        std::vector<double> total(p.sim.size());
        for (std::size_t i = 0; i < total.size(); ++i) total[i] = p.sim[i] + p.draw[i];
        return Of(total).median;
    }

    void Scaling() {
        nlohmann::ordered_json s;
        for (int w : {0, 2, 4, 8}) s["walkers"][std::to_string(w)] = ScalePoint(w, 0, 0);
        for (int v : {0, 1, 2, 3, 4}) s["vehicles"][std::to_string(v)] = ScalePoint(0, v, 0);
        for (int b : {1, 10, 100}) s["balls"][std::to_string(b)] = ScalePoint(0, 0, b);
        report["scalingUs"] = s;
    }
};

nlohmann::ordered_json PhaseJson(const Phase& p) {
    auto js = [](const Percentiles& q) {
        return nlohmann::ordered_json{{"median", q.median}, {"p99", q.p99}, {"p999", q.p999}, {"max", q.max}};
    };
    const double floorMedian = std::max(1e-9, Of(p.floor).median);
    const Percentiles d = Of(p.draw);
    const Percentiles sa = Of(p.simAllocs), da = Of(p.drawAllocs);
    return {{"name", p.name},
            {"frames", p.sim.size()},
            {"simUs", js(Of(p.sim))},
            {"drawUs", js(d)},
            {"floorUs", js(Of(p.floor))},
            {"drawToFloor", {{"median", d.median / floorMedian}, {"p99", d.p99 / floorMedian},
                             {"p999", d.p999 / floorMedian}}},
            {"allocsPerFrame", {{"simMedian", sa.median}, {"simMax", sa.max},
                                {"drawMedian", da.median}, {"drawMax", da.max}}}};
}

std::string Table(const nlohmann::ordered_json& r) {
    std::ostringstream t;
    char line[512];
    t << "| Phase | Frames | Sim median / p99 / p99.9 (us) | Draw median / p99 / p99.9 (x floor) | "
         "Allocs sim / draw (median, max) |\n";
    t << "| --- | ---: | ---: | ---: | ---: |\n";
    for (const auto& p : r["phases"]) {
        std::snprintf(line, sizeof line, "| %s | %d | %.0f / %.0f / %.0f | %.2f / %.2f / %.2f | %.0f, %.0f / %.0f, %.0f |\n",
                      p["name"].get<std::string>().c_str(), p["frames"].get<int>(), p["simUs"]["median"].get<double>(),
                      p["simUs"]["p99"].get<double>(), p["simUs"]["p999"].get<double>(),
                      p["drawToFloor"]["median"].get<double>(), p["drawToFloor"]["p99"].get<double>(),
                      p["drawToFloor"]["p999"].get<double>(), p["allocsPerFrame"]["simMedian"].get<double>(),
                      p["allocsPerFrame"]["simMax"].get<double>(), p["allocsPerFrame"]["drawMedian"].get<double>(),
                      p["allocsPerFrame"]["drawMax"].get<double>());
        t << line;
    }
    std::snprintf(line, sizeof line, "\nFloor frame: median %.0f us.\n", r["floorMedianUs"].get<double>());
    t << line;
    if (r.contains("startup")) {
        const auto& s = r["startup"];
        auto first = [](const nlohmann::json& j) { return j.is_object() ? j.value("firstFrameMs", -1.0) : -1.0; };
        std::snprintf(line, sizeof line, "Start to the first presented frame: cold %.0f ms, warm %.0f ms.\n",
                      first(s["cold"]), first(s["warm"]));
        t << line;
        for (const char* run : {"cold", "warm"}) {
            if (!s[run].is_object() || !s[run].contains("loads")) continue;
            const auto& c = s[run]["artCache"];
            std::snprintf(line, sizeof line,
                          "Scene loads (%s: %d art cache files read, %d stored, %d walkers drawn; ms):", run,
                          c.value("read", -1), c.value("written", -1), c.value("built", -1));
            t << line;
            for (const auto& l : s[run]["loads"]) {
                std::snprintf(line, sizeof line, " %s %.1f;", l["scene"].get<std::string>().c_str(),
                              l["ms"].get<double>());
                t << line;
            }
            t << "\n";
        }
    }
    if (r.contains("saveUs")) {
        const auto& s = r["saveUs"];
        std::snprintf(line, sizeof line,
                      "Record save on the frame: median %.0f us, max %.0f us; until durable: median %.0f us; "
                      "load: median %.0f us.\n",
                      s["onTheFrame"]["median"].get<double>(), s["onTheFrame"]["max"].get<double>(),
                      s["untilDurable"]["median"].get<double>(), s["load"]["median"].get<double>());
        t << line;
    }
    if (r.contains("scalingUs")) {
        t << "Frame cost, sim + draw median (us):";
        for (const char* k : {"walkers", "vehicles", "balls"}) {
            t << " " << k;
            for (const auto& [n, v] : r["scalingUs"][k].items()) {
                std::snprintf(line, sizeof line, " %s: %.0f", n.c_str(), v.get<double>());
                t << line;
            }
            t << ";";
        }
        t << "\n";
    }
    return t.str();
}

/// Replaces the README's text between the benchmark markers with the table.
bool UpdateReadme(const std::string& path, const std::string& table) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    const std::string begin = "<!-- bench:begin -->", end = "<!-- bench:end -->";
    const auto b = text.find(begin), e = text.find(end);
    if (b == std::string::npos || e == std::string::npos || e < b) {
        std::cerr << "tunnel-bench: " << path << " has no " << begin << " ... " << end << " section\n";
        return false;
    }
    text = text.substr(0, b + begin.size()) + "\n" + table + text.substr(e);
    std::ofstream(path) << text;
    return true;
}

int Main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--probe-startup" && i + 1 < argc) return ProbeStartup(std::atof(argv[i + 1]));
        if (a == "--screenshots" && i + 1 < argc) return Screenshots(argv[i + 1]);
        if (a == "--short") o.shortRun = true;
        else if (a == "--game-only") o.gameOnly = true;
        else if (a == "--check-partial") gPartialCheck.on = true;
        else if (a == "--out" && i + 1 < argc) o.outDir = argv[++i];
        else if (a == "--readme" && i + 1 < argc) o.readme = argv[++i];
        else {
            std::cerr << "usage: tunnel-bench [--short] [--game-only] [--check-partial] [--out DIR] [--readme README.md]\n";
            return 2;
        }
    }
    if (o.gameOnly && !o.readme.empty()) {
        std::cerr << "tunnel-bench: --readme takes a full run, not --game-only\n";
        return 2;
    }
    std::error_code ec;
    fs::create_directories(o.outDir, ec);

    Run run;
    run.o = o;
    if (o.shortRun) {
        run.frames = 40;
        run.scaleFrames = 10;
        run.saves = 10;
    }

    // Start-up first, in children: cold (an empty cache folder), then warm.
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    std::string cacheHome = (fs::temp_directory_path() / "tunnel-bench-cache-XXXXXX").string();
    if (!mkdtemp(cacheHome.data())) cacheHome.clear();
    if (!cacheHome.empty() && !o.gameOnly) {
        run.report["startup"]["cold"] = RunProbe(self, cacheHome);
        run.report["startup"]["warm"] = RunProbe(self, cacheHome);
        // The measured run reads the art the probes stored, never the user's cache.
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    }

    if (!StartBenchRun()) return 1;
    engine::Log::SetQuiet(true);
    // The frames are drawn by Measure, apart from the simulation.
    engine::Engine::SetRenderHook(nullptr);
    gFloor.Build();

    if (!o.gameOnly)
        for (const char* name : {"Splash", "Loading", "Login", "Start", "Tutorial"}) {
            GameConstants::NextScene = "Start";
            run.FrontEnd(name);
        }
    run.Play();
    if (!o.gameOnly) {
        run.Saves();
        run.Scaling();
    }

    nlohmann::ordered_json phases = nlohmann::ordered_json::array();
    std::vector<double> allFloor;
    std::vector<bench::ChartPhase> chart;
    for (const Phase& p : run.phases) {
        if (p.sim.empty()) continue;
        phases.push_back(PhaseJson(p));
        allFloor.insert(allFloor.end(), p.floor.begin(), p.floor.end());
        chart.push_back({p.name, p.sim, p.draw, p.floor});
    }
    run.report["phases"] = phases;
    run.report["floorMedianUs"] = Of(allFloor).median;
    run.report["short"] = o.shortRun;

    gFloor.Free();
    engine::Log::SetQuiet(false);
    Boot::Stop();
    Boot::Shutdown();
    if (!cacheHome.empty()) fs::remove_all(cacheHome, ec);

    const std::string table = Table(run.report);
    std::cout << table;
    std::ofstream(fs::path(o.outDir) / "bench.json") << run.report.dump(2) << "\n";
    std::ofstream(fs::path(o.outDir) / "bench.md") << table;
    const std::string png = (fs::path(o.outDir) / "bench.png").string();
    if (!bench::DrawChart(chart, png)) {
        std::cerr << "tunnel-bench: could not write " << png << "\n";
        return 1;
    }
    std::cout << "report: " << o.outDir << "/bench.json, bench.md, bench.png\n";
    if (gPartialCheck.on) {
        std::cout << "partial redraw: " << gPartialCheck.frames << " frames compared with the whole frame, "
                  << gPartialCheck.differing << " differ"
                  << (gPartialCheck.first.empty() ? "" : " (first: " + gPartialCheck.first + ")") << "\n";
        if (gPartialCheck.differing) return 1;
    }
    if (!o.readme.empty() && !UpdateReadme(o.readme, table)) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return Main(argc, argv); }
