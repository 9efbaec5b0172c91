// `tunnel-street notify` against a real notification daemon: dunst on a
// virtual display, on a private session bus that this test starts and stops.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "BinaryHarness.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Notifications.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Searches PATH in order, as a shell would, and gives the first executable match or an empty
// string. Spawn does no search of its own, so programs must be looked up here first.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // With "a:b" the entries start at 0 and 2, and the next start, 4, is past the size of 3 and
    // ends the loop. The <= also admits an empty last entry, as in "a:", which then means the
    // current directory.
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

/// This process's environment with some variables set and some removed.
class Environment {
public:
    Environment() {
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            auto eq = entry.find('=');
            // Splits at the first equals sign only, so a value that has its own, such as a bus
            // address, stays whole.
            if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    void Set(const std::string& k, const std::string& v) { vars[k] = v; }
    void Unset(const std::string& k) { vars.erase(k); }
    // The map holds one value for each name, so a variable changed with Set appears once, with its
    // new value.
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        for (const auto& [k, v] : vars) out.push_back(k + "=" + v);
        return out;
    }

private:
    std::map<std::string, std::string> vars;
};

/// Starts a program with its output in `logPath`; `keepFd` stays open in it.
pid_t Spawn(const std::vector<std::string>& args, const Environment& env, const std::string& logPath,
            int keepFd = -1, const std::string& outPath = {}) {
    // posix_spawn wants writable, null-terminated pointer arrays. The pointers lead into the
    // copies `a` and `e`, so both must stay alive and unchanged until the spawn call returns.
    std::vector<char*> argv;
    std::vector<std::string> a = args;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> e = env.Entries();
    std::vector<char*> envp;
    for (auto& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Without an outPath, stdout shares the log with stderr. This open empties the file; the one
    // for stderr appends, so it does not cut off what is there.
    posix_spawn_file_actions_addopen(&actions, 1, (outPath.empty() ? logPath : outPath).c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    (void)keepFd;  // inherited: it is not close-on-exec
    pid_t pid = -1;
    // This call takes argv[0] as a path and does not look in PATH.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

/// Waits for a child; its exit status, or -1 when it did not exit in time.
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    // Polls every 10 ms instead of blocking, so a child that hangs cannot hang the test.
    const auto end = Clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // A child ended by a signal gives 128 plus its number, 143 for SIGTERM. That is not
        // negative, so callers can tell it from a timeout.
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // A waitpid error, for instance when the child was already collected, gives -1 as well.
        if (r < 0 || Clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/// Runs a program to its end; its exit status, with stdout and stderr in files.
int RunToEnd(const std::vector<std::string>& args, const Environment& env, const std::string& outPath,
             const std::string& errPath) {
    // Spawn opens stderr for appending, so without this the text of an earlier run would stay in
    // the file and be read as part of this one.
    fs::remove(errPath);
    pid_t pid = Spawn(args, env, errPath, -1, outPath);
    if (pid < 0) return -1;
    // A program still running after 30 seconds is killed and collected below, and the caller gets
    // -1.
    int status = WaitFor(pid, std::chrono::seconds(30));
    if (status < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return status;
}

/// A background process, stopped (by its id) when this goes away.
struct Daemon {
    std::string name;
    // -1 means nothing is running: not started yet, failed to start, or already stopped.
    pid_t pid = -1;
    ~Daemon() { Stop(); }
    /// SIGTERM, then SIGKILL if it does not go; true when it had to be killed.
    bool Stop() {
        // Lets Stop be called twice, by TearDown and then by the destructor. It also keeps -1 away
        // from kill, where it would mean every process the user may signal.
        if (pid <= 0) return false;
        ::kill(pid, SIGTERM);
        // Waiting also collects the child. Dying of the SIGTERM counts as a normal stop, since
        // WaitFor then gives 143 and not -1.
        bool killed = WaitFor(pid, std::chrono::seconds(5)) < 0;
        if (killed) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        // The system may give a collected id to another process, so it must not be signalled
        // again.
        pid = -1;
        return killed;
    }
};

/// Reads one line that a child writes to the pipe, within a time limit.
std::string ReadLine(int fd, std::chrono::milliseconds limit) {
    // Takes one byte at a time so that nothing after the newline is consumed. On a timeout or a
    // closed pipe it returns what has come so far, and the callers treat an empty result as a
    // failed start.
    std::string line;
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // Waits at most 50 ms at a time, so the deadline is checked even when the child writes
        // nothing.
        if (::poll(&p, 1, 50) <= 0) continue;
        char c;
        ssize_t n = ::read(fd, &c, 1);
        // End of file comes once no process holds the write end, for example when the daemon has
        // died early.
        if (n <= 0) break;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

/// The pipe a daemon reports on (its display number, its bus address).
struct Pipe {
    int fds[2] = {-1, -1};
    // Plain pipe() leaves both ends open across exec, which is how the child can write to the
    // descriptor number named on its command line.
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    // Call this after the spawn. While the test holds its own copy of the write end, a daemon that
    // dies causes no end of file, and ReadLine would wait out its whole limit.
    void CloseWriteEnd() {
        ::close(fds[1]);
        // Keeps the destructor from closing the same number again, which could by then belong to
        // another file.
        fds[1] = -1;
    }
};

struct Shown {
    std::string app, summary, body;
};

// Builds a private desktop in steps that depend on each other: the display, then the bus, then,
// when a test asks for it, dunst, which needs both. Each step puts its address into `env`, and
// later programs are started with that environment, so the order cannot change.
class NotifyE2E : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"Xvfb", "dbus-daemon", "dunst", "dunstctl", "busctl", "dbus-send"}) {
            if (FindProgram(p).empty()) {
                // CI installs them from the deps list, so there a missing one is a fault.
                if (std::getenv("CI")) FAIL() << p << " is not installed; it is in deps/debian-packages.txt";
                // The skip leaves SetUp at once and the test body does not run, but TearDown still
                // does.
                GTEST_SKIP() << "skipped: " << p << " is not installed (scripts/bootstrap installs it)";
            }
        }
        dir = e2e::MakeTempDir("ts-notify");
        ASSERT_FALSE(dir.empty());
        data = dir / "data";
        fs::create_directories(data);
        // Drops the links to the desktop session the test was started from, so the programs below
        // cannot show anything there or talk to its bus.
        env.Unset("WAYLAND_DISPLAY");
        env.Unset("DBUS_SESSION_BUS_ADDRESS");
        // Points home and config into the temporary directory, so the user's own settings do not
        // affect the result.
        env.Set("HOME", dir.string());
        env.Set("XDG_CONFIG_HOME", (dir / "config").string());

        {
            Pipe display;
            xvfb.name = "Xvfb";
            // With -displayfd the server picks a free display number itself and writes it to the
            // pipe, so runs side by side do not clash. The line arrives when the server is ready
            // for clients.
            xvfb.pid = Spawn({FindProgram("Xvfb"), "-displayfd", std::to_string(display.fds[1]), "-screen", "0",
                              "640x480x24", "-nolisten", "tcp"},
                             env, (dir / "xvfb.log").string(), display.fds[1]);
            ASSERT_GT(xvfb.pid, 0);
            display.CloseWriteEnd();
            std::string number = ReadLine(display.fds[0], std::chrono::seconds(10));
            ASSERT_FALSE(number.empty()) << e2e::ReadFile(dir / "xvfb.log");
            env.Set("DISPLAY", ":" + number);
        }
        {
            // A bus of its own that starts nothing by itself, so "no service" is really none.
            const fs::path config = dir / "bus.conf";
            std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                     "<busconfig><type>session</type><listen>unix:dir="
                                  << dir.string()
                                  << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                     "<allow own=\"*\"/></policy></busconfig>\n";
            Pipe address;
            bus.name = "dbus-daemon";
            // With --nofork the daemon keeps the process id that Spawn returned, which is the id
            // Stop signals later.
            bus.pid = Spawn({FindProgram("dbus-daemon"), "--config-file=" + config.string(), "--nofork",
                             "--print-address=" + std::to_string(address.fds[1])},
                            env, (dir / "bus.log").string(), address.fds[1]);
            ASSERT_GT(bus.pid, 0);
            address.CloseWriteEnd();
            std::string line = ReadLine(address.fds[0], std::chrono::seconds(10));
            ASSERT_FALSE(line.empty()) << e2e::ReadFile(dir / "bus.log");
            // From here on, programs started with `env` use this bus, the notify command and dunst
            // among them.
            env.Set("DBUS_SESSION_BUS_ADDRESS", line);
        }
    }

    void TearDown() override {
        // Stopped by their ids, last started first.
        for (Daemon* d : {&dunst, &bus, &xvfb}) EXPECT_FALSE(d->Stop()) << d->name << " had to be killed";
        // After a failure the directory stays, with its logs and configs, for a look at what went
        // wrong. It is empty when SetUp ended before making one.
        if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
    }

    void StartDunst() {
        const fs::path config = dir / "dunstrc";
        // An explicit, nearly empty config keeps dunst from reading one installed on the machine.
        std::ofstream(config) << "[global]\n";
        dunst.name = "dunst";
        dunst.pid = Spawn({FindProgram("dunst"), "-config", config.string()}, env, (dir / "dunst.log").string());
        ASSERT_GT(dunst.pid, 0);
        const auto end = Clock::now() + std::chrono::seconds(10);
        // A started process is not yet a service on the bus, so dunst is asked until it answers.
        // Without this wait a notify run could still find no service.
        while (Dunstctl({"debug"}) != 0) {
            ASSERT_LT(Clock::now(), end) << "dunst did not come up: " << e2e::ReadFile(dir / "dunst.log");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    int Dunstctl(const std::vector<std::string>& args) {
        std::vector<std::string> full = {FindProgram("dunstctl")};
        full.insert(full.end(), args.begin(), args.end());
        return RunToEnd(full, env, (dir / "dunstctl.out").string(), (dir / "dunstctl.err").string());
    }

    /// Runs `tunnel-street notify` at a time; its exit status, stderr in lastErr.
    int Notify(const std::string& now) {
        // The binary gets the same data directory that the test schedules into, and its time from
        // the argument, so no test has to wait for a due time.
        int status = RunToEnd({TUNNEL_BINARY, "notify", "--data-dir", data.string(), "--now", now}, env,
                              (dir / "notify.out").string(), (dir / "notify.err").string());
        lastErr = e2e::ReadFile(dir / "notify.err");
        return status;
    }

    /// Everything dunst has received: what is on screen is closed into its history first.
    std::vector<Shown> Received() {
        EXPECT_EQ(Dunstctl({"close-all"}), 0);
        EXPECT_EQ(Dunstctl({"history"}), 0) << e2e::ReadFile(dir / "dunstctl.err");
        // Parsing without exceptions turns malformed output into a discarded value, which the
        // check below reports together with the text.
        auto j = nlohmann::json::parse(e2e::ReadFile(dir / "dunstctl.out"), nullptr, false);
        std::vector<Shown> out;
        if (j.is_discarded() || !j.contains("data") || !j["data"].is_array() || j["data"].empty()) {
            ADD_FAILURE() << "unexpected dunstctl history: " << e2e::ReadFile(dir / "dunstctl.out");
            return out;
        }
        // The history is a list inside a list, and each field is an object whose text is under
        // "data".
        for (const auto& n : j["data"][0])
            out.push_back({n["appname"]["data"], n["summary"]["data"], n["body"]["data"]});
        return out;
    }

    // Makes a new scheduler on each call, so the ids come from the data directory as the last
    // notify run left it.
    std::vector<int> PendingIds() {
        std::vector<int> ids;
        for (const auto& p : engine::MakeDesktopNotificationScheduler(data.string())->Pending())
            ids.push_back(p.notification.id);
        return ids;
    }

    static int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

    fs::path dir, data;
    Environment env;
    Daemon xvfb, bus, dunst;
    std::string lastErr;
};

}  // namespace

TEST_F(NotifyE2E, DueNotificationsReachDunstOnceAndWaitWhileNoServiceRuns) {
    // Scheduled as the start menu schedules them, on a game clock at noon.
    engine::Log::SetQuiet(true);
    // Fixes the moment the delays count from. Noon on 1 May plus 86400 s makes id 8 due at noon on
    // 2 May, 172800 s makes id 1 due on 3 May, and 432000 s makes id 2 due on 6 May.
    engine::WallClock::Set(engine::DateTime::FromCivil(2024, 5, 1, 12, 0, 0));
    {
        // The block ends this scheduler before the binary runs on the same directory.
        auto scheduler = engine::MakeDesktopNotificationScheduler(data.string());
        engine::LocalNotification n;
        n.id = 1;
        n.delaySeconds = 172800;
        n.title = "Knock! Knock! Who's there?";
        n.message = "NutmEG! NutmEG who? NutmEGcited to see you";
        scheduler->Schedule(n);
        n.id = 2;
        n.delaySeconds = 432000;
        n.title = "Hey Megger!";
        n.message = "Show your pals what you are capable of";
        scheduler->Schedule(n);
        n.id = 8;
        n.delaySeconds = 86400;
        n.title = "Daily gift available!";
        n.message = "Get your gift now!";
        scheduler->Schedule(n);
    }
    // The clock is shared by the whole process, so the fixed time must not leak into later code.
    // The runs below get their time through --now.
    engine::WallClock::UseSystemTime();
    // One second past the due time of id 1. Id 8 has been due for a day, and id 2 has three days
    // to go.
    const std::string pastTheFirstTwo = "2024-05-03T12:00:01";

    // The bus runs but no notification service does: one line, all kept.
    ASSERT_EQ(Notify(pastTheFirstTwo), 0);
    EXPECT_NE(lastErr.find("cannot reach the desktop's notification service"), std::string::npos) << lastErr;
    // Two of the three are due at this time. The exit status is still 0, so a missing service does
    // not count as a failed run.
    EXPECT_NE(lastErr.find("2 due notification(s) kept"), std::string::npos) << lastErr;
    EXPECT_EQ(Lines(lastErr), 1) << lastErr;
    // The due ones must stay in the store here, or the next run would have nothing to show.
    EXPECT_EQ(PendingIds(), (std::vector<int>{1, 2, 8}));

    StartDunst();
    // The same time as before: what has changed is that a service now answers, so the kept ones go
    // out late.
    ASSERT_EQ(Notify(pastTheFirstTwo), 0) << lastErr;
    EXPECT_NE(lastErr.find("shown 8 \"Daily gift available!\""), std::string::npos) << lastErr;
    EXPECT_NE(lastErr.find("shown 1 \"Knock! Knock! Who's there?\""), std::string::npos) << lastErr;
    auto received = Received();
    ASSERT_EQ(received.size(), 2u);
    // Keyed by title, so the check does not depend on the order of dunst's history.
    std::map<std::string, std::string> bodies;
    for (const auto& r : received) {
        EXPECT_EQ(r.app, "Tunnel Street");
        bodies[r.summary] = r.body;
    }
    EXPECT_EQ(bodies["Knock! Knock! Who's there?"], "NutmEG! NutmEG who? NutmEGcited to see you");
    EXPECT_EQ(bodies["Daily gift available!"], "Get your gift now!");
    // Those shown have left the store, which is what keeps the next run from showing them again.
    EXPECT_EQ(PendingIds(), std::vector<int>{2});

    // A second run the same day shows nothing again.
    ASSERT_EQ(Notify(pastTheFirstTwo), 0);
    EXPECT_EQ(lastErr, "");
    // The history keeps earlier notifications, so the count stays at 2 when nothing new arrives.
    EXPECT_EQ(Received().size(), 2u);

    // Three days on the last one comes too.
    ASSERT_EQ(Notify("2024-05-06T12:00:00"), 0);
    // This is exactly five days after scheduling, so a notification counts as due at its very
    // second, not only after it.
    received = Received();
    ASSERT_EQ(received.size(), 3u);
    int heys = 0;
    // Adds 1 for each match. Together with the total of 3, it shows that the last one came once
    // and the first two were not sent again.
    for (const auto& r : received) heys += r.summary == "Hey Megger!";
    EXPECT_EQ(heys, 1);
    EXPECT_TRUE(PendingIds().empty());
}
