/*
 * Keeps one process-wide JSON object of settings, filled from layered files and read back by key
 * through typed getters. Load, LoadText and Apply each build a separate object, pass every
 * incoming pair through ApplyTo, which checks it against the table in Keys(), and move the object
 * into place only when the whole input was accepted. Errors travel as strings, with empty meaning
 * success. Nothing here takes a lock, so a load must not run while another thread reads.
 */
#include "services/DeploymentSettings.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/JsonReader.h"
#include "engine/Platform.h"

namespace DeploymentSettings {

namespace {

namespace fs = std::filesystem;

// Replaced as a whole by a successful load. It is an object from the start, so a lookup before the
// first load simply finds no key.
nlohmann::json gValues = nlohmann::json::object();

// The comparison is exact and case-sensitive. Null means an unknown key, which ApplyTo turns into
// an error.
const Key* Find(const std::string& name) {
    for (const Key& k : Keys())
        if (name == k.name) return &k;
    return nullptr;
}

// The stream's default format drops trailing zeros: a limit of 60.0 reads as 60 in a message,
// where std::to_string would give 60.000000.
std::string Describe(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Follows the kernel's link to the running binary, so the result does not depend on the working
// directory. It is empty when the link cannot be read, and DefaultFileCandidates then leaves this
// place out.
std::string ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

// The shipped file is about 1 KiB; no settings file comes near this.
constexpr std::size_t kMaxFileBytes = 1 << 20;
// The settings are one flat object; a little room for what a later version nests.
constexpr int kMaxDepth = 16;

engine::Platform::FileRead ReadFile(const std::string& path) {
    engine::Platform::ReadDef def;
    def.maxBytes = kMaxFileBytes;
    return engine::Platform::ReadRegularFile(path, def);
}

/// A value or a key from the file, short enough for a message.
std::string Quote(const nlohmann::json& v) { return engine::JsonReader::Excerpt(v); }

// Checks and copies one pair at a time and stops at the first bad one. The pairs before it are
// already in `target` by then, so callers pass a scratch object and drop it on an error. Keys that
// `object` does not mention keep the value they had.
std::string ApplyTo(nlohmann::json& target, const nlohmann::json& object, const std::string& origin) {
    if (!object.is_object()) return "settings file " + origin + ": want a JSON object of keys and values";
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& name = it.key();
        const Key* key = Find(name);
        const std::string where = "settings file " + origin + ": key '" + engine::JsonReader::Excerpt(name) + "'";
        if (!key) return where + ": unknown key";
        const nlohmann::json& v = it.value();
        if (key->type == Type::String) {
            if (!v.is_string()) return where + ": want a text in quotes, got " + Quote(v);
        } else {
            // Integers and fractions both count as numbers; a number in quotes does not.
            if (!v.is_number()) return where + ": want a number, got " + Quote(v);
            const double d = v.get<double>();
            // Both limits are allowed: adsFillRate takes 0 and 1 but refuses 1.01. The finite test
            // is needed because comparisons with NaN are false, so NaN would slip through the two
            // range tests.
            if (!std::isfinite(d) || d < key->min || d > key->max)
                return where + ": want a number from " + Describe(key->min) + " to " + Describe(key->max) +
                       ", got " + Quote(v);
        }
        target[name] = v;
    }
    return {};
}

// Text that does not parse and content that ApplyTo refuses come back in the same form, both
// naming `origin`.
std::string ParseInto(nlohmann::json& target, const std::string& text, const std::string& origin) {
    std::string error;
    auto parsed = engine::JsonReader::Parse(text, error, kMaxDepth, /*allowComments=*/true);
    if (!parsed) return "settings file " + origin + ": " + error;
    return ApplyTo(target, *parsed, origin);
}

std::string LoadFileInto(nlohmann::json& target, const std::string& path, bool optional = false) {
    engine::Platform::FileRead file = ReadFile(path);
    using Status = engine::Platform::FileRead::Status;
    // Only absence is forgiven in an optional file. One that exists but cannot be read, or is too
    // large, is still an error, so overrides are not ignored silently.
    if (file.status == Status::Missing && optional) return {};
    if (file.status == Status::Missing) return "settings file " + path + ": cannot be read (no such file)";
    if (file.status != Status::Ok) return "settings file " + path + ": " + file.error;
    return ParseInto(target, file.bytes, path);
}

}  // namespace

// Built on the first call and kept until the program ends, so pointers returned by Find stay
// valid. The zero limits of String entries are not looked at. Load demands each of these keys in
// the shipped file, so a key added here must be added there too.
const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        {"AndroidAppId", Type::String, 0, 0, "the app's identifier with the advertising service"},
        {"AndroidInterstitialAdId", Type::String, 0, 0, "ad unit of the interstitial shown between games"},
        {"AndroidRewardedAdId", Type::String, 0, 0, "ad unit of the rewarded video"},
        {"IOSAppId", Type::String, 0, 0, "app identifier for the other mobile platform (kept, not read)"},
        {"IOSInterstitialAdId", Type::String, 0, 0, "interstitial ad unit for the other mobile platform (kept, not read)"},
        {"IOSRewardedAdId", Type::String, 0, 0, "rewarded-video ad unit for the other mobile platform (kept, not read)"},
        {"oidcIssuer", Type::String, 0, 0,
         "https address of the OpenID Connect provider of the networked sign-in; empty for the local profiles"},
        {"webClientId", Type::String, 0, 0, "OAuth web client identifier of the account sign-in"},
        {"myStorageBucket", Type::String, 0, 0, "address of the cloud storage that holds the player registry"},
        {"tlsCaFile", Type::String, 0, 0,
         "PEM file of the certificate authorities the networked services trust instead of the system's; empty for the system's"},
        {"localBucketFolder", Type::String, 0, 0,
         "local mode: the folder shared by every local profile that holds the registry (empty: local-bucket in the data folder)"},
        {"ShareInvitation", Type::String, 0, 0, "text of the share invitation"},
        {"StoreListingAddress", Type::String, 0, 0, "store page address appended to the share invitation"},
        {"MilestoneClaimAddress", Type::String, 0, 0, "e-mail address that milestone claims go to"},
        {"url", Type::String, 0, 0, "privacy-policy page opened from the settings panel"},
        {"MerchJerseyAddress", Type::String, 0, 0, "merchandise panel: the jerseys page"},
        {"MerchBallAddress", Type::String, 0, 0, "merchandise panel: the footballs page"},
        {"MerchScarfAddress", Type::String, 0, 0, "merchandise panel: the scarves page"},
        {"adsLoadLatency", Type::Number, 0, 60, "house adverts: seconds from a load request to its completion"},
        {"adsFillRate", Type::Number, 0, 1, "house adverts: share of loads that succeed (0 = every load fails)"},
        {"adsInterstitialCloseDelay", Type::Number, 0, 60, "house adverts: seconds before an interstitial can be closed"},
        {"adsRewardedVideoDuration", Type::Number, 0, 120, "house adverts: seconds a rewarded video runs before its reward"},
    };
    return keys;
}

// The list can be empty: the first place needs a readable link to the binary, the second a build
// that defines TUNNEL_SOURCE_DIR.
std::vector<std::string> DefaultFileCandidates() {
    std::vector<std::string> out;
    if (std::string dir = ExecutableFolder(); !dir.empty()) out.push_back((fs::path(dir) / "settings.json").string());
#ifdef TUNNEL_SOURCE_DIR
    out.push_back((fs::path(TUNNEL_SOURCE_DIR) / "settings.json").string());
#endif
    return out;
}

// Layers apply in the order shipped, optional, required, and the last one to name a key wins. With
// adsLoadLatency at 2 in the shipped file, 5 in an optional one and 0 in a required one, the
// result is 0.
std::string Load(const std::vector<std::string>& required, const std::vector<std::string>& optional) {
    nlohmann::json values = nlohmann::json::object();
    std::string shipped;
    for (const std::string& c : DefaultFileCandidates()) {
        std::error_code ec;
        // The overload with an error code does not throw on an inaccessible path; such a candidate
        // counts as not found and the search goes on.
        if (fs::is_regular_file(c, ec)) {
            shipped = c;
            break;
        }
    }
    if (shipped.empty()) {
        std::string tried;
        for (const std::string& c : DefaultFileCandidates()) tried += (tried.empty() ? "" : ", ") + c;
        return "settings file settings.json: not found (looked at " + tried + ")";
    }
    if (std::string e = LoadFileInto(values, shipped); !e.empty()) return e;
    // Completeness is checked before the overrides, so a key absent from the shipped file is
    // reported even when an override would supply it.
    for (const Key& k : Keys())
        if (!values.contains(k.name)) return "settings file " + shipped + ": key '" + k.name + "': missing";
    for (const std::string& path : optional)
        if (std::string e = LoadFileInto(values, path, /*optional=*/true); !e.empty()) return e;
    for (const std::string& path : required)
        if (std::string e = LoadFileInto(values, path); !e.empty()) return e;
    gValues = std::move(values);
    return {};
}

// Load lists the required files first among its parameters but applies them last, which is why the
// command-line file overrides the one in the data folder.
std::string LoadForRun(const std::string& dataFolder, const std::string& commandLineFile) {
    std::vector<std::string> optional;
    if (!dataFolder.empty()) optional.push_back((fs::path(dataFolder) / "settings.json").string());
    std::vector<std::string> required;
    if (!commandLineFile.empty()) required.push_back(commandLineFile);
    return Load(required, optional);
}

// Starts from an empty object, not from the shipped defaults: keys that the text leaves out are
// absent afterwards, and no completeness check is made.
std::string LoadText(const std::string& jsonText, const std::string& origin) {
    nlohmann::json values = nlohmann::json::object();
    if (std::string e = ParseInto(values, jsonText, origin); !e.empty()) return e;
    gValues = std::move(values);
    return {};
}

// Works on a copy because ApplyTo can fail halfway: after a good first key and a bad second one,
// the first must not stay behind.
std::string Apply(const nlohmann::json& object, const std::string& origin) {
    nlohmann::json values = gValues;
    if (std::string e = ApplyTo(values, object, origin); !e.empty()) return e;
    gValues = std::move(values);
    return {};
}

// A key holding a number also gives empty text. Has() tells an absent key from one set to empty
// text.
std::string GetString(const std::string& key) {
    auto it = gValues.find(key);
    return it != gValues.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A key holding text also gives the fallback, while a stored 0 is returned as 0.
double GetNumber(const std::string& key, double fallback) {
    auto it = gValues.find(key);
    return it != gValues.end() && it->is_number() ? it->get<double>() : fallback;
}

bool Has(const std::string& key) { return gValues.contains(key); }

void Clear() { gValues = nlohmann::json::object(); }

// A copy, so the caller may change it or keep it across a later load.
nlohmann::json All() { return gValues; }

}  // namespace DeploymentSettings
