/*
 * Converts between JSON text and an encrypted record file, with a key made from a device
 * identifier given on the command line. Both directions derive the key first, then check that the
 * plain text parses as JSON, and end with one error line and status 1 at the first failure.
 * Encoding checks before it writes, so bad JSON leaves the output file untouched.
 */
#include "app/RecordTool.h"

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Platform.h"
#include "game/FileManager.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "record: %s\n", message.c_str());
    return 1;
}

const char* kUsage =
    "usage: record encode DEVICE_ID JSON_TEXT OUT_FILE | record decode DEVICE_ID FILE";

/// The key of the given device, not of the one the tool runs on.
bool KeyFor(const std::string& deviceId, std::string& key, std::string& error) {
    // An empty key is the sign that the identifier was too short.
    key = FileManager::KeyFromIdentifier(deviceId);
    if (key.empty()) {
        error = "device id '" + deviceId +
                "' has fewer than 16 characters besides dashes; for such a device pass the contents of its "
                "device-key file";
        return false;
    }
    return true;
}

int Encode(const std::string& deviceId, const std::string& json, const std::string& out) {
    std::string key, error;
    if (!KeyFor(deviceId, key, error)) return Fail(error);
    // With exceptions switched off, the parser returns a discarded value for bad input. The parsed
    // value is then dropped: the text is encrypted just as it was given, spacing included.
    if (nlohmann::json::parse(json, nullptr, false).is_discarded()) return Fail("JSON_TEXT is not valid JSON");
    std::string envelope = FileManager::MakeEnvelope(FileManager::EncryptWith(json, key));
    // Replaces only a regular file (or nothing): never a device, FIFO, folder or link.
    if (!engine::Platform::WriteFileAtomically(out, envelope, error)) return Fail(error);
    return 0;
}

int Decode(const std::string& deviceId, const std::string& path) {
    std::string key, error;
    if (!KeyFor(deviceId, key, error)) return Fail(error);
    auto r = FileManager::ReadRecordText(path, key);
    if (r.status != FileManager::ReadStatus::Ok) return Fail(path + ": " + r.error);
    // This check comes before any output, so stdout stays empty on failure.
    if (nlohmann::json::parse(r.text, nullptr, false).is_discarded())
        return Fail(path + ": decrypted text is not valid JSON");
    // Written by length, so a zero byte or a percent sign in the text does no harm.
    std::fwrite(r.text.data(), 1, r.text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int RunRecordTool(int argc, char** argv) {
    if (argc < 2) return Fail(kUsage);
    const std::string command = argv[1];
    // The count includes the command words: "record encode ID JSON OUT" makes 5. Any other count
    // falls through to the usage line.
    if (command == "encode" && argc == 5) return Encode(argv[2], argv[3], argv[4]);
    if (command == "decode" && argc == 4) return Decode(argv[2], argv[3]);
    return Fail(kUsage);
}
