#include "engine/ArtCache.h"

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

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
    std::atomic<int> hits{0}, misses{0}, damaged{0}, writes{0}, writeFailures{0};
};
AtomicCounts& C() {
    static AtomicCounts c;
    return c;
}
std::atomic<bool>& FolderFailureLogged() {
    static std::atomic<bool> logged{false};
    return logged;
}

std::uint64_t Fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : s) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex(std::uint64_t v, int digits) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return std::string(buf + 16 - digits);
}

std::string VersionTag(const std::string& version) { return Hex(Fnv1a(version), 8); }

std::string KeyText(const Key& key) { return key.kind + "\n" + key.version + "\n" + key.inputs; }

std::uint32_t Checksum(const std::string& keyText, const std::uint8_t* data, std::size_t n) {
    uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(keyText.data()), keyText.size());
    return std::uint32_t(crc32_z(crc, data, n));
}

void LogFolderFailure(const std::string& what) {
    if (!FolderFailureLogged().exchange(true))
        Log::Warning("art cache: " + what + "; the art is made in memory on every start");
}

void FolderFailure(const std::string& what) {
    C().writeFailures++;
    LogFolderFailure(what);
}

const char* const kNoFolder = "no cache folder (XDG_CACHE_HOME is not an absolute path and HOME is not one either)";

}  // namespace

std::string Folder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "tunnel-street").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return (fs::path(home) / ".cache" / "tunnel-street").string();
    return {};
}

std::string FileName(const Key& key) {
    return key.kind + "-" + VersionTag(key.version) + "-" + Hex(Fnv1a(KeyText(key)), 16) + ".art";
}

std::vector<std::uint8_t> Encode(const Key& key, const std::vector<std::uint8_t>& contents) {
    const std::string text = KeyText(key);
    ByteWriter w;
    w.bytes.reserve(contents.size() + text.size() + 32);
    w.Raw(kMagic, sizeof kMagic);
    w.String(text);
    w.U64(contents.size());
    w.U32(Checksum(text, contents.data(), contents.size()));
    w.Raw(contents.data(), contents.size());
    return std::move(w.bytes);
}

bool Decode(const std::vector<std::uint8_t>& file, const Key& key, std::vector<std::uint8_t>& contents,
            std::string& why) {
    if (file.size() < sizeof kMagic || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        why = "not an art cache file";
        return false;
    }
    ByteReader rest(file.data() + sizeof kMagic, file.size() - sizeof kMagic);
    const std::string text = rest.String();
    const std::uint64_t size = rest.U64();
    const std::uint32_t sum = rest.U32();
    if (!rest.Ok()) {
        why = "truncated header";
        return false;
    }
    if (text != KeyText(key)) {
        why = "made for other art";
        return false;
    }
    const std::size_t header = sizeof kMagic + 4 + text.size() + 8 + 4;
    if (size != file.size() - header) {
        why = "truncated or overlong (" + std::to_string(file.size() - header) + " of " + std::to_string(size) +
              " bytes)";
        return false;
    }
    if (Checksum(text, file.data() + header, std::size_t(size)) != sum) {
        why = "checksum mismatch";
        return false;
    }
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
    auto damaged = [&](const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
        C().damaged++;
        Log::Warning("art cache: " + path.string() + " not used (" + why + "); making it again");
        return std::nullopt;
    };
    if (!fs::is_regular_file(st)) return damaged("not a regular file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxFileBytes) return damaged(ec ? ec.message() : "too large");
    std::vector<std::uint8_t> file(size);
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(file.data()), std::streamsize(size)))
        return damaged("cannot be read");
    std::vector<std::uint8_t> contents;
    std::string why;
    if (!Decode(file, key, contents, why)) return damaged(why);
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
    if (ec || !fs::is_directory(folder, ec)) {
        FolderFailure("cannot make the folder " + folder.string() + (ec ? " (" + ec.message() + ")" : ""));
        return false;
    }
    const std::vector<std::uint8_t> file = Encode(key, contents);
    std::string error;
    if (!Platform::WriteFileAtomically((folder / FileName(key)).string(), std::string(file.begin(), file.end()),
                                       error)) {
        FolderFailure(error);
        return false;
    }
    C().writes++;
    return true;
}

void Prune(const std::string& kind, const std::string& version) {
    const std::string folder = Folder();
    if (folder.empty()) return;
    const std::string prefix = kind + "-", current = prefix + VersionTag(version) + "-";
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const bool entry = name.size() > 4 && name.compare(name.size() - 4, 4, ".art") == 0;
        const bool unfinished = name.find(".art.tmp-") != std::string::npos;
        std::error_code e2;
        if (entry && name.rfind(current, 0) != 0) {
            fs::remove(it->path(), e2);
        } else if (unfinished) {
            const auto age = now - fs::last_write_time(it->path(), e2);
            if (!e2 && age > std::chrono::hours(1)) fs::remove(it->path(), e2);
        }
    }
}

Counts GetCounts() {
    return {C().hits.load(), C().misses.load(), C().damaged.load(), C().writes.load(), C().writeFailures.load()};
}

void ResetCounts() {
    C().hits = C().misses = C().damaged = C().writes = C().writeFailures = 0;
    FolderFailureLogged() = false;
}

}  // namespace engine::ArtCache
