#include "engine/Prefs.h"

#include <cstdint>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace engine::Prefs {
namespace {

// Far above what the keys need, and far below what could hurt to read.
constexpr std::size_t kMaxStoreBytes = 1 << 20;

struct Store {
    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
    /// Top-level members other than the two above (a later version's), kept
    /// as read and written back with every write.
    nlohmann::json others = nlohmann::json::object();
    std::string folder;  ///< empty until Open: sets stay in memory
};

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

Store& TheStore() {
    static Store s;
    return s;
}

std::string FilePath(const Store& s) { return s.folder + "/prefs.json"; }

nlohmann::json ToJson(const Store& s) {
    nlohmann::json j = s.others;
    j["ints"] = nlohmann::json::object();
    j["strings"] = nlohmann::json::object();
    for (const auto& [k, v] : s.ints) j["ints"][k] = v;
    for (const auto& [k, v] : s.strings) j["strings"][k] = v;
    return j;
}

void WriteThrough(const Store& s) {
    if (s.folder.empty()) return;
    std::string text;
    try {
        text = ToJson(s).dump(1, '\t');
    } catch (const nlohmann::json::exception& e) {
        // Only invalid UTF-8 in a string value gets here.
        Log::Error(std::string("preferences not saved: ") + e.what());
        return;
    }
    // On the writer thread: a set costs the frame no fsync. The writes keep
    // their order, so the file always holds a whole store, the last one wins.
    Platform::WriteFileAtomicallyInBackground(FilePath(s), text + "\n");
}

bool FitsInt(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::uint64_t(INT32_MAX);
    if (v.is_number_integer()) return v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX;
    return false;
}

/// Reads the file's JSON text into `out`; false with a reason when it cannot
/// be used.
bool ReadStore(const std::string& text, Store& out, std::string& reason) {
    auto parsed = JsonReader::Parse(text, reason);
    if (!parsed) return false;
    nlohmann::json& j = *parsed;
    if (!j.is_object()) {
        reason = "not a JSON object";
        return false;
    }
    if (j.contains("ints")) {
        const auto& ints = j["ints"];
        if (!ints.is_object()) {
            reason = "\"ints\" is not an object";
            return false;
        }
        for (const auto& [k, v] : ints.items()) {
            if (!FitsInt(v)) {
                reason = "int \"" + k + "\" is not a 32-bit integer";
                return false;
            }
            out.ints[k] = v.get<int>();
        }
    }
    if (j.contains("strings")) {
        const auto& strings = j["strings"];
        if (!strings.is_object()) {
            reason = "\"strings\" is not an object";
            return false;
        }
        for (const auto& [k, v] : strings.items()) {
            if (!v.is_string()) {
                reason = "string \"" + k + "\" is not a string";
                return false;
            }
            out.strings[k] = v.get<std::string>();
        }
    }
    j.erase("ints");
    j.erase("strings");
    out.others = std::move(j);
    return true;
}

}  // namespace

int GetInt(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto& s = TheStore();
    auto it = s.ints.find(key);
    return it == s.ints.end() ? defaultValue : it->second;
}

void SetInt(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto& s = TheStore();
    s.ints[key] = value;
    WriteThrough(s);
}

std::string GetString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto& s = TheStore();
    auto it = s.strings.find(key);
    return it == s.strings.end() ? defaultValue : it->second;
}

void SetString(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto& s = TheStore();
    s.strings[key] = value;
    WriteThrough(s);
}

bool HasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto& s = TheStore();
    return s.ints.count(key) > 0 || s.strings.count(key) > 0;
}

void Open(const std::string& folder) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto& s = TheStore();
    s = Store{};
    s.folder = folder.empty() ? "." : folder;
    const std::string path = FilePath(s);
    Platform::WaitForPendingWrites();  // a store written just before is read whole
    // The store is replaced on every set, which is done only to a regular
    // file: anything else there (a link included) is set aside, not read.
    Platform::ReadDef def;
    def.maxBytes = kMaxStoreBytes;
    def.followLinks = false;
    Platform::FileRead file = Platform::ReadRegularFile(path, def);
    if (file.status == Platform::FileRead::Status::Missing) return;  // first run
    Store loaded;
    std::string reason = file.error;
    if (file.status == Platform::FileRead::Status::Ok && ReadStore(file.bytes, loaded, reason)) {
        loaded.folder = s.folder;
        s = std::move(loaded);
        return;
    }
    // Keep the damaged file for inspection rather than overwriting it with
    // the next set.
    std::string aside = Platform::MoveAside(path);
    Log::Error("preferences file " + path + " is unreadable (" + reason + "); " +
               (aside.empty() ? std::string("could not move it aside") : "moved to " + aside) +
               ", starting with empty preferences");
    if (aside.empty()) s.folder.clear();  // never write over it
}

void Close() {
    Platform::WaitForPendingWrites();  // the last set is on disk when the store closes
    std::lock_guard<std::mutex> lock(Mutex());
    TheStore() = Store{};
}

std::string DumpJson() {
    std::lock_guard<std::mutex> lock(Mutex());
    return ToJson(TheStore()).dump();
}

}  // namespace engine::Prefs
