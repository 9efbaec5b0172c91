#pragma once
#include <string>
#include <vector>

namespace engine {

/// The platform log. Lines go to stderr and are kept (the last few thousand)
/// so tests can assert on them.
namespace Log {
enum class Level { Info, Warning, Error };
void Write(Level level, const std::string& text);
inline void Info(const std::string& text) { Write(Level::Info, text); }
inline void Warning(const std::string& text) { Write(Level::Warning, text); }
inline void Error(const std::string& text) { Write(Level::Error, text); }
/// Kept lines, oldest first, without the level prefix.
const std::vector<std::string>& Lines();
bool Contains(const std::string& fragment);
void Clear();
/// Silences stderr output (tests); lines are still kept.
void SetQuiet(bool quiet);
bool IsQuiet();
}  // namespace Log

}  // namespace engine
