// The art cache's readers: a cache file's envelope (magic, key, length,
// checksum) and the walker inside it. The input is taken as a whole cache
// file, and as the walker's bytes alone (a mutated file rarely passes the
// checksum, and the reader must hold on its own); a walker that is read
// writes back to the very same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "art/Walkers.h"
#include "engine/ArtCache.h"
#include "engine/Bytes.h"

namespace {

// The key the seed files were written for.
const engine::ArtCache::Key kKey{.kind = "walker", .version = "fuzz", .inputs = "seed"};

void ReadWalker(const std::uint8_t* data, std::size_t size) {
    engine::ByteReader in(data, size);
    art::WalkerArt walker;
    if (!art::ReadWalker(in, walker)) return;
    engine::ByteWriter out;
    art::WriteWalker(out, walker);
    // The reader may stop short of the end; what it read is what writing gives.
    if (out.bytes.size() > size || !std::equal(out.bytes.begin(), out.bytes.end(), data)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file(data, data + size);
    std::vector<std::uint8_t> contents;
    std::string why;
    if (engine::ArtCache::Decode(file, kKey, contents, why)) {
        ReadWalker(contents.data(), contents.size());
        // What is read is what encoding gives back.
        if (engine::ArtCache::Encode(kKey, contents) != file) std::abort();
    }
    ReadWalker(data, size);
    return 0;
}
