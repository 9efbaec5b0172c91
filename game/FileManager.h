#pragma once
#include <exception>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

/// Saves and loads whole records as encrypted, device-bound files: the
/// record's JSON text, AES-128-ECB with a key made from the device
/// identifier, Base64, inside a small binary envelope holding one string.
///
/// A record type T provides `nlohmann::ordered_json ToJson() const` and
/// `static T FromJson(const nlohmann::json&)`, which throws when a member has
/// the wrong type.
class FileManager {
public:
    /// The device identifier without dashes, made on first use and kept for
    /// the process. An identifier shorter than 16 bytes is replaced by a
    /// random one kept in the data folder as "device-key".
    static const std::string& PrivateKey();

    /// Base64 of the AES encryption of the text's bytes with PrivateKey().
    static std::string EncryptData(const std::string& text);
    /// The reverse of EncryptData; throws std::runtime_error when the text is
    /// not Base64 or does not decrypt with this device's key.
    static std::string DecryptData(const std::string& text);

    /// Replaces the file at `path` with the record, off the main thread and
    /// in order (see SaveText). A crash leaves the old file or the new one,
    /// never a mixture; failures are logged.
    template <class T>
    static void Save(const T& record, const std::string& path) {
        std::string json;
        try {
            json = record.ToJson().dump();
        } catch (const std::exception& e) {
            LogSaveFailure(path, e.what());
            return;
        }
        SaveText(json, path);
    }

    /// None when there is no file. A file that cannot be read, decrypted or
    /// read as the record (or that is not a regular file, or is larger than
    /// any record) is moved aside (<path>.unreadable-<time>, with an
    /// error log line) and also gives none, so the caller starts afresh
    /// without destroying it.
    template <class T>
    static std::optional<T> Load(const std::string& path) {
        auto json = LoadJson(path);
        if (!json) return std::nullopt;
        try {
            return T::FromJson(*json);
        } catch (const std::exception& e) {
            SetAside(path, e.what());
            return std::nullopt;
        }
    }

    /// <data folder>/<name>.
    static std::string RecordPath(const std::string& name);

    // --- Lower level, for tools and tests ---

    /// The key text for an identifier: dashes removed. Empty when fewer than
    /// 16 bytes remain.
    static std::string KeyFromIdentifier(const std::string& identifier);
    /// The cipher with an explicit key text (its first 16 bytes are used).
    static std::string EncryptWith(const std::string& text, const std::string& privateKey);
    static std::optional<std::string> DecryptWith(const std::string& base64, const std::string& privateKey);

    /// The envelope around one string, and back (bytes after its end record
    /// are ignored). None when the bytes are not such an envelope.
    static std::string MakeEnvelope(const std::string& text);
    static std::optional<std::string> ParseEnvelope(const std::string& bytes);

    enum class ReadStatus { Ok, Missing, Unreadable };
    struct ReadResult {
        ReadStatus status = ReadStatus::Missing;
        std::string text;   ///< the decrypted JSON text when Ok
        std::string error;  ///< why, when not Ok
    };
    /// Reads and decrypts a record file without touching it and without
    /// logging; the JSON text is not checked. Only a regular file of at most
    /// 64 KiB is read (a link to one only when `followLinks`).
    static ReadResult ReadRecordText(const std::string& path, const std::string& privateKey,
                                     bool followLinks = true);

    /// Encrypts JSON text with PrivateKey() and writes it as a record file on
    /// the writer thread (engine::Platform::WriteFileAtomicallyInBackground):
    /// true once queued, false when it cannot be encrypted; a failed write is
    /// logged from the writer. Loads wait for the writes queued before them.
    static bool SaveText(const std::string& json, const std::string& path);
    /// Reads a record file as JSON; moves it aside when unreadable.
    static std::optional<nlohmann::json> LoadJson(const std::string& path);

    /// Forgets the key so the next use derives it again (tests that switch
    /// devices).
    static void ResetPrivateKey();

private:
    static void SetAside(const std::string& path, const std::string& reason);
    static void LogSaveFailure(const std::string& path, const std::string& reason);
};
