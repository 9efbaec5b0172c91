#include "services/net/RefreshTokenStore.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Platform.h"
#include "services/net/NetCrypto.h"

namespace net {

namespace {

// --- Encrypted file ---

constexpr const char* kMagic = "TSRT1";
constexpr std::size_t kSalt = 16;
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// Why this key: the file sits in the data folder, readable by its owner
// only. The key is derived from the machine's id, so a copy of the folder
// (a backup, a synced folder, a support bundle) is useless on another
// machine, and the token never lies in the clear on disk. It does not stand
// against a program running as the same user on this machine; that is what
// the keyring is for, and it is used whenever one runs.
class EncryptedFileStore : public RefreshTokenStore {
public:
    explicit EncryptedFileStore(const RefreshTokenStoreDef& def)
        : path((std::filesystem::path(def.dataFolder) / "signin-token").string()),
          associated(def.issuer + "\n" + def.clientId),
          deviceId(def.deviceId) {}

    bool Save(const std::string& token, std::string& error) override {
        const std::string salt = crypto::RandomBytes(kSalt);
        const std::string sealed = crypto::Seal(Key(salt), token, associated);
        if (!engine::Platform::WriteFileAtomically(path, std::string(kMagic) + salt + sealed, error)) return false;
        chmod(path.c_str(), S_IRUSR | S_IWUSR);
        return true;
    }

    std::optional<std::string> Load() override {
        engine::Platform::ReadDef def;
        def.maxBytes = kMaxFileBytes;
        def.followLinks = false;
        const auto file = engine::Platform::ReadRegularFile(path, def);
        if (file.status != engine::Platform::FileRead::Status::Ok) return std::nullopt;
        const std::string& bytes = file.bytes;
        const std::size_t magic = std::char_traits<char>::length(kMagic);
        if (bytes.size() < magic + kSalt || bytes.compare(0, magic, kMagic) != 0) return std::nullopt;
        const std::string salt = bytes.substr(magic, kSalt);
        return crypto::Open(Key(salt), bytes.substr(magic + kSalt), associated);
    }

    void Erase() override {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }

    std::string Kind() const override { return "encrypted file"; }

private:
    std::string Key(const std::string& salt) const {
        return crypto::Hkdf(deviceId, salt, "tunnel-street refresh token v1", 32);
    }

    std::string path;
    std::string associated;
    std::string deviceId;
};

// --- Keyring ---

const SecretSchema* Schema() {
    static const SecretSchema schema = {"org.tunnelstreet.RefreshToken",
                                        SECRET_SCHEMA_NONE,
                                        {{"issuer", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"client", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

class KeyringStore : public RefreshTokenStore {
public:
    explicit KeyringStore(const RefreshTokenStoreDef& def) : issuer(def.issuer), client(def.clientId) {}

    bool Save(const std::string& token, std::string& error) override {
        GError* err = nullptr;
        const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Tunnel Street sign-in",
                                                       token.c_str(), nullptr, &err, "issuer", issuer.c_str(),
                                                       "client", client.c_str(), nullptr);
        if (err) {
            error = std::string("keyring: ") + err->message;
            g_error_free(err);
            return false;
        }
        return ok;
    }

    std::optional<std::string> Load() override {
        GError* err = nullptr;
        gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &err, "issuer", issuer.c_str(), "client",
                                                    client.c_str(), nullptr);
        if (err) g_error_free(err);
        if (!secret) return std::nullopt;
        std::string out(secret);
        secret_password_free(secret);
        return out;
    }

    void Erase() override {
        GError* err = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &err, "issuer", issuer.c_str(), "client", client.c_str(),
                                   nullptr);
        if (err) g_error_free(err);
    }

    std::string Kind() const override { return "keyring"; }

    // A lookup that the service answers (found or not) shows a keyring runs.
    bool Answers() {
        GError* err = nullptr;
        gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &err, "issuer", issuer.c_str(), "client",
                                                    client.c_str(), nullptr);
        if (secret) secret_password_free(secret);
        if (err) {
            g_error_free(err);
            return false;
        }
        return true;
    }

private:
    std::string issuer;
    std::string client;
};

}  // namespace

std::unique_ptr<RefreshTokenStore> MakeEncryptedFileTokenStore(const RefreshTokenStoreDef& def) {
    return std::make_unique<EncryptedFileStore>(def);
}

std::unique_ptr<RefreshTokenStore> MakeKeyringTokenStore(const RefreshTokenStoreDef& def) {
    // Without a session bus there is no keyring, and asking would start one.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return nullptr;
    auto store = std::make_unique<KeyringStore>(def);
    if (!store->Answers()) return nullptr;
    return store;
}

std::unique_ptr<RefreshTokenStore> MakeRefreshTokenStore(const RefreshTokenStoreDef& def) {
    if (def.tryKeyring)
        if (auto keyring = MakeKeyringTokenStore(def)) return keyring;
    return MakeEncryptedFileTokenStore(def);
}

}  // namespace net
