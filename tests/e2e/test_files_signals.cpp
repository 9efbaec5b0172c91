// The real binary against what the outside hands it: data folders it cannot
// use, scripts that are not files, clocks out of range, and stop signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/BinaryHarness.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDevice = "0123456789abcdef0123456789abcdef";

class OutsideRun : public ::testing::Test {
protected:
    fs::path dir, dataDir;

    void SetUp() override {
        dir = e2e::MakeTempDir("tunnel-outside");
        ASSERT_FALSE(dir.empty());
        dataDir = dir / "data";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir / "locked", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    e2e::RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--device-id", kDevice});
        if (std::find(args.begin(), args.end(), "--data-dir") == args.end())
            args.insert(args.end(), {"--data-dir", dataDir.string()});
        return e2e::Run(dir, args);
    }
};

/// The binary started in the background, its output in out.txt and err.txt
/// of `dir`.
class Spawned {
public:
    Spawned(const fs::path& dir, const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(TUNNEL_BINARY));
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(TUNNEL_BINARY, argv.data());
            ::_exit(127);
        }
    }
    ~Spawned() {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    /// Waits (at most a minute) for `p` to appear while the process runs.
    bool WaitFor(const fs::path& p) {
        for (int i = 0; i < 1200; ++i) {
            if (fs::exists(p)) return true;
            if (Exited()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    /// The wait status once the process ended (at most a minute); -1 if it
    /// did not end, in which case it is killed.
    int Wait() {
        for (int i = 0; i < 1200; ++i) {
            if (Exited()) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    pid_t pid = -1;

private:
    bool Exited() {
        if (reaped) return true;
        if (::waitpid(pid, &status, WNOHANG) == pid) reaped = true;
        return reaped;
    }
    bool reaped = false;
    int status = 0;
};

}  // namespace

// --- The data folder ---

TEST_F(OutsideRun, AnUnusableDataFolderStopsTheStartWithStatus2) {
    std::ofstream(dir / "a-file") << "not a folder";
    std::vector<std::pair<const char*, std::string>> cases = {
        {"a regular file", (dir / "a-file").string()},
        {"a folder under a regular file", (dir / "a-file" / "sub").string()},
        {"a folder that cannot be made", "/proc/tunnel-street-data"},
    };
    // The owner's missing write permission means nothing to the superuser.
    if (::geteuid() != 0) {
        fs::create_directory(dir / "locked");
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({"a folder without write permission", (dir / "locked").string()});
    }
    for (const auto& [name, folder] : cases) {
        SCOPED_TRACE(name);
        e2e::RunResult r = Run({"--data-dir", folder, "--exit-after", "0.5"});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("tunnel-street: data folder " + folder + ": "), std::string::npos) << r.err;
    }
    EXPECT_EQ(e2e::ReadFile(dir / "a-file"), "not a folder");
}

// --- Scripts ---

TEST_F(OutsideRun, AScriptMustBeARegularFileOfBoundedSize) {
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::ofstream(dir / "big.txt") << std::string(5 << 20, '#');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"folder", "not a regular file"},
        {"fifo", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {"big.txt", "larger than"},
    };
    for (const auto& [script, why] : cases) {
        SCOPED_TRACE(script);
        e2e::RunResult r = Run({"--script", script});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(script + ": " + why), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dataDir)) << "nothing starts";
    }
}

// The clock stays within the years a date can be written and read back in.
TEST_F(OutsideRun, TheScriptClockStaysWithinYears1To9999) {
    std::ofstream(dir / "far.txt") << "frames 1\nclock +999999999d\n";
    std::ofstream(dir / "back.txt") << "clock 0001-01-02T00:00:00\nclock -2d\n";
    for (const char* script : {"far.txt", "back.txt"}) {
        SCOPED_TRACE(script);
        e2e::RunResult r = Run({"--scene", "EngineTest", "--script", script});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string(script) + ":2: clock: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("years 1 to 9999"), std::string::npos) << r.err;
    }
    std::ofstream(dir / "end.txt") << "clock 9999-12-31T23:59:58\nwait 3\ndump-state s.json\n";
    e2e::RunResult r = Run({"--scene", "EngineTest", "--script", "end.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string now = e2e::ReadJson(dir / "s.json")["now"];
    EXPECT_EQ(now, "9999-12-31T23:59:59");
    r = Run({"--scene", "EngineTest", "--now", now, "--exit-after", "0"});
    EXPECT_EQ(r.status, 0) << "--now reads it back: " << r.err;
}

// --- Stop signals ---

// SIGTERM and SIGINT end a run the way closing the window does, headless or
// not, with or without a script: the scenes unload, the files are saved
// whole, and the status is 0.
TEST_F(OutsideRun, StopSignalsEndEveryRunInOrder) {
    std::ofstream(dir / "long.txt") << "dump-state ready.json\nwait 100000\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* ready;
    };
    const std::vector<Case> cases = {
        {"headless", {"--headless"}, {}, "data/GameData"},
        {"headless script", {"--headless", "--script", "long.txt"}, {}, "ready.json"},
        {"windowed", {"--fixed-dt", "0.02"}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, "data/GameData"},
    };
    for (const auto& c : cases) {
        for (int sig : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(c.name) + (sig == SIGTERM ? " SIGTERM" : " SIGINT"));
            std::error_code ec;
            fs::remove_all(dataDir, ec);
            fs::remove(dir / "ready.json", ec);
            std::vector<std::string> args = c.args;
            // The game scene saves the bag as it starts, which shows the run is up.
            args.insert(args.end(),
                        {"--scene", "Game", "--data-dir", dataDir.string(), "--device-id", kDevice, "--seed", "1"});
            Spawned run(dir, args, c.env);
            ASSERT_TRUE(run.WaitFor(dir / c.ready)) << e2e::ReadFile(dir / "err.txt");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ASSERT_EQ(::kill(run.pid, sig), 0);
            const int status = run.Wait();
            const std::string err = e2e::ReadFile(dir / "err.txt");
            ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "ended by the signal, or not at all: " << err;
            EXPECT_EQ(WEXITSTATUS(status), 0) << err;
            EXPECT_NE(err.find(sig == SIGTERM ? "SIGTERM" : "SIGINT"), std::string::npos) << err;

            e2e::RunResult decoded = e2e::Run(dir, {"record", "decode", kDevice, (dataDir / "GameData").string()});
            EXPECT_EQ(decoded.status, 0) << decoded.err;
            EXPECT_TRUE(e2e::ReadJson(dataDir / "prefs.json").is_object());
        }
    }
}
