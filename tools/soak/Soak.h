#pragma once
// Long seeded sessions of the bot playing game after game (game over,
// continues with the bag or a video, play again, home and back through the
// menu), with the game's invariants checked after every frame. A failure
// names the session's seed: `soak --first-seed SEED --sessions 1` plays the
// same session again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/bot/Bot.h"

namespace soak {

struct SessionDef {
    std::uint64_t seed = 1;
    /// Game overs to reach before the session ends.
    int games = 5;
    /// None: drawn from the seed (each skill in turn).
    std::optional<bot::Skill> skill;
    /// Bag saved before the first game.
    int bagBalls = 25;
    /// Where the session starts: the app's first scene, so that it comes in
    /// the whole way (title, login as a guest, menu, lesson) before its games.
    std::string firstScene = "Splash";
    /// A game still going after this much game time ends the session (a
    /// perfect player keeps scoring).
    double maxGameSeconds = 240;
};

struct SessionResult {
    std::uint64_t seed = 0;
    bot::Skill skill = bot::Skill::Perfect;
    int games = 0;
    double gameSeconds = 0;
    bot::BotStats stats;
    /// Scene names in the order first seen.
    std::vector<std::string> scenes;
    /// Each "seed S, game G, t T s: what"; empty when every check held.
    std::vector<std::string> failures;
};

/// What is checked after every frame. A check that fails adds a line to
/// `failures` and the session stops.
class Invariants {
public:
    /// `ballLife`: longest a ball may be in play, game seconds (a frame of
    /// slack on top); a ball lives two seconds.
    explicit Invariants(double ballLife = 2.0) : ballLife_(ballLife) {}

    /// Checks the state after a frame; false when something failed.
    bool Check(std::vector<std::string>& failures, const std::string& where);

private:
    double ballLife_;
    std::string scene_;
    const void* sceneObject_ = nullptr;
    int lastScore_ = -1;
    int lastBag_ = -1;
    bool sceneSettled_ = false;
    struct BallSeen {
        std::uint64_t id;
        double since;
    };
    std::vector<BallSeen> balls_;
};

SessionResult RunSession(const SessionDef& def);

}  // namespace soak
