// The material for measuring the game's mix: a seeded run on a real audio
// device, played by the bot in real time (the street, bag taps, nutmegs,
// misses, hits, tyres, game overs and an interstitial), with the time and
// clip of every sound started written beside the recording. Skipped unless
// TUNNEL_SOUND_LEVELS_DIR is set; scripts/sound-levels runs it with SDL's
// disk audio driver under a virtual display and measures the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Boot.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/GameData.h"
#include "game/GameManagerGM.h"
#include "tools/bot/Bot.h"

namespace {

TEST(SoundLevels, ARecordedSessionWithItsSoundsTimed) {
    const char* env = std::getenv("TUNNEL_SOUND_LEVELS_DIR");
    if (!env) GTEST_SKIP() << "set TUNNEL_SOUND_LEVELS_DIR (scripts/sound-levels) to record";
    const std::filesystem::path dir(env);
    std::filesystem::create_directories(dir);

    BootDef boot;
    boot.headless = false;  // the audio device, on whatever SDL_AUDIODRIVER says
    boot.temporaryName = "tunnel-levels";
    boot.seed = 5;
    boot.firstScene = "Game";
    boot.adverts = BootDef::Adverts::House;
    boot.beforeFirstScene = [] {
        GameData bag;
        bag.TotalBallInStock = 40;
        FileManager::Save(bag, GameManagerGM::GameDataPath());
    };
    std::string error;
    // The device records from its opening, through the scene's build, while
    // the audio clock only runs with the frames.
    ASSERT_TRUE(Boot::Start(boot, &error)) << error;

    // A novice: nutmegs, misses, hits and tyres all come, and games end.
    bot::Bot::Options options;
    options.skill = bot::Skill::Novice;
    options.seed = 5;
    options.handTarget = 3;
    bot::Bot player(options);
    const std::set<std::string> wanted{"NutmegCheer", "SuccessNutmeg", "MissAww", "Hit1",         "Hit2",
                                       "Hit3",        "TyreHit",       "GameOverSting", "AdvertJingle"};
    const auto seenAll = [&] {
        std::set<std::string> seen;
        for (const auto& r : engine::Audio::History()) seen.insert(r.clipName);
        int hits = int(seen.count("Hit1") + seen.count("Hit2") + seen.count("Hit3"));
        for (const std::string& w : wanted)
            if (w.rfind("Hit", 0) != 0 && !seen.count(w)) return false;
        return hits > 0;
    };
    // Frames in real time, so the recording and the audio clock keep step.
    const auto start = std::chrono::steady_clock::now();
    // Per frame: the audio clock and how much the device has mixed so far
    // (the recording's own time), so the recording's time of a sound is
    // known exactly, however the device's pace and the frames' differ.
    std::vector<std::pair<double, double>> clockToReal;
    const auto mark = [&] { clockToReal.emplace_back(engine::Audio::Now(), engine::Audio::MixedSeconds()); };
    const auto frame = std::chrono::duration<double>(bot::HeadlessGame::kFrameTime);
    for (long n = 1; n <= 60L * 240 && !(n > 60L * 20 && seenAll()); ++n) {
        player.Tick();
        mark();
        engine::Engine::Frame(bot::HeadlessGame::kFrameTime);
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame * n));
    }
    // Two seconds of tail, so the last sound is recorded whole.
    for (int n = 0; n < 120; ++n) {
        mark();
        engine::Engine::Frame(bot::HeadlessGame::kFrameTime);
        std::this_thread::sleep_for(frame);
    }
    std::ofstream out(dir / "sounds.csv");
    out << "time,clip,volume,loop\n";
    for (const auto& r : engine::Audio::History()) {
        // The last frame that began at or before the sound's start.
        // Mixed from the first buffer after the frame it was started in.
        auto it = std::upper_bound(clockToReal.begin(), clockToReal.end(), std::pair{r.time, 1e300});
        const double at = it == clockToReal.begin() ? 0.0 : std::prev(it)->second;
        out << at << ',' << r.clipName << ',' << r.volume << ',' << (r.loop ? 1 : 0) << '\n';
    }
    EXPECT_TRUE(seenAll()) << "the session did not bring every sound";
    Boot::Stop();
}

}  // namespace
