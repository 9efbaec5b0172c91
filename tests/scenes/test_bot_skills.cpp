// The bot's skills: seeded games at each skill on the same streets show the
// ramp (a perfect player scores every kick, a good one most, a novice few and
// loses within the first walkers), and the same seed plays the same game.
#include <gtest/gtest.h>

#include <string>

#include "tools/bot/Bot.h"

namespace {

// Checks the names and error profiles of the bot's skills, then plays short games with
// PlayFirstGame and compares kicks, nutmegs and scores. Skills are compared on the same seed, so a
// difference in result comes from the skill and not from the street. Each game is started from its
// skill, seed and one further number, and the last test relies on those being enough to repeat it.
TEST(BotSkills, NamesReadBackAndOthersAreRefused) {
    for (bot::Skill s : {bot::Skill::Perfect, bot::Skill::Good, bot::Skill::Novice})
        EXPECT_EQ(bot::SkillFromName(bot::SkillName(s)), s);
    // Names must match exactly: a capital letter or a trailing space is enough for a refusal.
    for (const char* bad : {"", "Perfect", "expert", "good "}) EXPECT_FALSE(bot::SkillFromName(bad)) << bad;
}

TEST(BotSkills, ErrorsGrowFromPerfectToNovice) {
    const bot::SkillProfile perfect = bot::ProfileOf(bot::Skill::Perfect);
    const bot::SkillProfile good = bot::ProfileOf(bot::Skill::Good);
    const bot::SkillProfile novice = bot::ProfileOf(bot::Skill::Novice);
    EXPECT_EQ(perfect.aimErrorPx, 0);
    EXPECT_EQ(perfect.timingErrorFrames, 0);
    EXPECT_EQ(perfect.reactionMedianFrames, 0);
    EXPECT_LT(perfect.aimErrorPx, good.aimErrorPx);
    EXPECT_LT(good.aimErrorPx, novice.aimErrorPx);
    EXPECT_LT(good.timingErrorFrames, novice.timingErrorFrames);
    EXPECT_LT(good.reactionMedianFrames, novice.reactionMedianFrames);
}

TEST(BotSkills, TheSameStreetsShowTheRamp) {
    int novicesOver = 0;
    for (std::uint64_t seed : {11, 12, 13}) {
        const bot::FirstGame perfect = bot::PlayFirstGame(bot::Skill::Perfect, seed, 40);
        const bot::FirstGame good = bot::PlayFirstGame(bot::Skill::Good, seed, 40);
        const bot::FirstGame novice = bot::PlayFirstGame(bot::Skill::Novice, seed, 40);
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A handful of kicks would make the comparisons below mean little, so a short game stops
        // the test here.
        ASSERT_GT(perfect.kicks, 10);
        EXPECT_FALSE(perfect.over);
        // One kick may go without a nutmeg: of 12 kicks, 11 have to score.
        EXPECT_GE(perfect.nutmegs, perfect.kicks - 1);
        EXPECT_GT(good.nutmegs, 0);
        // Strictly fewer, so a good player has to miss at least once on each street.
        EXPECT_LT(good.nutmegs, good.kicks);
        EXPECT_LT(good.score, perfect.score);
        EXPECT_LE(novice.score, good.score);
        // Adds one only when the novice's game ended, and did so in under 30 seconds. Two of the
        // three seeds are enough, which leaves room for one lucky novice.
        novicesOver += novice.over && novice.seconds < 30;
    }
    EXPECT_GE(novicesOver, 2) << "a novice loses within the first walkers";
}

TEST(BotSkills, ASeedPlaysTheSameGameAgain) {
    const bot::FirstGame a = bot::PlayFirstGame(bot::Skill::Good, 21, 25);
    const bot::FirstGame b = bot::PlayFirstGame(bot::Skill::Good, 21, 25);
    EXPECT_EQ(a.kicks, b.kicks);
    EXPECT_EQ(a.nutmegs, b.nutmegs);
    EXPECT_EQ(a.score, b.score);
}

}  // namespace
