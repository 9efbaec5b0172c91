// The bot as the game binary's script player (`bot on SKILL` in a script):
// linked straight into the binary, so that registering it cannot be left
// out by the linker.
#include "app/AutoPlayer.h"
#include "tools/bot/Bot.h"

namespace {

class BotPlayer : public AutoPlayer {
public:
    explicit BotPlayer(bot::Bot::Options options) : bot_(std::move(options)) {}
    void Tick() override { bot_.Tick(); }

private:
    bot::Bot bot_;
};

std::unique_ptr<AutoPlayer> MakeBotPlayer(const std::string& skill, std::uint64_t seed) {
    auto s = bot::SkillFromName(skill);
    if (!s) return nullptr;
    bot::Bot::Options options;
    options.skill = *s;
    options.seed = seed;
    return std::make_unique<BotPlayer>(options);
}

[[maybe_unused]] const bool kRegistered = (AutoPlayers::SetMaker(&MakeBotPlayer), true);

}  // namespace
