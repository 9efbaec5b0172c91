// Crash-safe saves: the game's save paths (tests/kill/writer/save_writer.cpp)
// are killed with SIGKILL at random moments, round after round on the same
// data folder, and each start reads every file back: each must hold the value
// it had before the interrupted write or the value of that write, whole,
// never anything else, and nothing may be set aside as unreadable.
// TUNNEL_KILL_ROUNDS sets the number of rounds (scripts/kill-saves runs many).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// The writer as a child process with its output on a pipe.
class Writer {
public:
    Writer(const std::string& dir, bool readOnly) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            if (readOnly) execl(TUNNEL_SAVE_WRITER, TUNNEL_SAVE_WRITER, dir.c_str(), "--read", (char*)nullptr);
            else execl(TUNNEL_SAVE_WRITER, TUNNEL_SAVE_WRITER, dir.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~Writer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) fclose(out_);
    }
    /// The next line, empty at the end of the output.
    std::string Line() {
        char buf[256];
        if (!out_ || !fgets(buf, sizeof buf, out_)) return "";
        return buf;
    }
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

/// "start P G R" as the three values; false for another line.
bool ParseStart(const std::string& line, std::array<int, 3>& v) {
    std::istringstream in(line);
    std::string word;
    return (in >> word >> v[0] >> v[1] >> v[2]) && word == "start";
}

int Rounds() {
    const char* env = std::getenv("TUNNEL_KILL_ROUNDS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 40;
}

TEST(KillSaves, EveryFileHoldsTheValueBeforeOrAfterTheInterruptedWrite) {
    std::string tmpl = (fs::temp_directory_path() / "tunnel-kill-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string dir = tmpl;
    const char* names[] = {"preference store", "GameData", "Reward"};

    std::mt19937 rng(std::random_device{}());
    // What each file may hold at the next start: the value known to be on
    // disk, or the one being written when the kill came.
    std::array<int, 3> known{0, 0, 0};
    int next = 1;
    int saves = 0, caughtMidWrite = 0;
    const int rounds = Rounds();
    for (int round = 0; round <= rounds; ++round) {
        const bool last = round == rounds;
        Writer w(dir, last);
        std::array<int, 3> start{};
        const std::string first = w.Line();
        ASSERT_TRUE(ParseStart(first, start)) << "round " << round << ": " << first;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(start[std::size_t(i)] == known[std::size_t(i)] || start[std::size_t(i)] == next)
                << "round " << round << ": the " << names[i] << " holds " << start[std::size_t(i)] << ", not "
                << known[std::size_t(i)] << " (saved) or " << next << " (being written)";
        for (int i = 0; i < 3; ++i)
            caughtMidWrite += start[std::size_t(i)] == next && known[std::size_t(i)] != next;
        if (last) {
            EXPECT_EQ(w.Wait(), 0);
            break;
        }
        known = start;
        next = std::max({start[0], start[1], start[2]}) + 1;
        // Kill at a random moment of the writing: from at once to a few dozen saves in.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
        w.Kill();
        for (std::string line = w.Line(); !line.empty(); line = w.Line()) {
            int v = 0;
            if (std::sscanf(line.c_str(), "saved %d", &v) == 1) {
                known = {v, v, v};
                next = v + 1;
                ++saves;
            }
        }
    }
    EXPECT_GT(saves, 0) << "the writer saved nothing before its kills";
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".unreadable-"), std::string::npos)
            << "a damaged file was set aside: " << entry.path();
    std::printf("%d rounds killed, %d saves confirmed before the kills, %d files found holding the write under way\n",
                rounds, saves, caughtMidWrite);
    fs::remove_all(dir);
}

}  // namespace
