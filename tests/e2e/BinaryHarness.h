#pragma once
// Running the real binary from a test: a temporary working folder, the
// command line quoted for the shell, and the files it writes read back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline nlohmann::json ReadJson(const fs::path& p) {
    auto j = nlohmann::json::parse(ReadFile(p), nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << p << " is not JSON";
    return j;
}

/// Single-quoted for the shell, so no argument is ever read as a command.
inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/// A new empty folder under the system's temporary folder; empty on failure.
inline fs::path MakeTempDir(const std::string& prefix) {
    std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

struct RunResult {
    int status = -1;
    std::string out, err;
};

/// Runs the binary in `dir` with these arguments; its output goes to
/// out.txt and err.txt there.
inline RunResult Run(const fs::path& dir, const std::vector<std::string>& args) {
    std::string cmd = "cd " + Quote(dir.string()) + " && " + Quote(TUNNEL_BINARY);
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " >out.txt 2>err.txt";
    int rc = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = ReadFile(dir / "out.txt");
    r.err = ReadFile(dir / "err.txt");
    return r;
}

}  // namespace e2e
