/*
 * Writes log lines to stderr and keeps a bounded history that can be searched. One mutex guards
 * the history and the quiet flag, and is held during printing too, so lines from different threads
 * do not mix.
 */
#include "engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine::Log {
namespace {

constexpr std::size_t kKeptLines = 4000;

// Network threads log too, so every access goes through one lock.
std::mutex& Mutex() {
    // Built on first use, so logging also works while other static objects are still being
    // constructed.
    static std::mutex m;
    return m;
}

std::vector<std::string>& Kept() {
    static std::vector<std::string> lines;
    return lines;
}

bool quietOutput = false;

const char* Prefix(Level level) {
    switch (level) {
        case Level::Info: return "[info] ";
        case Level::Warning: return "[warning] ";
        case Level::Error: return "[error] ";
    }
    // Reached only by a value outside the enum.
    return "[info] ";
}

}  // namespace

void Write(Level level, const std::string& text) {
    std::lock_guard<std::mutex> lock(Mutex());
    if (!quietOutput) {
        std::fprintf(stderr, "%s%s\n", Prefix(level), text.c_str());
        std::fflush(stderr);
    }
    auto& lines = Kept();
    // Makes room before the append: with 4000 lines kept, 4000 - 4000 + 1 = 1 oldest line goes,
    // and the total stays at 4000.
    if (lines.size() >= kKeptLines)
        lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(lines.size() - kKeptLines + 1));
    lines.push_back(text);
}

const std::vector<std::string>& Lines() {
    std::lock_guard<std::mutex> lock(Mutex());
    return Kept();
}

bool Contains(const std::string& fragment) {
    std::lock_guard<std::mutex> lock(Mutex());
    for (const auto& line : Kept())
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

void Clear() {
    std::lock_guard<std::mutex> lock(Mutex());
    Kept().clear();
}

void SetQuiet(bool quiet) {
    std::lock_guard<std::mutex> lock(Mutex());
    quietOutput = quiet;
}

bool IsQuiet() {
    std::lock_guard<std::mutex> lock(Mutex());
    return quietOutput;
}

}  // namespace engine::Log
