#pragma once
// The art cache: deterministic art that is slow to make (pictures, outlines,
// the data derived from them), kept between runs in the user's cache folder
// so that a later start reads it instead of making it again.
//
// An entry is one file, named by its kind and a hash of its key; the key
// names everything that changes the art (the art code's version and its
// inputs), so art made differently always lands in a new file and an old
// file is never read for new art. The file holds the key itself and a
// checksum of its contents: a damaged, truncated or mismatched file is
// never trusted, it is reported and made again. The folder is held under a
// cap (kCapBytes): a store that would take it over drops the files used
// longest ago first. The cache is never required: no cache folder, or one
// that cannot be made or written, leaves the art made in memory. Every call
// is safe from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::ArtCache {

/// The cache folder: $XDG_CACHE_HOME/tunnel-street when XDG_CACHE_HOME is an
/// absolute path, else ~/.cache/tunnel-street when HOME is one; else empty,
/// and there is no cache (never a folder relative to the working folder).
/// Read on every call.
std::string Folder();

/// The most the entries in the folder may take together. A window size's art
/// takes about 20 MB at the default window, 70 MB at 1080 x 1920 and 120 MB
/// at 1440 x 2560: this holds a 1440 x 2560 screen's, or a few smaller sizes.
inline constexpr std::uintmax_t kCapBytes = std::uintmax_t(128) << 20;

/// The cap in force, kCapBytes unless set (tests set small ones).
std::uintmax_t Cap();
void SetCap(std::uintmax_t bytes);

/// What names one entry: its kind (letters, digits), the version of the
/// code that makes it, and its inputs, each written out in full.
struct Key {
    std::string kind;
    std::string version;
    std::string inputs;
};

/// The entry's file name: "<kind>-<8 hex digits of the version's
/// hash>-<16 of the whole key's>.art".
std::string FileName(const Key& key);

/// The entry's contents, when its file is there, whole, and made for this
/// very key. A missing file is quietly nothing; one that is there but
/// damaged, truncated or of another key is nothing with a log line. A file
/// read is marked used now (its modification time), for the cap.
std::optional<std::vector<std::uint8_t>> Read(const Key& key);

/// Stores the entry: written to a temporary file beside it and renamed over
/// it, so a reader (another process too) sees the old file or the whole new
/// one. When it would take the folder over the cap, the entries used longest
/// ago (by their modification time, which Read sets to the time of reading)
/// are removed first, never one this process has read or written; when even
/// that leaves no room it is not stored. No folder, or one that cannot be
/// made or written, and an entry with no room are each logged once a process
/// (until ResetCounts) and leave the cache alone; false then.
bool Write(const Key& key, const std::vector<std::uint8_t>& contents);

/// Removes the files of `kind` made by any other version of its code, which
/// nothing reads again, and temporary files of writes that never finished
/// (older than an hour).
void Prune(const std::string& kind, const std::string& version);

/// What the cache has done in this process, for tests and the benchmark.
struct Counts {
    int hits = 0;       ///< entries read and trusted
    int misses = 0;     ///< entries not there
    int damaged = 0;    ///< entries there but not trusted
    int writes = 0;     ///< entries stored
    int writeFailures = 0;
    int evicted = 0;    ///< files removed to keep the folder under the cap
    int noRoom = 0;     ///< entries not stored: no room under the cap
};
Counts GetCounts();
void ResetCounts();

/// The whole file of an entry as Write makes it, and its reading: the
/// contents when `file` is whole and made for `key`, else the reason.
std::vector<std::uint8_t> Encode(const Key& key, const std::vector<std::uint8_t>& contents);
bool Decode(const std::vector<std::uint8_t>& file, const Key& key, std::vector<std::uint8_t>& contents,
            std::string& why);

}  // namespace engine::ArtCache
