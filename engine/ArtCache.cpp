/*
 * Stores and fetches generated art as checksummed files in one folder, held under a size cap.
 * Write encodes the entry, reserves room through MakeRoom, writes the file and then releases the
 * reservation with Written. Read finds the file by the key's hash, lets Decode check it in full,
 * and marks it used so that eviction passes it over. The counters and log flags are atomics, while
 * the record of used and pending files sits behind one mutex. Failures come back as an empty
 * result or false, and the caller then makes do with art in memory.
 */
#include "engine/ArtCache.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "engine/Bytes.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace engine::ArtCache {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'T', 'S', 'A', 'R', 'T', 'C', '0', '1'};
// Far beyond any entry the game makes; a bigger file is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t(1) << 30;

struct AtomicCounts {
    std::atomic<int> hits{0}, misses{0}, damaged{0}, writes{0}, writeFailures{0}, evicted{0}, noRoom{0};
};
// A function-local static is built on first use, which C++ guarantees to happen once even when
// threads race, so the cache also works during static initialisation.
AtomicCounts& C() {
    static AtomicCounts c;
    return c;
}
std::atomic<bool>& FolderFailureLogged() {
    static std::atomic<bool> logged{false};
    return logged;
}
std::atomic<bool>& NoRoomLogged() {
    static std::atomic<bool> logged{false};
    return logged;
}
std::atomic<std::uintmax_t>& CapBytes() {
    static std::atomic<std::uintmax_t> cap{kCapBytes};
    return cap;
}

// What this process does in the folder, for the cap: the files it has read
// or written, which another of its threads may want again and are never
// removed for room, and the writes under way with their sizes, which count
// before their files appear.
struct Space {
    // Guards both containers below.
    std::mutex mutex;
    std::set<std::string> used;
    std::vector<std::pair<std::string, std::uintmax_t>> pending;
};
Space& S() {
    static Space s;
    return s;
}

// Mixes in each byte by xor and multiply, wrapping modulo 2^64. Reading through unsigned char
// gives the same hash whether plain char is signed or not. Any change here renames the entries, so
// files already stored would be missed.
std::uint64_t Fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : s) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

// Keeps the last `digits` of the 16 zero-padded digits, so 0x1234 with 8 digits gives "00001234".
// `digits` must lie between 0 and 16.
std::string Hex(std::uint64_t v, int digits) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return std::string(buf + 16 - digits);
}

std::string VersionTag(const std::string& version) { return Hex(Fnv1a(version), 8); }

// The newlines keep the fields apart: kind "a" with version "bc" differs from "ab" with "c".
std::string KeyText(const Key& key) { return key.kind + "\n" + key.version + "\n" + key.inputs; }

// The sum runs over the key text first and then the contents, so damage to either one shows.
std::uint32_t Checksum(const std::string& keyText, const std::uint8_t* data, std::size_t n) {
    uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(keyText.data()), keyText.size());
    return std::uint32_t(crc32_z(crc, data, n));
}

void LogFolderFailure(const std::string& what) {
    // exchange returns the old value, so of several threads failing at once only one logs.
    if (!FolderFailureLogged().exchange(true))
        Log::Warning("art cache: " + what + "; the art is made in memory on every start");
}

// Counts every failed write but logs only the first. Read calls LogFolderFailure directly, because
// a lookup without a folder is a miss and not a failed write.
void FolderFailure(const std::string& what) {
    C().writeFailures++;
    LogFolderFailure(what);
}

const char* const kNoFolder = "no cache folder (XDG_CACHE_HOME is not an absolute path and HOME is not one either)";

bool IsEntryName(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".art") == 0;
}

// Makes room under the cap for `size` bytes at `path` (whose old file, if
// any, it replaces), removing the entries used longest ago that this
// process has not used; false, with nothing removed, when even removing
// them all would not make room. On true the write is counted as under way
// until Written.
bool MakeRoom(const fs::path& folder, const fs::path& path, std::uintmax_t size) {
    struct File {
        fs::path path;
        std::uintmax_t size;
        fs::file_time_type used;
    };
    Space& s = S();
    // Held through the scan and the removals, so two threads cannot both claim the same free room.
    std::lock_guard lock(s.mutex);
    const std::uintmax_t cap = CapBytes().load();
    auto isPending = [&](const std::string& p) {
        for (const auto& [q, n] : s.pending)
            if (q == p) return true;
        return false;
    };
    std::uintmax_t total = size;
    // Starting with this path keeps another pending write of the same entry from being counted
    // twice.
    std::set<std::string> counted{path.string()};
    for (const auto& [p, n] : s.pending)
        if (counted.insert(p).second) total += n;
    std::vector<File> removable;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        std::error_code e2;
        if (!IsEntryName(p.filename().string()) || !fs::is_regular_file(it->symlink_status(e2)) || e2) continue;
        // The file at `path` is about to be replaced, and pending files were already counted by
        // the size they will have.
        if (p == path || isPending(p.string())) continue;
        const std::uintmax_t n = it->file_size(e2);
        if (e2) continue;
        total += n;
        const fs::file_time_type t = it->last_write_time(e2);
        // A file whose time cannot be read still counts towards the total but is not offered for
        // removal.
        if (!e2 && !s.used.count(p.string())) removable.push_back({p, n, t});
    }
    if (total > cap) {
        std::uintmax_t freeable = 0;
        for (const File& f : removable) freeable += f.size;
        // The total includes each removable size, so the subtraction cannot wrap. With a cap of
        // 100, a new entry of 30, a used file of 40 and removable ones of 20 and 25, the total is
        // 115 and could fall to 70, so there is room. If the 20 is the older, removing it gives 95
        // and the loop stops.
        if (total - freeable > cap) return false;
        std::sort(removable.begin(), removable.end(), [](const File& a, const File& b) {
            // The path breaks ties between equal times, which makes the order of removal
            // repeatable.
            return a.used != b.used ? a.used < b.used : a.path < b.path;
        });
        for (const File& f : removable) {
            if (total <= cap) break;
            std::error_code e2;
            // A file that could not be removed keeps its share of the total, and the loop goes on
            // to the next.
            if (fs::remove(f.path, e2) && !e2) {
                total -= f.size;
                C().evicted++;
            }
        }
    }
    // Marked before the file exists, so once the write is no longer pending another thread's
    // MakeRoom still leaves it alone.
    s.used.insert(path.string());
    s.pending.emplace_back(path.string(), size);
    return true;
}

void Written(const fs::path& path) {
    Space& s = S();
    std::lock_guard lock(s.mutex);
    for (auto it = s.pending.begin(); it != s.pending.end(); ++it)
        if (it->first == path.string()) {
            // Drops one record only, since two threads writing the same entry hold one each.
            s.pending.erase(it);
            return;
        }
}

void MarkUsed(const fs::path& path) {
    {
        std::lock_guard lock(S().mutex);
        S().used.insert(path.string());
    }
    // The time is set outside the lock to keep disk work out of it. An error is ignored because it
    // only affects how soon another process might evict the file.
    std::error_code ec;
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
}

}  // namespace

std::string Folder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "tunnel-street").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return (fs::path(home) / ".cache" / "tunnel-street").string();
    return {};
}

std::uintmax_t Cap() { return CapBytes().load(); }
// Removes nothing by itself; the new cap is applied by the next Write.
void SetCap(std::uintmax_t bytes) { CapBytes() = bytes; }

std::string FileName(const Key& key) {
    // The version has its own hash in the name so that Prune can tell old files apart without
    // opening them.
    return key.kind + "-" + VersionTag(key.version) + "-" + Hex(Fnv1a(KeyText(key)), 16) + ".art";
}

std::vector<std::uint8_t> Encode(const Key& key, const std::vector<std::uint8_t>& contents) {
    const std::string text = KeyText(key);
    ByteWriter w;
    // The fixed fields take 8 + 4 + 8 + 4 = 24 bytes, so 32 leaves room to spare.
    w.bytes.reserve(contents.size() + text.size() + 32);
    w.Raw(kMagic, sizeof kMagic);
    w.String(text);
    w.U64(contents.size());
    w.U32(Checksum(text, contents.data(), contents.size()));
    w.Raw(contents.data(), contents.size());
    // The explicit move is needed because a member of a local object would otherwise be copied on
    // return.
    return std::move(w.bytes);
}

bool Decode(const std::vector<std::uint8_t>& file, const Key& key, std::vector<std::uint8_t>& contents,
            std::string& why) {
    if (file.size() < sizeof kMagic || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        why = "not an art cache file";
        return false;
    }
    // Fields are read in the order Encode wrote them, and one Ok test after the last covers them
    // all.
    ByteReader rest(file.data() + sizeof kMagic, file.size() - sizeof kMagic);
    const std::string text = rest.String();
    const std::uint64_t size = rest.U64();
    const std::uint32_t sum = rest.U32();
    if (!rest.Ok()) {
        why = "truncated header";
        return false;
    }
    // Comparing the full text catches two keys whose hashes give the same file name.
    if (text != KeyText(key)) {
        why = "made for other art";
        return false;
    }
    const std::size_t header = sizeof kMagic + 4 + text.size() + 8 + 4;
    // The header was read in full, so the file is at least that long and the subtraction cannot
    // wrap. A key text of 20 bytes makes a header of 44, so a file of 144 bytes must state a size
    // of 100.
    if (size != file.size() - header) {
        why = "truncated or overlong (" + std::to_string(file.size() - header) + " of " + std::to_string(size) +
              " bytes)";
        return false;
    }
    if (Checksum(text, file.data() + header, std::size_t(size)) != sum) {
        why = "checksum mismatch";
        return false;
    }
    // Assigned only after the last check, so a failed call leaves the caller's contents as they
    // were.
    contents.assign(file.begin() + std::ptrdiff_t(header), file.end());
    return true;
}

std::optional<std::vector<std::uint8_t>> Read(const Key& key) {
    const std::string folder = Folder();
    if (folder.empty()) {
        C().misses++;
        LogFolderFailure(kNoFolder);
        return std::nullopt;
    }
    const fs::path path = fs::path(folder) / FileName(key);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::exists(st)) {
        C().misses++;
        return std::nullopt;
    }
    // The shared way out for a file that is there but rejected: it counts as damaged, not as a
    // miss, and the file stays until a Write replaces it.
    auto damaged = [&](const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
        C().damaged++;
        Log::Warning("art cache: " + path.string() + " not used (" + why + "); making it again");
        return std::nullopt;
    };
    if (!fs::is_regular_file(st)) return damaged("not a regular file");
    const std::uintmax_t size = fs::file_size(path, ec);
    // The limit is tested before the buffer is allocated, so a huge file cannot exhaust memory.
    if (ec || size > kMaxFileBytes) return damaged(ec ? ec.message() : "too large");
    std::vector<std::uint8_t> file(size);
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(file.data()), std::streamsize(size)))
        return damaged("cannot be read");
    std::vector<std::uint8_t> contents;
    std::string why;
    if (!Decode(file, key, contents, why)) return damaged(why);
    // Comes after Decode, so a rejected file gains no protection from eviction.
    MarkUsed(path);
    C().hits++;
    return contents;
}

bool Write(const Key& key, const std::vector<std::uint8_t>& contents) {
    const fs::path folder = Folder();
    if (folder.empty()) {
        FolderFailure(kNoFolder);
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories reports no error for a folder that already exists, and the second test
    // confirms that a folder is really there.
    if (ec || !fs::is_directory(folder, ec)) {
        FolderFailure("cannot make the folder " + folder.string() + (ec ? " (" + ec.message() + ")" : ""));
        return false;
    }
    const std::vector<std::uint8_t> file = Encode(key, contents);
    const fs::path path = folder / FileName(key);
    // From here on, a true result must be paired with a call to Written.
    if (!MakeRoom(folder, path, file.size())) {
        C().noRoom++;
        if (!NoRoomLogged().exchange(true))
            Log::Warning("art cache: no room for " + path.string() + " (" + std::to_string(file.size()) +
                         " bytes) under the cap of " + std::to_string(Cap()) +
                         " bytes beside the files this game uses; it is made in memory");
        return false;
    }
    std::string error;
    const bool ok = Platform::WriteFileAtomically(path.string(), std::string(file.begin(), file.end()), error);
    // Called before the result is looked at, because a failed write left pending would count
    // against the cap until the process ends.
    Written(path);
    if (!ok) {
        FolderFailure(error);
        return false;
    }
    C().writes++;
    return true;
}

void Prune(const std::string& kind, const std::string& version) {
    const std::string folder = Folder();
    if (folder.empty()) return;
    // The dash after the kind keeps "sky" from matching files of a kind named "skyline".
    const std::string prefix = kind + "-", current = prefix + VersionTag(version) + "-";
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const bool entry = IsEntryName(name);
        const bool unfinished = name.find(".art.tmp-") != std::string::npos;
        std::error_code e2;
        if (entry && name.rfind(current, 0) != 0) {
            fs::remove(it->path(), e2);
        } else if (unfinished) {
            const auto age = now - fs::last_write_time(it->path(), e2);
            // The age limit spares a temporary file that another process may still be writing.
            if (!e2 && age > std::chrono::hours(1)) fs::remove(it->path(), e2);
        }
    }
}

Counts GetCounts() {
    // Each counter is loaded on its own, so while other threads work the set may not show one
    // single moment. The order must match the members of Counts.
    return {C().hits.load(),          C().misses.load(),  C().damaged.load(), C().writes.load(),
            C().writeFailures.load(), C().evicted.load(), C().noRoom.load()};
}

// Also lets the once-only warnings appear again. The used and pending records stay, so files this
// process has touched remain protected.
void ResetCounts() {
    C().hits = C().misses = C().damaged = C().writes = C().writeFailures = C().evicted = C().noRoom = 0;
    FolderFailureLogged() = false;
    NoRoomLogged() = false;
}

}  // namespace engine::ArtCache
