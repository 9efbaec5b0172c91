// The README's examples, read from README.md at test time and run against the
// built binary, so that what it shows is what the game does. Fenced blocks are
// marked by their info string:
//   ```script FILE   a script, written to FILE in the working folder
//   ```sh example    commands, run in order there; each must exit 0
//   ```json FILE     members FILE must hold after the commands ran
// Other blocks are left alone. A command's `build/` is the folder of the
// binary under test, and its paths under /tmp/ are moved into the test's own
// folder, so that runs never share data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/BinaryHarness.h"

namespace fs = std::filesystem;

namespace {

struct Block {
    std::string kind, arg;  // the info string's first two words
    std::string text;
    int line = 0;  // of the opening fence, from 1
};

std::vector<Block> FencedBlocks(const std::string& markdown) {
    std::vector<Block> blocks;
    std::istringstream in(markdown);
    std::string line;
    Block* open = nullptr;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.rfind("```", 0) != 0) {
            if (open) open->text += line + "\n";
            continue;
        }
        if (open) {
            open = nullptr;
            continue;
        }
        Block b;
        b.line = n;
        std::istringstream info(line.substr(3));
        info >> b.kind >> b.arg;
        blocks.push_back(std::move(b));
        open = &blocks.back();
    }
    EXPECT_EQ(open, nullptr) << "README.md:" << (open ? open->line : 0) << ": fence never closed";
    return blocks;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

/// The example's commands: comments and blank lines dropped, lines ending in
/// a backslash joined to the next.
std::vector<std::string> Commands(const std::string& text) {
    std::vector<std::string> commands;
    std::string pending;
    for (std::string l : Lines(text)) {
        const auto first = l.find_first_not_of(" \t");
        if (pending.empty() && (first == std::string::npos || l[first] == '#')) continue;
        if (!l.empty() && l.back() == '\\') {
            pending += l.substr(0, l.size() - 1);
            continue;
        }
        commands.push_back(pending + l);
        pending.clear();
    }
    if (!pending.empty()) commands.push_back(pending);
    return commands;
}

std::string MoveTmpPaths(const std::string& command, const fs::path& into) {
    std::string out;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const bool starts = i == 0 || command[i - 1] == ' ' || command[i - 1] == '=' || command[i - 1] == '\'' ||
                            command[i - 1] == '"';
        if (starts && command.compare(i, 5, "/tmp/") == 0) {
            out += (into / "tmp").string() + "/";
            i += 4;
        } else {
            out += command[i];
        }
    }
    return out;
}

/// Where `actual` lacks something `expected` shows, or "" when it holds all:
/// objects by member, lists by each expected element matching some element.
std::string Missing(const nlohmann::json& expected, const nlohmann::json& actual, const std::string& at) {
    if (expected.is_object()) {
        if (!actual.is_object()) return at + " is not an object";
        for (const auto& [key, value] : expected.items()) {
            if (!actual.contains(key)) return at + "." + key + " is missing";
            if (std::string m = Missing(value, actual[key], at + "." + key); !m.empty()) return m;
        }
        return "";
    }
    if (expected.is_array()) {
        if (!actual.is_array()) return at + " is not a list";
        for (std::size_t i = 0; i < expected.size(); ++i) {
            bool found = false;
            for (const auto& a : actual) found = found || Missing(expected[i], a, "").empty();
            if (!found) return at + "[] has nothing like " + expected[i].dump();
        }
        return "";
    }
    if (expected != actual) return at + " is " + actual.dump() + ", not " + expected.dump();
    return "";
}

TEST(ReadmeMatching, ObjectsByMemberListsByAnyElementValuesExactly) {
    const auto dump = nlohmann::json::parse(R"({"scene": "Game", "values": {"n": 1, "s": "x"},
        "list": [{"name": "a", "text": "1"}, {"name": "b"}]})");
    struct Case {
        const char* expected;
        bool holds;
    } cases[] = {
        {R"({"scene": "Game"})", true},
        {R"({"values": {"n": 1}})", true},
        {R"({"list": [{"name": "b"}, {"name": "a", "text": "1"}]})", true},
        {R"({"scene": "Start"})", false},
        {R"({"values": {"n": 1.5}})", false},
        {R"({"values": {"m": 1}})", false},
        {R"({"list": [{"name": "b", "text": "1"}]})", false},
        {R"({"values": [1]})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Missing(nlohmann::json::parse(c.expected), dump, "").empty(), c.holds) << c.expected;
}

TEST(ReadmeMatching, CommandsJoinContinuationsAndMoveTmpPaths) {
    EXPECT_EQ(Commands("# a comment\n\nrun a \\\n  --b c\nnext\n"), (std::vector<std::string>{"run a   --b c", "next"}));
    EXPECT_EQ(MoveTmpPaths("x --data-dir /tmp/ts --out=/tmp/o a/tmp/b", "/w"), "x --data-dir /w/tmp/ts --out=/w/tmp/o a/tmp/b");
}

TEST(Readme, ExamplesRunAsShown) {
    const fs::path readme = fs::path(TUNNEL_SOURCE_DIR) / "README.md";
    const std::vector<Block> blocks = FencedBlocks(e2e::ReadFile(readme));
    const fs::path dir = e2e::MakeTempDir("tunnel-readme");
    ASSERT_FALSE(dir.empty());
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{dir};
    fs::create_directories(dir / "tmp");
    fs::create_directory_symlink(fs::path(TUNNEL_BINARY).parent_path(), dir / "build");

    std::vector<const Block*> scripts;
    std::vector<std::string> commandsRun;
    int examples = 0, checks = 0;
    for (const Block& b : blocks) {
        const std::string where = "README.md:" + std::to_string(b.line);
        if (b.kind == "script") {
            ASSERT_FALSE(b.arg.empty()) << where << ": a script block names its file";
            std::ofstream(dir / b.arg, std::ios::binary) << b.text;
            scripts.push_back(&b);
        } else if (b.kind == "sh" && b.arg == "example") {
            ++examples;
            int n = 0;
            for (const std::string& command : Commands(b.text)) {
                const std::string out = "command-" + std::to_string(b.line) + "-" + std::to_string(++n);
                const std::string shell = "cd " + e2e::Quote(dir.string()) + " && (" + MoveTmpPaths(command, dir) +
                                          ") >" + out + ".out 2>" + out + ".err";
                const int rc = std::system(shell.c_str());
                EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0)
                    << where << ": `" << command << "` exited " << (WIFEXITED(rc) ? WEXITSTATUS(rc) : -1) << "\n"
                    << e2e::ReadFile(dir / (out + ".err"));
                commandsRun.push_back(command);
            }
        } else if (b.kind == "json" && !b.arg.empty()) {
            ++checks;
            const auto expected = nlohmann::json::parse(b.text, nullptr, false);
            ASSERT_FALSE(expected.is_discarded()) << where << ": the block is not JSON";
            ASSERT_TRUE(fs::exists(dir / b.arg)) << where << ": no " << b.arg << " was written";
            const auto actual = e2e::ReadJson(dir / b.arg);
            EXPECT_EQ(Missing(expected, actual, b.arg), "") << where;
        }
    }
    EXPECT_GT(examples, 0) << "no ```sh example block in the README";
    EXPECT_GT(checks, 0) << "no ```json FILE block in the README";

    // Every script shown is run, and everything it writes is there to look at.
    for (const Block* s : scripts) {
        const std::string where = "README.md:" + std::to_string(s->line);
        bool run = false;
        for (const auto& c : commandsRun) run = run || c.find(s->arg) != std::string::npos;
        EXPECT_TRUE(run) << where << ": no example command runs " << s->arg;
        for (const std::string& line : Lines(s->text)) {
            std::istringstream words(line);
            std::string command, path;
            words >> command >> path;
            if (command == "dump-state" || command == "dump-ui") {
                EXPECT_FALSE(e2e::ReadJson(dir / path).is_null()) << where << ": " << path;
            } else if (command == "screenshot") {
                EXPECT_EQ(e2e::ReadFile(dir / path).substr(0, 8), "\x89PNG\r\n\x1a\n") << where << ": " << path;
            }
        }
    }
}

}  // namespace
