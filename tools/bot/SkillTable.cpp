// bot-skills: plays seeded games at each skill and prints how they went, so
// that the difficulty ramp shows in numbers.
//
//   bot-skills [--skill NAME]... [--games N] [--first-seed S] [--max-seconds T]
//              [--rows]            one line per game: skill seed score seconds kicks
//   bot-skills --table FILE...     the table (median and quartiles) of such lines
//
// Every game is a fresh run (the first game of a player with a bag of 50
// balls and the game's own limits) that ends at its game over, or after
// --max-seconds of game time (a perfect player keeps scoring).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/bot/Bot.h"

namespace {

struct GameRow {
    std::string skill;
    std::uint64_t seed = 0;
    int score = 0;
    double seconds = 0;
    int kicks = 0;
};

GameRow PlayOne(bot::Skill skill, std::uint64_t seed, double maxSeconds) {
    const bot::FirstGame g = bot::PlayFirstGame(skill, seed, maxSeconds);
    return GameRow{bot::SkillName(skill), seed, g.score, g.seconds, g.kicks};
}

/// The value at fraction q of the sorted values (linear between neighbours).
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const std::size_t lo = std::size_t(at);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

void PrintTable(const std::vector<GameRow>& rows) {
    std::map<std::string, std::vector<GameRow>> bySkill;
    for (const GameRow& r : rows) bySkill[r.skill].push_back(r);
    std::printf("| Skill | Games | Score: 25%% / median / 75%% | Seconds: 25%% / median / 75%% | Kicks: 25%% / median / 75%% |\n");
    std::printf("| --- | --- | --- | --- | --- |\n");
    for (const char* skill : {"perfect", "good", "novice"}) {
        auto it = bySkill.find(skill);
        if (it == bySkill.end()) continue;
        std::vector<double> score, seconds, kicks;
        for (const GameRow& r : it->second) {
            score.push_back(r.score);
            seconds.push_back(r.seconds);
            kicks.push_back(r.kicks);
        }
        auto three = [](const std::vector<double>& v, const char* fmt) {
            char buf[96];
            std::snprintf(buf, sizeof buf, fmt, Quantile(v, 0.25), Quantile(v, 0.5), Quantile(v, 0.75));
            return std::string(buf);
        };
        std::printf("| %s | %zu | %s | %s | %s |\n", skill, it->second.size(),
                    three(score, "%.0f / %.0f / %.0f").c_str(), three(seconds, "%.0f / %.0f / %.0f").c_str(),
                    three(kicks, "%.0f / %.0f / %.0f").c_str());
    }
}

int Usage() {
    std::cerr << "usage: bot-skills [--skill perfect|good|novice]... [--games N] [--first-seed S] "
                 "[--max-seconds T] [--rows]\n       bot-skills --table FILE...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<bot::Skill> skills;
    int games = 200;
    std::uint64_t firstSeed = 1;
    double maxSeconds = 600;
    bool rows = false;
    std::vector<std::string> tables;
    bool table = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--skill") {
            const char* v = next();
            auto s = v ? bot::SkillFromName(v) : std::nullopt;
            if (!s) return Usage();
            skills.push_back(*s);
        } else if (a == "--games" || a == "--first-seed" || a == "--max-seconds") {
            const char* v = next();
            if (!v) return Usage();
            char* end = nullptr;
            const double n = std::strtod(v, &end);
            if (*end || n < 1) return Usage();
            if (a == "--games") games = int(n);
            else if (a == "--first-seed") firstSeed = std::uint64_t(n);
            else maxSeconds = n;
        } else if (a == "--rows") {
            rows = true;
        } else if (a == "--table") {
            table = true;
        } else if (table) {
            tables.push_back(a);
        } else {
            return Usage();
        }
    }
    if (table) {
        std::vector<GameRow> all;
        for (const std::string& f : tables) {
            std::ifstream in(f);
            if (!in) {
                std::cerr << "bot-skills: cannot read " << f << "\n";
                return 1;
            }
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream ls(line);
                GameRow r;
                if (ls >> r.skill >> r.seed >> r.score >> r.seconds >> r.kicks) all.push_back(r);
            }
        }
        PrintTable(all);
        return 0;
    }
    if (skills.empty()) skills = {bot::Skill::Perfect, bot::Skill::Good, bot::Skill::Novice};
    std::vector<GameRow> all;
    for (bot::Skill skill : skills)
        for (int g = 0; g < games; ++g) {
            GameRow r = PlayOne(skill, firstSeed + std::uint64_t(g), maxSeconds);
            if (rows) {
                std::printf("%s %llu %d %.1f %d\n", r.skill.c_str(), (unsigned long long)r.seed, r.score, r.seconds,
                            r.kicks);
                std::fflush(stdout);
            }
            all.push_back(r);
        }
    if (!rows) PrintTable(all);
    return 0;
}
