#pragma once
#include <string>

namespace engine {

/// The persistent key-value store of integers and strings. Kept in
/// <data folder>/prefs.json as {"ints":{...},"strings":{...}}; every set is
/// written through at once (temporary file, flush, rename). Other top-level
/// members of the file (a later version's) are kept and written back.
namespace Prefs {
int GetInt(const std::string& key, int defaultValue = 0);
void SetInt(const std::string& key, int value);
std::string GetString(const std::string& key, const std::string& defaultValue = "");
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);

/// Opens the store in a folder, reading what is there. A file that cannot be
/// read (or is not a regular file, or is over 1 MiB) is moved aside as
/// prefs.json.unreadable-<time> with a log line.
void Open(const std::string& folder);
/// Forgets the in-memory state (tests); the file stays.
void Close();
/// JSON text of the whole store, for dumps.
std::string DumpJson();
}  // namespace Prefs

}  // namespace engine
