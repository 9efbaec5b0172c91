/*
 * Keeps made pictures and sounds in the art cache so that they needn't be made again. Both
 * functions build a key, try to read and decode its bytes, and otherwise call make and store the
 * result through Store. The key holds the code version, so art from other code isn't picked up.
 */
#include "art/Kept.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "art/Canvas.h"
#include "engine/ArtCache.h"
#include "engine/Bytes.h"
#include "engine/Log.h"

#ifndef TUNNEL_ART_CODE_HASH
#error "TUNNEL_ART_CODE_HASH: the build's hash of the code that makes the art (CMakeLists.txt)"
#endif

namespace art {

namespace {

// Bumped when the layout of the bytes below changes.
constexpr int kFormat = 1;

// Writes the float exactly, in hexadecimal. A rounded decimal could give two close values the same
// key, and one would get the other's picture.
std::string HexFloat(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%a", double(v));
    return buf;
}

engine::ArtCache::Key KeyOf(const char* kind, const std::string& inputs) {
    return {.kind = kind, .version = CodeVersion() + " format " + std::to_string(kFormat), .inputs = inputs};
}

// Files of other versions of the code are never read again: removed once a
// process, when the first new file of the kind is stored.
void Store(const engine::ArtCache::Key& key, const std::vector<std::uint8_t>& bytes) {
    static std::mutex mutex;
    static std::vector<std::string> pruned;
    {
        // The lock is held during Prune, so a second thread storing the same kind waits until the
        // old files are gone. The writing itself happens outside it.
        std::lock_guard lock(mutex);
        if (std::find(pruned.begin(), pruned.end(), key.kind) == pruned.end()) {
            pruned.push_back(key.kind);
            engine::ArtCache::Prune(key.kind, key.version);
        }
    }
    engine::ArtCache::Write(key, bytes);
}

// Whole by its checksum, yet not what its key says: written by other code
// under the same key. Made again and stored over it.
void NotWhatItSays(const engine::ArtCache::Key& key, const std::string& what) {
    engine::Log::Warning("art cache: " + engine::ArtCache::FileName(key) + " does not hold " + what +
                         "; making it again");
}

}  // namespace

std::string CodeVersion() { return std::string(TUNNEL_ART_CODE_HASH) + " " + DrawingLibraryVersion(); }

// The key knows only name and ppu, so anything else that changes what make draws has to be part of
// the name.
engine::Image KeptPicture(const std::string& name, float ppu, const std::function<engine::Image()>& make) {
    const auto key = KeyOf("picture", name + " ppu " + HexFloat(ppu));
    if (auto bytes = engine::ArtCache::Read(key)) {
        engine::ByteReader in(*bytes);
        engine::Image img = in.Picture();
        if (in.AtEnd()) return img;
        NotWhatItSays(key, "picture " + name);
    }
    engine::Image img = make();
    engine::ByteWriter out;
    out.Picture(img);
    Store(key, out.bytes);
    return img;
}

engine::AudioClipPtr KeptSound(const std::string& name, const std::function<engine::AudioClipPtr()>& make) {
    const auto key = KeyOf("sound", name);
    if (auto bytes = engine::ArtCache::Read(key)) {
        engine::ByteReader in(*bytes);
        engine::AudioClip clip;
        // The fields must be read in the order they are written below: name, rate, channels,
        // sample count, samples. A change to either side needs a new kFormat.
        clip.name = in.String();
        clip.sampleRate = int(in.U32());
        clip.channels = int(in.U32());
        clip.samples.resize(in.Count(2));
        for (std::int16_t& s : clip.samples) s = std::int16_t(in.U16());
        if (in.AtEnd() && clip.sampleRate > 0 && clip.channels > 0)
            return std::make_shared<const engine::AudioClip>(std::move(clip));
        NotWhatItSays(key, "sound " + name);
    }
    engine::AudioClipPtr clip = make();
    // A null clip is returned but not stored, so the next call tries make again.
    if (!clip) return clip;
    engine::ByteWriter out;
    out.String(clip->name);
    out.U32(std::uint32_t(clip->sampleRate));
    out.U32(std::uint32_t(clip->channels));
    out.U32(std::uint32_t(clip->samples.size()));
    out.bytes.reserve(out.bytes.size() + 2 * clip->samples.size());
    // The cast keeps the bits: -1 is stored as 65535 and read back as -1.
    for (std::int16_t s : clip->samples) out.U16(std::uint16_t(s));
    Store(key, out.bytes);
    return clip;
}

}  // namespace art
