// The script parser, in process: every command's accepted and refused forms.
#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/Script.h"

// Parses one text and compares the commands by index with a table, so a line added to the text
// needs its kind at the same place in `kinds`, and the indexes further down move.
TEST(ScriptParse, AcceptsEveryCommandForm) {
    const std::string text =
        "wait 0.5\nframes 3\npress 1 2\nmove 3 4\nrelease\nrelease 5 6\ntap 7 8\nswipe 1 2 3 4 0.2\n"
        "key back 1\nclock +1d2h30m\nclock 2024-02-29T23:59:59\ndump-state a.json\nexpect-scene Start\n"
        "click playButton\nscreenshot a.png\ndump-ui b.json   # trailing comment\n   # only a comment\n\n"
        "bot on good\nbot off\nquit\n";
    ParsedScript p = ParseScript(text, "s.txt");
    ASSERT_EQ(p.error, "");
    using K = ScriptCommand::Kind;
    // Both forms of `release` share a kind and differ in hasPosition, and both forms of `bot`
    // differ in their text. `clock` gives two kinds, depending on whether its argument is an
    // offset or a date.
    const std::vector<K> kinds = {K::Wait, K::Frames, K::Press, K::Move, K::Release, K::Release, K::Tap,
                                  K::Swipe, K::KeyBack, K::ClockAdvance, K::ClockSet, K::DumpState,
                                  K::ExpectScene, K::Click, K::Screenshot, K::DumpUi, K::Bot, K::Bot, K::Quit};
    // Fatal on a mismatch, since the loop and the fixed indexes below would otherwise read past
    // the end.
    ASSERT_EQ(p.script.commands.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(p.script.commands[i].kind, kinds[i]) << i;
    const auto& c = p.script.commands;
    EXPECT_FALSE(c[4].hasPosition);
    EXPECT_TRUE(c[5].hasPosition);
    // For `swipe 1 2 3 4 0.2`, `b` holds the second point, so its x is 3 and the last number is
    // the duration.
    EXPECT_EQ(c[7].b.x, 3);
    EXPECT_EQ(c[7].seconds, 0.2);
    // 86400 + 7200 + 1800 = 95400 seconds.
    EXPECT_EQ(c[9].clockSeconds, 86400 + 2 * 3600 + 30 * 60);
    // 2024 is a leap year, so 29 February is valid; the refusal test has 30 February as its
    // counterpart.
    EXPECT_EQ(c[10].clockTime.ToIso(), "2024-02-29T23:59:59");
    // The comment and the spaces before it are not part of the path.
    EXPECT_EQ(c[15].text, "b.json");
    EXPECT_EQ(c[16].text, "good");
    EXPECT_EQ(c[17].text, "off");
    EXPECT_EQ(c[18].line, 21);
}

TEST(ScriptParse, TypeTakesTheRestOfTheLine) {
    // Spaces and tabs around the text are dropped, those inside it stay, and a trailing comment is
    // cut off. Non-ASCII letters come through unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"type Ana", "Ana"},
        {"type   Ana Lee  ", "Ana Lee"},
        {"type ana@example.org # the address", "ana@example.org"},
        {"\ttype Zoë\t", "Zoë"},
    };
    for (const auto& [line, text] : cases) {
        ParsedScript p = ParseScript(line, "s.txt");
        ASSERT_EQ(p.error, "") << line;
        ASSERT_EQ(p.script.commands.size(), 1u);
        EXPECT_EQ(p.script.commands[0].kind, ScriptCommand::Kind::Type);
        EXPECT_EQ(p.script.commands[0].text, text) << line;
    }
    EXPECT_EQ(ParseScript("type", "s.txt").error, "s.txt:1: usage: type TEXT");
    // Once the comment is cut off nothing is left, so this gives the same error as a bare `type`.
    EXPECT_EQ(ParseScript("type   # nothing", "s.txt").error, "s.txt:1: usage: type TEXT");
}

TEST(ScriptParse, RefusesBadLinesWithTheirLineNumber) {
    // An entry may be only the start of the message. Among the refused are a zero swipe time, a
    // number with trailing letters, surplus arguments and a bot level in the wrong case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"jump", "s.txt:1: unknown command 'jump'"},
        {"frames 1\nframes -1", "s.txt:2: usage: frames N"},
        {"frames 1.5", "s.txt:1: usage: frames N"},
        {"wait", "s.txt:1: usage: wait SECONDS"},
        {"wait -1", "s.txt:1: usage: wait SECONDS"},
        {"wait 1x", "s.txt:1: usage: wait SECONDS"},
        {"press 1", "s.txt:1: usage: press X Y"},
        {"release 1", "s.txt:1: usage: release [X Y]"},
        {"swipe 1 2 3 4 0", "s.txt:1: usage: swipe"},
        {"key home 1", "s.txt:1: usage: key back SECONDS"},
        {"clock +1x", "s.txt:1: clock:"},
        {"clock 2024-02-30T00:00:00", "s.txt:1: clock:"},
        {"dump-state", "s.txt:1: usage: dump-state PATH"},
        {"click a b", "s.txt:1: usage: click NAME"},
        {"quit now", "s.txt:1: usage: quit"},
        {"bot", "s.txt:1: usage: bot on perfect|good|novice | bot off"},
        {"bot on", "s.txt:1: usage: bot on"},
        {"bot on expert", "s.txt:1: usage: bot on"},
        {"bot on Good", "s.txt:1: usage: bot on"},
        {"bot off now", "s.txt:1: usage: bot on"},
        {"bot good", "s.txt:1: usage: bot on"},
    };
    for (const auto& [text, message] : cases) {
        ParsedScript p = ParseScript(text, "s.txt");
        // Compares just the first message.size() characters. substr copes with an error shorter
        // than that, so a missing error shows as a mismatch and does not throw.
        EXPECT_EQ(p.error.substr(0, message.size()), message) << text << " -> " << p.error;
        // Nothing is kept on an error, not even the valid `frames 1` before the bad second line.
        EXPECT_TRUE(p.script.commands.empty());
    }
}

TEST(ScriptParse, ClockOffsets) {
    // An offset needs a sign, a unit after each number, and units from large to small without
    // repeats: +1h1d and +1h1h are refused. +1d2h3m4s is 86400 + 7200 + 180 + 4 = 93784. nullopt
    // marks a refused form.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"+1d", 86400},       {"+2h30m", 9000},  {"+90s", 90},    {"-1h", -3600},
        {"+1d2h3m4s", 93784}, {"+", std::nullopt}, {"1d", std::nullopt}, {"+1h1d", std::nullopt},
        {"+1h1h", std::nullopt}, {"+d", std::nullopt}, {"+1", std::nullopt}, {"+1w", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(ParseClockOffset(text), want) << text;
}

TEST(Options, ParsesEveryOption) {
    const char* argv[] = {"tunnel-street", "--headless", "--data-dir", "/tmp/d", "--device-id", "abc",
                          "--seed", "42", "--fixed-dt", "0.02", "--now", "2024-01-02T03:04:05",
                          "--network", "offline", "--scene", "Game", "--script", "s.txt",
                          "--exit-after", "2.5", "--window", "360x640"};
    // The count includes the program name in argv[0], as in main.
    ParsedOptions p = ParseOptions(int(std::size(argv)), argv);
    // Fatal, because `now` is dereferenced below and is worth reading only after a successful
    // parse.
    ASSERT_EQ(p.error, "");
    const Options& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.deviceId, "abc");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_FLOAT_EQ(o.FrameTime(), 0.02f);
    EXPECT_EQ(o.now->ToIso(), "2024-01-02T03:04:05");
    EXPECT_EQ(o.network, engine::DesktopDeviceDef::Network::Offline);
    EXPECT_EQ(o.scene, "Game");
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.exitAfter, 2.5);
    EXPECT_EQ(o.windowWidth, 360);
    EXPECT_EQ(o.windowHeight, 640);

    const char* none[] = {"tunnel-street"};
    // With the program name alone, the defaults show: a window, 1/60 s a frame, 540x960.
    ParsedOptions d = ParseOptions(1, none);
    EXPECT_FALSE(d.options.headless);
    EXPECT_FLOAT_EQ(d.options.FrameTime(), 1.0f / 60.0f);
    EXPECT_EQ(d.options.windowWidth, 540);
    EXPECT_EQ(d.options.windowHeight, 960);
}

TEST(Options, RefusesBadValues) {
    // An option without its value, an empty value and a surplus part, as in 540x960x1, are refused
    // just like values out of range.
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"}, {"--seed"}, {"--seed", "x"}, {"--seed", "-3"}, {"--fixed-dt", "0"},
        {"--fixed-dt", "abc"}, {"--now", "yesterday"}, {"--network", "wifi"}, {"--exit-after", "-1"},
        {"--window", "540"}, {"--window", "0x960"}, {"--window", "540x960x1"}, {"--data-dir", ""},
        // A frame time that rounds to nothing as a float, or so small that `wait` never ends.
        {"--fixed-dt", "1e-50"}, {"--fixed-dt", "1e-9"}, {"--fixed-dt", "1e-5"}, {"--fixed-dt", "0.0009"},
        {"--fixed-dt", "1.001"},
        // No screen is that large.
        {"--window", "16384x16384"}, {"--window", "8193x960"}, {"--window", "540x8193"},
    };
    // Copied on purpose: the program name is inserted in front, which leaves the option itself at
    // args[1] for the failure message.
    for (auto args : cases) {
        args.insert(args.begin(), "tunnel-street");
        ParsedOptions p = ParseOptions(int(args.size()), args.data());
        EXPECT_NE(p.error, "") << args[1];
    }
}

TEST(Options, AcceptsTheEndsOfEachRange) {
    // Holds the expected frame time and window size together; a case that sets one of them expects
    // the default for the other.
    struct Case {
        std::vector<const char*> args;
        float dt;
        int w, h;
    };
    // The ends are inclusive: 0.001 to 1 second a frame, 1 to 8192 pixels a side. RefusesBadValues
    // holds the neighbours just outside, such as 0.0009, 1.001 and 8193, so a changed limit must
    // be changed in both tests.
    const Case cases[] = {
        {{"--fixed-dt", "0.001"}, 0.001f, 540, 960},
        {{"--fixed-dt", "1"}, 1.0f, 540, 960},
        {{"--window", "8192x8192"}, 1.0f / 60.0f, 8192, 8192},
        {{"--window", "1x1"}, 1.0f / 60.0f, 1, 1},
    };
    for (auto c : cases) {
        c.args.insert(c.args.begin(), "tunnel-street");
        ParsedOptions p = ParseOptions(int(c.args.size()), c.args.data());
        ASSERT_EQ(p.error, "") << c.args[1] << " " << c.args[2];
        EXPECT_FLOAT_EQ(p.options.FrameTime(), c.dt);
        EXPECT_EQ(p.options.windowWidth, c.w);
        EXPECT_EQ(p.options.windowHeight, c.h);
    }
}
