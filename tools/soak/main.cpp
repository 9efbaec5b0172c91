// soak: seeded sessions of the bot, each playing several games end to end,
// with the invariants checked after every frame (tools/soak/Soak.h).
//
//   soak [--sessions N] [--games G] [--first-seed S] [--skill NAME]
//
// Prints one line per session and a summary; exit status 1 when a check
// failed (each failure names the seed that plays it again), 2 for a bad
// command line.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/Boot.h"
#include "tools/soak/Soak.h"

int main(int argc, char** argv) {
    int sessions = 10;
    soak::SessionDef def;
    std::uint64_t first = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        char* end = nullptr;
        const long long n = v ? std::strtoll(v, &end, 10) : 0;
        const bool number = v && *end == 0 && n >= 1;
        if (a == "--skill" && v && bot::SkillFromName(v)) def.skill = bot::SkillFromName(v);
        else if (a == "--sessions" && number) sessions = int(n);
        else if (a == "--games" && number) def.games = int(n);
        else if (a == "--first-seed" && number) first = std::uint64_t(n);
        else {
            std::cerr << "usage: soak [--sessions N] [--games G] [--first-seed S] [--skill perfect|good|novice]\n";
            return 2;
        }
        ++i;
    }
    int games = 0, failed = 0;
    double seconds = 0;
    for (int s = 0; s < sessions; ++s) {
        def.seed = first + std::uint64_t(s);
        // A crash report (a sanitizer's) follows this line, so it names the seed.
        std::fprintf(stderr, "soak: session seed %llu\n", (unsigned long long)def.seed);
        const soak::SessionResult r = soak::RunSession(def);
        games += r.games;
        seconds += r.gameSeconds;
        const bot::BotStats& st = r.stats;
        std::printf("seed %llu %s: %d games, %.0f s, %d kicks, %d nutmegs, continues %d bag %d video, "
                    "%d play again, %d home, %d adverts closed, scenes%s%s\n",
                    (unsigned long long)r.seed, bot::SkillName(r.skill), r.games, r.gameSeconds, st.kicks,
                    st.nutmegs, st.bagContinues, st.videoContinues, st.playAgains, st.homes, st.advertsClosed,
                    [&] {
                        std::string list;
                        for (const std::string& n : r.scenes) list += " " + n;
                        return list;
                    }().c_str(),
                    r.failures.empty() ? "" : "  FAILED");
        for (const std::string& f : r.failures) std::printf("  %s\n", f.c_str());
        failed += !r.failures.empty();
        std::fflush(stdout);
    }
    Boot::Shutdown();
    std::printf("soak: %d sessions, %d games, %.0f game seconds, %d failed\n", sessions, games, seconds, failed);
    return failed ? 1 : 0;
}
