/*
 * Turns record text into a file and back in layers. Saving encrypts the text with the device key,
 * encodes it as Base64 and wraps it in a length-prefixed envelope; loading undoes these steps in
 * reverse. The lower steps report bad input by an empty optional or an exception, ReadRecordText
 * turns that into a status, and LoadJson acts on it by moving the file aside. The key is derived
 * once and shared through CachedKey. Writes are queued, and a read first waits for them, so a load
 * that follows a save sees its result.
 */
#include "game/FileManager.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace {

// The key length of AES-128 and also its block size; Crypt relies on both meanings.
constexpr std::size_t kKeyBytes = 16;
// A record holds a few fields, some hundred bytes; this leaves room for a
// later version's and refuses what no record can be before reading it.
constexpr std::size_t kMaxRecordBytes = 64 << 10;
constexpr std::size_t kMaxKeyFileBytes = 1 << 10;

// An empty optional means the key has not been derived yet.
std::optional<std::string>& CachedKey() {
    static std::optional<std::string> key;
    return key;
}

// Accepts exactly the form RandomHexKey writes: 32 lower-case digits. Upper-case digits are
// refused.
bool IsHexKey(const std::string& s) {
    return s.size() == 2 * kKeyBytes &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string RandomHexKey() {
    unsigned char bytes[kKeyBytes];
    // Any result but 1 means the array was not filled, so it must not become a key.
    if (RAND_bytes(bytes, int(sizeof bytes)) != 1) throw std::runtime_error("no random bytes for the device key");
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        // High half first: byte 0xA7 becomes "a7".
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

/// A device whose identifier is too short for a key gets a random one, kept
/// beside the records so that they stay readable across runs.
std::string FallbackKey() {
    const std::string path = engine::Platform::PersistentDataPath() + "/device-key";
    engine::Platform::ReadDef def;
    def.maxBytes = kMaxKeyFileBytes;
    engine::Platform::FileRead file = engine::Platform::ReadRegularFile(path, def);
    // Only a missing file leads straight to a new key. Any other unusable file is moved aside
    // first, so that the write below does not replace it.
    if (file.status != engine::Platform::FileRead::Status::Missing) {
        // Keeps the first line only; without a newline, find gives npos and the whole text is
        // taken. Trailing blanks and carriage returns are then cut, so a file saved with other
        // line endings still matches.
        std::string text = file.bytes.substr(0, file.bytes.find('\n'));
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
        if (file.status == engine::Platform::FileRead::Status::Ok && IsHexKey(text)) return text;
        std::string aside = engine::Platform::MoveAside(path);
        engine::Log::Error("device key file " + path + " is unreadable" +
                           (file.error.empty() ? std::string() : " (" + file.error + ")") + "; " +
                           (aside.empty() ? std::string("could not move it aside") : "moved to " + aside));
    }
    // Records written with an earlier key will not decrypt with this one.
    std::string key = RandomHexKey();
    engine::Log::Warning("device identifier gives fewer than 16 key bytes; using a random key kept in " + path);
    engine::Platform::WriteFileAtomically(path, key + "\n");
    return key;
}

// Frees the context on every way out of Crypt, exceptions included; freeing null is allowed. It
// must not be copied, or the same context would be freed twice.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

std::string Crypt(const std::string& in, const std::string& privateKey, bool encrypt) {
    // OpenSSL reads 16 bytes from the key pointer whatever the string's length, so a shorter key
    // must stop here. Bytes after the sixteenth have no effect.
    if (privateKey.size() < kKeyBytes) throw std::runtime_error("key shorter than 16 bytes");
    const auto* key = reinterpret_cast<const unsigned char*>(privateKey.data());
    CipherCtx c;
    if (!c.ctx || EVP_CipherInit_ex(c.ctx, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("cipher setup failed");
    // Padding adds 1 to 16 bytes, so one extra block is always enough: 100 bytes encrypt to 112,
    // and 16 to 32.
    std::string out(in.size() + kKeyBytes, '\0');
    int len = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The final call writes behind what the update wrote. When decrypting it also checks the
    // padding, which is where a wrong key usually shows; one that passes by chance is left to the
    // JSON parser.
    if (EVP_CipherUpdate(c.ctx, o, &len, reinterpret_cast<const unsigned char*>(in.data()), int(in.size())) != 1 ||
        EVP_CipherFinal_ex(c.ctx, o + len, &tail) != 1)
        throw std::runtime_error(encrypt ? "encryption failed" : "does not decrypt with this device's key");
    // Decrypting those 112 bytes gives 96 from the update and 4 from the final call, so 100
    // remain.
    out.resize(std::size_t(len + tail));
    return out;
}

std::string Base64Encode(const std::string& bytes) {
    // Four characters for every three bytes begun, plus one for the terminating null that
    // EVP_EncodeBlock writes but does not count: 112 bytes need 153 and return 152.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(std::size_t(n));
    return out;
}

std::optional<std::string> Base64Decode(const std::string& text) {
    // EVP_DecodeBlock skips blanks and counts '=' as zero bits, so check the
    // form first and drop the padding bytes afterwards.
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    // The length check guarantees at least four characters, so looking at the last two is valid.
    // An '=' anywhere before the padding fails the loop below. "QQ==" has pad 2, decodes to three
    // bytes and is cut to the single byte "A".
    std::size_t pad = 0;
    if (text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - pad; ++i) {
        char c = text[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!ok) return std::nullopt;
    }
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0 || std::size_t(n) != out.size()) return std::nullopt;
    out.resize(out.size() - pad);
    return out;
}

// Lowest byte first on every platform: 1 gives 01 00 00 00 and -1 gives four FF bytes. The
// unsigned copy keeps the shifts free of sign bits.
void PutInt32(std::string& out, std::int32_t v) {
    auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i) out += char((u >> (8 * i)) & 0xFF);
}

bool GetInt32(const std::string& in, std::size_t& pos, std::int32_t& v) {
    // Testing pos first keeps the subtraction from wrapping. On failure neither pos nor v changes.
    if (pos > in.size() || in.size() - pos < 4) return false;
    std::uint32_t u = 0;
    // The cast through uint8_t stops a signed char such as 0xFF from filling the upper bits with
    // ones.
    for (int i = 0; i < 4; ++i) u |= std::uint32_t(std::uint8_t(in[pos + std::size_t(i)])) << (8 * i);
    pos += 4;
    v = std::int32_t(u);
    return true;
}

// MakeEnvelope writes these three marks and ParseEnvelope insists on them, so changing one makes
// existing files unreadable.
constexpr char kHeaderRecord = 0x00;
constexpr char kStringRecord = 0x06;
constexpr char kEndRecord = 0x0B;

}  // namespace

// --- Key and cipher ---

std::string FileManager::KeyFromIdentifier(const std::string& identifier) {
    std::string key = identifier;
    key.erase(std::remove(key.begin(), key.end(), '-'), key.end());
    // Length counts after the dashes are gone: 17 characters with two dashes leave 15 and give an
    // empty key.
    return key.size() >= kKeyBytes ? key : std::string();
}

// The reference points into the cache, so it must not be kept across ResetPrivateKey. If making
// the key throws, the cache stays empty and the next call tries again.
const std::string& FileManager::PrivateKey() {
    auto& cached = CachedKey();
    if (!cached) {
        std::string key = KeyFromIdentifier(engine::Platform::DeviceUniqueIdentifier());
        cached = key.empty() ? FallbackKey() : key;
    }
    return *cached;
}

void FileManager::ResetPrivateKey() { CachedKey().reset(); }

std::string FileManager::EncryptWith(const std::string& text, const std::string& privateKey) {
    return Base64Encode(Crypt(text, privateKey, true));
}

std::optional<std::string> FileManager::DecryptWith(const std::string& base64, const std::string& privateKey) {
    auto bytes = Base64Decode(base64);
    if (!bytes) return std::nullopt;
    // A key that is too short also ends up here as none; exceptions of other kinds pass through.
    try {
        return Crypt(*bytes, privateKey, false);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

std::string FileManager::EncryptData(const std::string& text) { return EncryptWith(text, PrivateKey()); }

std::string FileManager::DecryptData(const std::string& text) {
    auto plain = DecryptWith(text, PrivateKey());
    if (!plain) throw std::runtime_error("not Base64 or does not decrypt with this device's key");
    return *plain;
}

// --- Envelope ---

std::string FileManager::MakeEnvelope(const std::string& text) {
    std::string out;
    out += kHeaderRecord;
    PutInt32(out, 1);   // root object id
    PutInt32(out, -1);  // header id: no headers
    PutInt32(out, 1);   // major version
    PutInt32(out, 0);   // minor version
    out += kStringRecord;
    PutInt32(out, 1);  // object id
    // The length goes out seven bits at a time, lowest first, with the top bit set while more
    // follow: 152 becomes 98 01 in hex. The loop runs at least once, so an empty text still gets
    // its length byte 0.
    auto n = std::uint32_t(text.size());
    do {
        std::uint8_t b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        out += char(b);
    } while (n);
    out += text;
    out += kEndRecord;
    return out;
}

std::optional<std::string> FileManager::ParseEnvelope(const std::string& bytes) {
    std::size_t pos = 0;
    std::int32_t rootId = 0, headerId = 0, major = 0, minor = 0, objectId = 0;
    if (bytes.empty() || bytes[pos++] != kHeaderRecord) return std::nullopt;
    if (!GetInt32(bytes, pos, rootId) || !GetInt32(bytes, pos, headerId) || !GetInt32(bytes, pos, major) ||
        !GetInt32(bytes, pos, minor))
        return std::nullopt;
    if (major != 1 || minor != 0) return std::nullopt;
    if (pos >= bytes.size() || bytes[pos++] != kStringRecord) return std::nullopt;
    // The string must carry the id the header names as root, whatever that number is.
    if (!GetInt32(bytes, pos, objectId) || objectId != rootId) return std::nullopt;
    std::uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        // Shift 28 is the fifth byte, the last one allowed. Its bits can pass 32, which is why
        // length is 64 bits wide. Bytes 98 01 give 24 + 128 = 152.
        if (shift > 28 || pos >= bytes.size()) return std::nullopt;
        auto b = std::uint8_t(bytes[pos++]);
        length |= std::uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    // pos is never beyond the end here, so the subtraction cannot wrap, and a length larger than
    // the remaining bytes is refused before substr could shorten it.
    if (length > std::uint64_t(INT32_MAX) || length > bytes.size() - pos) return std::nullopt;
    std::string text = bytes.substr(pos, std::size_t(length));
    pos += std::size_t(length);
    // Anything after the end record is left over from an older file.
    if (pos >= bytes.size() || bytes[pos] != kEndRecord) return std::nullopt;
    return text;
}

// --- Files ---

std::string FileManager::RecordPath(const std::string& name) {
    return engine::Platform::PersistentDataPath() + "/" + name;
}

FileManager::ReadResult FileManager::ReadRecordText(const std::string& path, const std::string& privateKey,
                                                    bool followLinks) {
    ReadResult r;
    // A save still on its way is read as it will be on disk.
    engine::Platform::WaitForPendingWrites();
    engine::Platform::ReadDef def;
    def.maxBytes = kMaxRecordBytes;
    def.followLinks = followLinks;
    engine::Platform::FileRead file = engine::Platform::ReadRegularFile(path, def);
    if (file.status == engine::Platform::FileRead::Status::Missing) {
        r.status = ReadStatus::Missing;
        r.error = file.error;
        return r;
    }
    // Set ahead of the checks, so each early return below only has to add its reason; Ok is set
    // once everything has passed.
    r.status = ReadStatus::Unreadable;
    if (file.status != engine::Platform::FileRead::Status::Ok) {
        r.error = file.error;
        return r;
    }
    auto base64 = ParseEnvelope(file.bytes);
    if (!base64) {
        r.error = "not a record file (damaged envelope)";
        return r;
    }
    auto plain = DecryptWith(*base64, privateKey);
    if (!plain) {
        r.error = "cannot decrypt (another device's record or a damaged file)";
        return r;
    }
    r.status = ReadStatus::Ok;
    r.text = std::move(*plain);
    return r;
}

bool FileManager::SaveText(const std::string& json, const std::string& path) {
    std::string envelope;
    try {
        // Key and encryption are handled on the calling thread; the writer gets finished bytes and
        // its own copy of the path for the error message.
        envelope = MakeEnvelope(EncryptData(json));
    } catch (const std::exception& e) {
        LogSaveFailure(path, e.what());
        return false;
    }
    // Written whole to a temporary file and renamed, so the file never holds
    // a stale tail or half a record; on the writer thread, in order, so the
    // frame that saves does not wait for the disk.
    engine::Platform::WriteFileAtomicallyInBackground(path, std::move(envelope),
                                                      [path](const std::string& error) { LogSaveFailure(path, error); });
    return true;
}

std::optional<nlohmann::json> FileManager::LoadJson(const std::string& path) {
    // Only a regular file is ever replaced by a save, so anything else at the
    // path (a link included) is set aside rather than read.
    ReadResult r = ReadRecordText(path, PrivateKey(), /*followLinks=*/false);
    // The normal first run: nothing is logged or moved.
    if (r.status == ReadStatus::Missing) return std::nullopt;
    if (r.status == ReadStatus::Unreadable) {
        SetAside(path, r.error);
        return std::nullopt;
    }
    std::string error;
    // Text that decrypts but does not parse is treated like any other damaged file.
    auto j = engine::JsonReader::Parse(r.text, error);
    if (!j) {
        SetAside(path, error);
        return std::nullopt;
    }
    return j;
}

void FileManager::SetAside(const std::string& path, const std::string& reason) {
    // Moved before logging so that the message can name the new place; an empty result means the
    // move failed.
    std::string aside = engine::Platform::MoveAside(path);
    engine::Log::Error("record file " + path + " is unreadable (" + reason + "); " +
                       (aside.empty() ? std::string("could not move it aside") : "moved to " + aside) +
                       "; starting a new record");
}

// Runs on the saving thread or on the writer's, so anything added here must work from both.
void FileManager::LogSaveFailure(const std::string& path, const std::string& reason) {
    engine::Log::Error("record file " + path + " not saved: " + reason);
}
