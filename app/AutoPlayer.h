#pragma once
// A player that plays in the app's own frames, handed the game by a script
// (`bot on SKILL`, `bot off`). The bot (tools/bot) is such a player; the
// game binary links it in and registers its maker, so the app knows only
// this interface.
#include <cstdint>
#include <memory>
#include <string>

class AutoPlayer {
public:
    virtual ~AutoPlayer() = default;
    /// Called before each frame: feeds the frame's pointer input, if any.
    virtual void Tick() = 0;
};

namespace AutoPlayers {
/// Makes a player of a skill ("perfect", "good", "novice"); null for another name.
using Maker = std::unique_ptr<AutoPlayer> (*)(const std::string& skill, std::uint64_t seed);
void SetMaker(Maker maker);
/// Null when no player is linked into the program.
Maker GetMaker();
}  // namespace AutoPlayers
