// The record reader: envelope, Base64, the cipher and the records' JSON.
// The input is taken two ways: as a record file's bytes (what a damaged or
// forged file holds), and as JSON text that is sealed into a record and read
// back, which must give the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/JsonReader.h"
#include "game/FileManager.h"
#include "game/GameData.h"
#include "game/RewardDataContainer.h"

namespace {

// The key of the device the seed records were written for
// (tunnel-street record encode fuzz-device-0123456789 ...).
const std::string& Key() {
    static const std::string key = FileManager::KeyFromIdentifier("fuzz-device-0123456789");
    return key;
}

void ReadRecords(const std::string& json) {
    std::string error;
    auto parsed = engine::JsonReader::Parse(json, error);
    if (!parsed) return;
    try {
        (void)GameData::FromJson(*parsed);
    } catch (const std::exception&) {
    }
    try {
        (void)RewardDataContainer::FromJson(*parsed);
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // A file's bytes.
    if (auto text = FileManager::ParseEnvelope(bytes)) {
        if (auto json = FileManager::DecryptWith(*text, Key())) ReadRecords(*json);
    }
    // Bytes given straight to the cipher, as Base64 text.
    if (auto json = FileManager::DecryptWith(bytes, Key())) ReadRecords(*json);

    // JSON text sealed and read back.
    const std::string sealed = FileManager::MakeEnvelope(FileManager::EncryptWith(bytes, Key()));
    auto text = FileManager::ParseEnvelope(sealed);
    if (!text) std::abort();
    auto back = FileManager::DecryptWith(*text, Key());
    if (!back || *back != bytes) std::abort();
    ReadRecords(bytes);
    return 0;
}
