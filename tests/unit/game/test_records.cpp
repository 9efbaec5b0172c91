/*
 * Checks how small JSON records are encrypted, wrapped, saved and loaded again, and how a
 * command-line tool does the same outside the game. A save runs from JSON text through AES and
 * Base64 into a byte envelope, and a load undoes those steps in reverse; the tests enter this
 * chain at different points to hit one step at a time. The fixture shares a temporary folder, the
 * installed device and the cached key, which is derived from the device identifier. Saves finish
 * on another thread, so a test waits for pending writes before it looks at the disk itself.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/RecordTool.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "game/FileManager.h"
#include "game/GameData.h"

namespace fs = std::filesystem;

namespace {

// Saves are written on the writer thread: the bytes on disk once it is done.
std::string ReadAll(const std::string& path) {
    engine::Platform::WaitForPendingWrites();
    // A file that cannot be opened gives an empty string, the same result as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Taking ints lets callers list values such as 0xFF without a narrowing error. Appending byte by
// byte also keeps zeros, where a string built from a literal would stop at the first one.
std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += char(b);
    return s;
}

/// A temporary data folder on a recording device with a chosen identifier.
class RecordsTest : public ::testing::Test {
protected:
    // Without its four dashes this is 20 characters. The cipher uses the first 16, so the final
    // ffff shows in PrivateKey() but has no effect on the encrypted bytes.
    static constexpr const char* kDevice = "0123-4567-89ab-cdef-ffff";  // key "0123456789abcdef"

    void SetUp() override {
        engine::Log::SetQuiet(true);
        // The log is shared by the whole process, so lines from an earlier test would upset checks
        // such as the one that a fresh install logs nothing.
        engine::Log::Clear();
        // Process id and test name together keep test binaries running side by side out of each
        // other's folders. The path must be set before UseDevice, which hands it to the device as
        // its data folder.
        dir = (fs::temp_directory_path() / ("ts-records-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        UseDevice(kDevice);
    }
    void TearDown() override {
        engine::Platform::SetDevice(std::move(previous));
        FileManager::ResetPrivateKey();
        engine::Platform::WaitForPendingWrites();  // saves are written on the writer thread
        // The folder goes only once the queue is empty; a late write could otherwise fail or leave
        // a file behind.
        fs::remove_all(dir);
    }

    /// Switches to another device; the key is derived again on next use.
    void UseDevice(const std::string& id) {
        auto d = std::make_unique<engine::RecordingDevice>();
        d->dataPath = dir;
        d->deviceId = id;
        auto old = engine::Platform::SetDevice(std::move(d));
        // Only the first call, from SetUp, finds previous empty and keeps the device from before
        // the test. Test devices replaced by later calls are destroyed when old goes out of scope.
        if (!previous) previous = std::move(old);
        // The key is cached for the process and does not follow a device change, so without this
        // reset the new device would go on using the old key.
        FileManager::ResetPrivateKey();
    }

    // Finds the files that a failed load has moved away, by the prefix name.unreadable- and
    // whatever suffix follows. The result holds full paths in no particular order.
    std::vector<std::string> SetAsideFiles(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir)) {
            auto f = e.path().filename().string();
            if (f.rfind(name + ".unreadable-", 0) == 0) found.push_back(e.path().string());
        }
        return found;
    }

    std::string dir;
    // Owns the device that was installed before the test until TearDown gives it back.
    std::unique_ptr<engine::Device> previous;
};

}  // namespace

// --- Envelope ---

TEST(RecordEnvelope, ThreeLetterExampleByteForByte) {
    // The damage cases below use offsets into this array: the string object starts at 17, its id
    // at 18, the length 3 is at 22, the text fills 23 to 25 and the end record is at 26, which
    // makes 27 bytes.
    const std::string expected = Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00, 0x03, 0x61, 0x62, 0x63,
                                        0x0B});
    EXPECT_EQ(FileManager::MakeEnvelope("abc"), expected);
    EXPECT_EQ(FileManager::ParseEnvelope(expected), "abc");
}

TEST(RecordEnvelope, LengthPrefixUsesSevenBitGroups) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // The low seven bits come first, and the high bit is set while more groups follow: 152 is 1 *
    // 128 + 24, so 24 with the high bit gives 0x98, then 0x01. The pairs 127/128 and 16383/16384
    // sit where the prefix grows by a byte.
    const Case cases[] = {
        {0, Bytes({0x00})},           {127, Bytes({0x7F})},
        {128, Bytes({0x80, 0x01})},   {152, Bytes({0x98, 0x01})},
        {16383, Bytes({0xFF, 0x7F})}, {16384, Bytes({0x80, 0x80, 0x01})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'Q');
        std::string env = FileManager::MakeEnvelope(text);
        // For 152 letters this is 22 + 2 + 152 + 1 = 177 bytes. It is an ASSERT because the checks
        // below take bytes at positions that rely on this size.
        ASSERT_EQ(env.size(), 22 + c.prefix.size() + c.length + 1);
        EXPECT_EQ(env.substr(22, c.prefix.size()), c.prefix);
        EXPECT_EQ(env.back(), char(0x0B));
        EXPECT_EQ(FileManager::ParseEnvelope(env), text);
    }
}

TEST(RecordEnvelope, BytesAfterTheEndRecordAreIgnored) {
    // The tail ends in another 0x0B, so a parser that looked for the last end byte, rather than
    // the one after the counted text, would return the wrong text.
    EXPECT_EQ(FileManager::ParseEnvelope(FileManager::MakeEnvelope("new") + "old tail bytes\x0B"), "new");
}

TEST(RecordEnvelope, RejectsDamagedEnvelopes) {
    const std::string good = FileManager::MakeEnvelope("abc");
    // Works on a fresh copy, so a case differs from the good envelope in one byte only.
    auto with = [&](std::size_t at, int byte) {
        std::string s = good;
        s[at] = char(byte);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The good envelope has 27 bytes, so a cut at 24 keeps one of the three letters and a cut at
    // 26 loses just the end record. The length 0x7F claims 127 bytes where four are left. In the
    // last case five groups in a row ask for another, more than a 32-bit length can need.
    const Case cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 17)},
        {"cut in the text", good.substr(0, 24)},
        {"no end record", good.substr(0, 26)},
        {"wrong first record", with(0, 0x01)},
        {"wrong version", with(9, 0x02)},
        {"not a string object", with(17, 0x05)},
        {"object id is not the root", with(18, 0x02)},
        {"length beyond the file", with(22, 0x7F)},
        {"wrong end record", with(26, 0x0C)},
        {"endless length prefix", good.substr(0, 22) + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
    };
    for (const auto& c : cases) EXPECT_FALSE(FileManager::ParseEnvelope(c.bytes)) << c.name;
}

// --- Key and cipher ---

TEST_F(RecordsTest, KeyIsTheIdentifierWithoutDashesComputedOnce) {
    EXPECT_EQ(FileManager::PrivateKey(), "0123456789abcdefffff");
    // The key does not follow a device change within the process.
    auto d = std::make_unique<engine::RecordingDevice>();
    d->deviceId = "ffffffffffffffffffff";
    // UseDevice is not used here because it would also reset the cached key, and the cache is what
    // the second check is about.
    auto mine = engine::Platform::SetDevice(std::move(d));
    EXPECT_EQ(FileManager::PrivateKey(), "0123456789abcdefffff");
    engine::Platform::SetDevice(std::move(mine));
}

TEST_F(RecordsTest, CipherMatchesAes128EcbWithFirst16KeyBytes) {
    // Reference values from an independent AES-128-ECB/PKCS#7 implementation
    // with key "0123456789abcdef".
    struct Case {
        std::string text, base64;
    };
    // ECB takes no initial vector, so the same text and key give the same Base64 on each run and
    // can be compared with fixed strings. PKCS#7 always adds padding: 3 bytes become one block of
    // 16, while 16 bytes become 32, or 44 Base64 characters.
    const Case cases[] = {
        {"abc", "HSWCHD4xHuotTdhjOiXBtQ=="},
        {"0123456789abcdef", "cnJ+iB7c/QEApxhoeQm1ZTdyIuBhqSTFkc2cJ+oWPtQ="},  // full block of padding
        {R"({"TotalBallInStock":5,"rewardTime":"1/1/0001 12:00:00 AM"})",
         "F5zcfRxtuVaIJSJgziFeBmUJqhuJgkldY9KgwD0VmpYvwIVaYB/MsENjeVKthT5wr7guPnXx4LRNkGkQsPqM2w=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileManager::EncryptData(c.text), c.base64);
        EXPECT_EQ(FileManager::DecryptData(c.base64), c.text);
    }
}

TEST_F(RecordsTest, DecryptRejectsBadBase64AndOtherKeys) {
    const std::string good = FileManager::EncryptData("hello");
    // The text hello fills one block, 24 Base64 characters; without the last four, 15 bytes
    // remain, which is no whole block. The other inputs break the alphabet, the padding or the
    // length, or use another key. Text and keys are fixed, so the wrong-key result is the same on
    // each run.
    for (const std::string& bad : {std::string(""), std::string("abc"), good.substr(0, good.size() - 4),
                                  "!" + good.substr(1), std::string("====") , good + "\n",
                                  FileManager::EncryptWith("hello", "ffffffffffffffff")}) {
        EXPECT_THROW(FileManager::DecryptData(bad), std::runtime_error) << bad;
    }
}

// --- GameData ---

TEST(GameDataJson, NewRecordWritesExactText) {
    GameData data;
    EXPECT_EQ(data.TotalBallInStock, 0);
    EXPECT_EQ(data.rewardTime, "1/1/0001 12:00:00 AM");
    // dump() without an indent adds no spaces. This exact text is what a save encrypts, as the
    // save test below confirms.
    EXPECT_EQ(data.ToJson().dump(), R"({"TotalBallInStock":0,"rewardTime":"1/1/0001 12:00:00 AM"})");
    data.TotalBallInStock = -3;
    // Month, day and hour are written without leading zeros and on a 12-hour clock, so 15:05
    // becomes 3:05:00 PM.
    data.rewardTime = engine::DateTime::FromCivil(2024, 7, 4, 15, 5, 0).ToGeneral();
    EXPECT_EQ(data.ToJson().dump(), R"({"TotalBallInStock":-3,"rewardTime":"7/4/2024 3:05:00 PM"})");
}

TEST(GameDataJson, ReadingTable) {
    struct Case {
        const char* json;
        bool ok;
        int balls;
        const char* rewardTime;
    };
    const char* def = "1/1/0001 12:00:00 AM";
    // Member order does not matter, unknown members are skipped, and a missing or null rewardTime
    // falls back to the default. The count must be a whole number that fits an int, so 1.5 and
    // 3000000000 (above 2147483647) are refused. rewardTime may be any string, even "x", as its
    // date format is not checked here.
    const Case cases[] = {
        {R"({"TotalBallInStock":12,"rewardTime":"3/5/2024 1:00:00 AM"})", true, 12, "3/5/2024 1:00:00 AM"},
        {R"({"rewardTime":"3/5/2024 1:00:00 AM","TotalBallInStock":12})", true, 12, "3/5/2024 1:00:00 AM"},
        {R"({"TotalBallInStock":7})", true, 7, def},
        {R"({"TotalBallInStock":7,"rewardTime":null})", true, 7, def},
        {R"({"rewardTime":"x"})", true, 0, "x"},
        {R"({"TotalBallInStock":1,"extra":[1,2],"rewardTime":"y"})", true, 1, "y"},
        {R"({})", true, 0, def},
        {R"({"TotalBallInStock":"12"})", false, 0, ""},
        {R"({"TotalBallInStock":1.5})", false, 0, ""},
        {R"({"TotalBallInStock":3000000000})", false, 0, ""},
        {R"({"rewardTime":5})", false, 0, ""},
        {R"([1,2])", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto j = nlohmann::json::parse(c.json);
        if (!c.ok) {
            // The JSON library's own exceptions do not derive from std::runtime_error, so one of
            // those escaping from FromJson would fail this check.
            EXPECT_THROW(GameData::FromJson(j), std::runtime_error);
            continue;
        }
        GameData d = GameData::FromJson(j);
        EXPECT_EQ(d.TotalBallInStock, c.balls);
        EXPECT_EQ(d.rewardTime, c.rewardTime);
    }
}

// --- Save and Load ---

TEST_F(RecordsTest, RecordPathIsDataFolderPlusName) {
    EXPECT_EQ(FileManager::RecordPath("GameData"), dir + "/GameData");
    EXPECT_EQ(FileManager::RecordPath("Reward"), dir + "/Reward");
}

TEST_F(RecordsTest, FreshInstallLoadsNoneAndTouchesNothing) {
    // A missing file is a normal start, not damage: nothing is set aside, and the identifier is
    // long enough that no device-key file is written either.
    EXPECT_FALSE(FileManager::Load<GameData>(FileManager::RecordPath("GameData")));
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_TRUE(engine::Log::Lines().empty());
}

TEST_F(RecordsTest, SaveThenLoadGivesEqualRecordAndExactEnvelope) {
    const std::string path = FileManager::RecordPath("GameData");
    GameData data;
    data.TotalBallInStock = 42;
    data.rewardTime = "12/31/2024 11:59:59 PM";
    FileManager::Save(data, path);

    const std::string bytes = ReadAll(path);
    auto base64 = FileManager::ParseEnvelope(bytes);
    ASSERT_TRUE(base64);
    EXPECT_EQ(bytes, FileManager::MakeEnvelope(*base64));  // nothing after the end record
    EXPECT_EQ(FileManager::DecryptData(*base64), R"({"TotalBallInStock":42,"rewardTime":"12/31/2024 11:59:59 PM"})");
    // ReadAll has already waited for the writer, so a second entry here would be a real leftover
    // and not a save still in progress.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file is left";

    auto loaded = FileManager::Load<GameData>(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, data);
    // Still there, unchanged, after loading.
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST_F(RecordsTest, ShorterSaveLeavesNoStaleTail) {
    const std::string path = FileManager::RecordPath("GameData");
    GameData big;
    big.rewardTime = std::string(300, 'x');
    FileManager::Save(big, path);
    // file_size reads the disk directly, so unlike ReadAll it needs this wait first.
    engine::Platform::WaitForPendingWrites();
    const auto longSize = fs::file_size(path);
    GameData small;
    FileManager::Save(small, path);
    engine::Platform::WaitForPendingWrites();
    EXPECT_LT(fs::file_size(path), longSize);
    EXPECT_EQ(FileManager::Load<GameData>(path), small);
}

TEST_F(RecordsTest, EnvelopeWrittenOverALongerFileWithoutTruncationStillLoads) {
    const std::string path = FileManager::RecordPath("GameData");
    GameData old;
    old.TotalBallInStock = 999;
    old.rewardTime = std::string(200, 'o');
    FileManager::Save(old, path);
    const std::string oldBytes = ReadAll(path);

    GameData fresh;
    fresh.TotalBallInStock = 3;
    // Repeats the steps of a save by hand, JSON text, cipher, envelope, to get the bytes without
    // writing them.
    const std::string newBytes = FileManager::MakeEnvelope(FileManager::EncryptData(fresh.ToJson().dump()));
    // If the new bytes were not shorter, no old tail would remain and the test would prove
    // nothing.
    ASSERT_LT(newBytes.size(), oldBytes.size());
    {
        // Overwrite in place, as an older writer that never shortened the file did.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Opening for both reading and writing keeps the old content, so only the front is
        // replaced. The block closes the stream before the size and the record are read.
        f.write(newBytes.data(), std::streamsize(newBytes.size()));
    }
    ASSERT_EQ(fs::file_size(path), oldBytes.size());
    EXPECT_EQ(FileManager::Load<GameData>(path), fresh);
    EXPECT_TRUE(SetAsideFiles("GameData").empty());
}

TEST_F(RecordsTest, LeftoverTempFileFromACrashDoesNotMatter) {
    const std::string path = FileManager::RecordPath("GameData");
    GameData data;
    data.TotalBallInStock = 8;
    FileManager::Save(data, path);
    WriteAll(path + ".tmp", "half a reco");
    // The half-written neighbour must not be taken for the record, nor may it stop the next save.
    EXPECT_EQ(FileManager::Load<GameData>(path), data);
    data.TotalBallInStock = 9;
    FileManager::Save(data, path);
    EXPECT_EQ(FileManager::Load<GameData>(path), data);
}

TEST_F(RecordsTest, AnotherDeviceCannotLoadAndTheFileIsKeptAside) {
    const std::string path = FileManager::RecordPath("GameData");
    GameData data;
    data.TotalBallInStock = 5;
    FileManager::Save(data, path);
    const std::string bytes = ReadAll(path);

    // The difference has to lie in the first 16 characters without dashes, since the cipher
    // ignores the rest.
    UseDevice("ffff-ffff-ffff-ffff-0000");
    EXPECT_FALSE(FileManager::Load<GameData>(path));
    EXPECT_FALSE(fs::exists(path));
    auto aside = SetAsideFiles("GameData");
    ASSERT_EQ(aside.size(), 1u);
    // The kept bytes must be identical, because the first device can still decrypt them, as the
    // end of this test shows.
    EXPECT_EQ(ReadAll(aside[0]), bytes);
    EXPECT_TRUE(engine::Log::Contains("GameData is unreadable"));

    // A new record is saved beside the kept one, and back on the first
    // device the kept file still reads.
    FileManager::Save(GameData{}, path);
    UseDevice(kDevice);
    EXPECT_EQ(FileManager::Load<GameData>(aside[0]), data);
}

TEST_F(RecordsTest, UnreadableFilesLoadAsNoneAndAreSetAside) {
    const std::string key = "0123456789abcdefffff";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases get one stage further as they go: envelope, Base64, cipher, JSON, object, member
    // type. The fourth text has 8 characters with one padding sign, so 5 bytes, less than a cipher
    // block. The last three use this device's key, so they decrypt correctly and fail only on
    // their content.
    const Case cases[] = {
        {"empty file", ""},
        {"garbage", "this is not a record"},
        {"text not Base64", FileManager::MakeEnvelope("not base64!")},
        {"Base64 of non-cipher", FileManager::MakeEnvelope("aGVsbG8=")},
        {"decrypts to non-JSON", FileManager::MakeEnvelope(FileManager::EncryptWith("{broken", key))},
        {"JSON array", FileManager::MakeEnvelope(FileManager::EncryptWith("[1,2]", key))},
        {"wrong member type",
         FileManager::MakeEnvelope(FileManager::EncryptWith(R"({"TotalBallInStock":"5"})", key))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the message of an earlier case would satisfy the log check of this one.
        engine::Log::Clear();
        const std::string path = dir + "/case";
        WriteAll(path, c.bytes);
        EXPECT_FALSE(FileManager::Load<GameData>(path));
        EXPECT_FALSE(fs::exists(path));
        auto aside = SetAsideFiles("case");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadAll(aside[0]), c.bytes);
        EXPECT_TRUE(engine::Log::Contains("is unreadable"));
        // The cases share one path, so the kept file must go before the next case expects to find
        // exactly one.
        fs::remove(aside[0]);
    }
}

TEST_F(RecordsTest, MissingRewardTimeLoadsWithTheDefault) {
    const std::string path = FileManager::RecordPath("GameData");
    // SaveText stores the given JSON as it is, which allows a record that GameData would not write
    // itself: one member missing and one unknown.
    ASSERT_TRUE(FileManager::SaveText(R"({"TotalBallInStock":17,"future":true})", path));
    auto loaded = FileManager::Load<GameData>(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->TotalBallInStock, 17);
    EXPECT_EQ(loaded->rewardTime, "1/1/0001 12:00:00 AM");
    EXPECT_TRUE(engine::DateTime::ParseGeneral(loaded->rewardTime));
}

TEST_F(RecordsTest, ShortIdentifierUsesAKeptRandomKey) {
    // This leaves four characters without the dash, too few for a 16-byte key, so a random key of
    // 32 hex digits is made and stored in the data folder.
    UseDevice("ab-cd");
    const std::string key = FileManager::PrivateKey();
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(engine::Log::Contains("fewer than 16"));
    EXPECT_EQ(ReadAll(dir + "/device-key"), key + "\n");

    const std::string path = FileManager::RecordPath("GameData");
    GameData data;
    data.TotalBallInStock = 11;
    FileManager::Save(data, path);

    // A restart reads the same key back.
    FileManager::ResetPrivateKey();
    EXPECT_EQ(FileManager::PrivateKey(), key);
    EXPECT_EQ(FileManager::Load<GameData>(path), data);
}

TEST_F(RecordsTest, DamagedDeviceKeyFileIsSetAsideAndReplaced) {
    // The damaged file must be there before PrivateKey() runs, as that call is what reads it.
    WriteAll(dir + "/device-key", "not-a-key");
    UseDevice("short");
    const std::string key = FileManager::PrivateKey();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(ReadAll(dir + "/device-key"), key + "\n");
    ASSERT_EQ(SetAsideFiles("device-key").size(), 1u);
    EXPECT_EQ(ReadAll(SetAsideFiles("device-key")[0]), "not-a-key");
}

// --- Record tool ---

namespace {

struct ToolRun {
    int rc;
    std::string out, err;
};

ToolRun RunTool(std::vector<std::string> args) {
    // The program name goes in first because argv will point into these strings, and an insert
    // afterwards could move them. args is a copy that lives until the tool returns.
    args.insert(args.begin(), "record");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // Like the argv of main, the array ends in a null pointer that argc leaves out: decode with
    // two arguments gives argc 4 and five entries.
    argv.push_back(nullptr);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int rc = RunRecordTool(int(args.size()), argv.data());
    ToolRun r{rc, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
    return r;
}

// The prefix has 8 characters, so more than 9 in total means at least one character of message
// before the newline. The first newline must also be the last character, which rules out a second
// line.
bool OneErrorLine(const std::string& err) {
    return err.rfind("record: ", 0) == 0 && err.size() > 9 && err.back() == '\n' &&
           err.find('\n') == err.size() - 1;
}

}  // namespace

TEST_F(RecordsTest, ToolEncodeDecodeRoundTripInteroperatesWithTheGame) {
    const std::string file = dir + "/GameData";
    const std::string json = R"({"TotalBallInStock":30,"rewardTime":"2/1/2025 9:00:00 AM"})";
    auto enc = RunTool({"encode", kDevice, json, file});
    ASSERT_EQ(enc.rc, 0) << enc.err;
    EXPECT_EQ(enc.err, "");

    auto dec = RunTool({"decode", kDevice, file});
    ASSERT_EQ(dec.rc, 0) << dec.err;
    EXPECT_EQ(dec.out, json + "\n");
    EXPECT_EQ(dec.err, "");

    // The game on that device reads what the tool wrote, and the tool reads
    // what the game wrote.
    auto loaded = FileManager::Load<GameData>(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->TotalBallInStock, 30);
    GameData mine;
    mine.TotalBallInStock = 4;
    FileManager::Save(mine, file);
    EXPECT_EQ(RunTool({"decode", kDevice, file}).out, mine.ToJson().dump() + "\n");
}

TEST_F(RecordsTest, ToolErrorsGiveOneLineAndExitCodeOne) {
    const std::string good = dir + "/good";
    ASSERT_EQ(RunTool({"encode", kDevice, "{\"a\":1}", good}).rc, 0);
    const std::string garbage = dir + "/garbage";
    WriteAll(garbage, "definitely not a record");
    const std::string notJson = dir + "/notjson";
    // Encrypted with the key the tool derives from kDevice, so the envelope and cipher steps
    // succeed and only the JSON check can fail.
    WriteAll(notJson, FileManager::MakeEnvelope(FileManager::EncryptWith("{nope", "0123456789abcdefffff")));

    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* fragment;
    };
    const Case cases[] = {
        {"no command", {}, "usage"},
        {"unknown command", {"peek", kDevice, good}, "usage"},
        {"decode missing argument", {"decode", kDevice}, "usage"},
        {"encode extra argument", {"encode", kDevice, "{}", good, "x"}, "usage"},
        {"encode bad JSON", {"encode", kDevice, "{not json", dir + "/x"}, "not valid JSON"},
        {"encode short device id", {"encode", "abc-def", "{}", dir + "/x"}, "fewer than 16"},
        {"encode unwritable", {"encode", kDevice, "{}", dir + "/no/such/dir/x"}, "cannot write"},
        {"decode missing file", {"decode", kDevice, dir + "/absent"}, "no such file"},
        {"decode wrong device", {"decode", "ffff-ffff-ffff-ffff-0000", good}, "cannot decrypt"},
        {"decode damaged file", {"decode", kDevice, garbage}, "damaged envelope"},
        {"decode non-JSON content", {"decode", kDevice, notJson}, "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = RunTool(c.args);
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(OneErrorLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
    }
    // Two of the failing encode cases name this file, so arguments must be checked before any
    // output is created.
    EXPECT_FALSE(fs::exists(dir + "/x"));
    // Decoding never moves or changes a file, even a bad one.
    EXPECT_TRUE(fs::exists(good));
    EXPECT_EQ(ReadAll(garbage), "definitely not a record");
    EXPECT_TRUE(fs::exists(notJson));
    EXPECT_TRUE(SetAsideFiles("good").empty());
    EXPECT_TRUE(SetAsideFiles("garbage").empty());
}

// --- Files that are not what they seem ---

namespace {

// Uses lstat so that a link reports its own mode and not its target's. A missing path gives 0,
// which cannot pass for the expected 0600.
mode_t ModeOf(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets the process-wide file mask and puts the old one back at the end of the scope, even when an
// ASSERT leaves the test early.
struct Umask {
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

}  // namespace

// A save never writes through a temporary file that is already there (here a
// link to a file outside the data folder), and records and the device key
// are readable by their owner only.
TEST_F(RecordsTest, SaveStaysInTheDataFolderAndIsOwnerOnly) {
    // Under this mask a file created with the usual 0666 would end up as 0644, so finding 0600
    // shows that the save asks for the narrow mode itself.
    Umask usual(022);
    const std::string path = FileManager::RecordPath("GameData");
    // Lies beside the data folder, not in it, so TearDown does not delete it and the test has to.
    const std::string outside = dir + "-elsewhere";
    WriteAll(outside, "precious");
    fs::create_symlink(outside, path + ".tmp");
    GameData data;
    data.TotalBallInStock = 6;
    FileManager::Save(data, path);
    EXPECT_EQ(ReadAll(outside), "precious");  // waits for the save
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(FileManager::Load<GameData>(path), data);
    EXPECT_EQ(ModeOf(path), 0600u);
    fs::remove(outside);

    // A device-key file is only written for an identifier that is too short, hence the switch.
    UseDevice("short");
    ASSERT_EQ(FileManager::PrivateKey().size(), 32u);
    EXPECT_EQ(ModeOf(dir + "/device-key"), 0600u);
}

// A record that is not a regular file, or far larger than any record, is not
// read (nor waited on): it is moved aside like a damaged one, the log names
// it, and the next save writes a regular file in its place.
TEST_F(RecordsTest, ARecordThatIsNotARegularFileOrTooLargeIsSetAside) {
    const std::string path = FileManager::RecordPath("GameData");
    const std::string outside = dir + "-elsewhere";
    GameData saved;
    saved.TotalBallInStock = 9;
    struct Case {
        const char* name;
        // Returns void because ASSERT macros need that; a failed one leaves only this function,
        // not the test.
        std::function<void()> make;
        const char* why;
    };
    // Opening a FIFO that has no writer would normally block, so the load must look at the file
    // type first. The linked and the oversized record are otherwise valid for this device, so only
    // the link and the size can be the reason for refusal; 200,000 letters grow to about 267,000
    // in Base64.
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
        {"a folder", [&] { fs::create_directory(path); }, "not a regular file"},
        {"a link to a record elsewhere",
         [&] {
             FileManager::Save(saved, outside);
             fs::create_symlink(outside, path);
         },
         "not a regular file"},
        {"a record of 200 kB",
         [&] {
             std::string big = R"({"TotalBallInStock":9,"pad":")" + std::string(200000, 'x') + "\"}";
             ASSERT_TRUE(FileManager::SaveText(big, path));
         },
         "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::Clear();
        c.make();
        EXPECT_FALSE(FileManager::Load<GameData>(path));
        EXPECT_TRUE(engine::Log::Contains("record file " + path + " is unreadable (" + c.why));
        ASSERT_EQ(SetAsideFiles("GameData").size(), 1u);
        // symlink_status looks at the path itself, so a link left behind would count even if its
        // target were gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        FileManager::Save(saved, path);
        engine::Platform::WaitForPendingWrites();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(FileManager::Load<GameData>(path), saved);
        // remove_all is needed since the item set aside may be a folder. For a link it removes the
        // link and leaves the target.
        for (const auto& f : SetAsideFiles("GameData")) fs::remove_all(f);
        fs::remove_all(path);
    }
    EXPECT_EQ(FileManager::Load<GameData>(outside), saved) << "the linked file is untouched";
    fs::remove(outside);
}

// The tool neither replaces nor waits on what is not a regular file.
TEST_F(RecordsTest, ToolTakesAndReplacesOnlyRegularFiles) {
    const std::string fifo = dir + "/fifo", folder = dir + "/folder", link = dir + "/link", target = dir + "/target";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    WriteAll(target, "precious");
    fs::create_symlink(target, link);
    const std::string big = dir + "/big";
    // Encoding has no trouble with this size, about 133,000 characters in Base64; the limit is met
    // on decoding.
    ASSERT_EQ(RunTool({"encode", kDevice, "{\"pad\":\"" + std::string(100000, 'x') + "\"}", big}).rc, 0);

    struct Case {
        std::vector<std::string> args;
        const char* fragment;
    };
    // /dev/zero has no end, so reading it until the end of file would not finish.
    const Case cases[] = {
        {{"encode", kDevice, "{}", fifo}, "not a regular file"},
        {{"encode", kDevice, "{}", folder}, "not a regular file"},
        {{"encode", kDevice, "{}", link}, "not a regular file"},
        {{"decode", kDevice, fifo}, "not a regular file"},
        {{"decode", kDevice, folder}, "not a regular file"},
        {{"decode", kDevice, "/dev/zero"}, "not a regular file"},
        {{"decode", kDevice, big}, "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        auto r = RunTool(c.args);
        EXPECT_EQ(r.rc, 1);
        EXPECT_TRUE(OneErrorLine(r.err)) << r.err;
        // The message must name the path, which is the last argument in these cases, as well as
        // the reason.
        EXPECT_NE(r.err.find(c.args.back()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
    }
    // The types are read without following links, to show that a refused encode has not swapped
    // any of them for a regular file.
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(target), "precious");
}
