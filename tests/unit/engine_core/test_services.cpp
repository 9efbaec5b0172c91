/*
 * Exercises log capture, the preference store, device and file helpers, and date and clock code,
 * using real files and a real child process. Log, Prefs, Platform and WallClock are reached
 * through static calls and keep process-wide state, so tests clear, close or restore what they
 * change. A test that touches the disk works in its own TempDir, seeds files with WriteAll and
 * checks the outcome with ReadAll and FilesStartingWith. Store writes finish on another thread, so
 * a store is closed or its writes are waited for before its new content is checked.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

/// A fresh folder per test, removed afterwards.
class TempDir {
public:
    // The process id keeps parallel runs apart and the counter keeps folders within one run apart.
    // Process ids get reused, so a folder left by an earlier run is cleared before the new one is
    // made.
    TempDir() {
        path = (fs::temp_directory_path() /
                ("ts-services-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                   .string();
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // The wait comes first because a write still queued for this folder could race with its
    // removal. When a fixture holds a TempDir as a member, its TearDown has already run by then.
    ~TempDir() {
        Platform::WaitForPendingWrites();  // store writes run on the writer thread
        fs::remove_all(path);
    }
    std::string path;

private:
    static inline int counter = 0;
};

// Returns the exact bytes. A file that can't be opened gives an empty string, just like an empty
// file, so tests that care about existence use fs::exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Returns bare names, not paths, in whatever order the directory iterator yields them, so callers
// compare the whole list only when they expect a single match. Searching with rfind from position
// 0 can match only at the front, which makes it a starts-with test.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        auto name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0) found.push_back(name);
    }
    return found;
}

}  // namespace

// --- Log ---

class LogTest : public ::testing::Test {
protected:
    // Log lines outlive a test, so they are cleared on both sides of it. Quiet mode is not undone
    // afterwards, so a test that turns it off has to turn it on again.
    void SetUp() override {
        Log::SetQuiet(true);
        Log::Clear();
    }
    void TearDown() override { Log::Clear(); }
};

TEST_F(LogTest, KeepsTextWithoutLevelPrefix) {
    Log::Info("hello");
    Log::Warning("careful");
    Log::Error("broken");
    ASSERT_EQ(Log::Lines().size(), 3u);
    EXPECT_EQ(Log::Lines()[0], "hello");
    EXPECT_EQ(Log::Lines()[2], "broken");
    EXPECT_TRUE(Log::Contains("aref"));
    EXPECT_FALSE(Log::Contains("[error]"));
    Log::Clear();
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(LogTest, KeepsOnlyTheLast4000Lines) {
    for (int i = 0; i < 4100; ++i) Log::Info("line " + std::to_string(i));
    ASSERT_EQ(Log::Lines().size(), 4000u);
    EXPECT_EQ(Log::Lines().front(), "line 100");
    EXPECT_EQ(Log::Lines().back(), "line 4099");
}

TEST_F(LogTest, PrintsLevelPrefixToStderrUnlessQuiet) {
    Log::SetQuiet(false);
    ::testing::internal::CaptureStderr();
    Log::Info("a");
    Log::Warning("b");
    Log::Error("c");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[info] a\n[warning] b\n[error] c\n");
    Log::SetQuiet(true);
    ::testing::internal::CaptureStderr();
    Log::Info("silent");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(Log::Contains("silent"));
}

// Four threads with 250 lines each give 1000, well below the 4000-line limit, so a smaller count
// can't come from trimming and must mean lost writes.
TEST_F(LogTest, ConcurrentWritersLoseNoLines) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i) Log::Info("t" + std::to_string(t) + " " + std::to_string(i));
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(Log::Lines().size(), 1000u);
    EXPECT_TRUE(Log::Contains("t3 249"));
}

// --- Prefs ---

class PrefsTest : public ::testing::Test {
protected:
    // Prefs is shared by the whole process. Closing it first drops a store that an earlier test
    // left open, together with its values.
    void SetUp() override {
        Log::SetQuiet(true);
        Log::Clear();
        Prefs::Close();
    }
    void TearDown() override { Prefs::Close(); }
    std::string File() const { return dir.path + "/prefs.json"; }
    TempDir dir;
};

TEST_F(PrefsTest, DefaultsAndHasKey) {
    Prefs::Open(dir.path);
    EXPECT_EQ(Prefs::GetInt("sound", 1), 1);
    EXPECT_EQ(Prefs::GetInt("missing"), 0);
    EXPECT_EQ(Prefs::GetString("displayname", "Guest"), "Guest");
    EXPECT_FALSE(Prefs::HasKey("sound"));
    Prefs::SetInt("sound", 0);
    Prefs::SetString("displayname", "Ana");
    EXPECT_TRUE(Prefs::HasKey("sound"));
    EXPECT_TRUE(Prefs::HasKey("displayname"));
    EXPECT_EQ(Prefs::GetInt("sound", 1), 0);
    // Ints and strings are separate: a string key gives the int default.
    EXPECT_EQ(Prefs::GetInt("displayname", 7), 7);
    EXPECT_EQ(Prefs::GetString("sound", "x"), "x");
}

TEST_F(PrefsTest, SurvivesRestartAndWritesTheDocumentedShape) {
    Prefs::Open(dir.path);
    Prefs::SetInt("highscore", 1234);
    Prefs::SetInt("highscore", 1500);
    Prefs::SetString("displayname", "Zoë \"Z\"");
    Prefs::Close();
    // Close also empties the copy in memory, so the values read after the next Open can have come
    // only from the file.
    EXPECT_FALSE(Prefs::HasKey("highscore"));

    // The file is read right after Close without a separate wait, so Close has to return with the
    // last values already on disk.
    auto j = nlohmann::json::parse(ReadAll(File()));
    EXPECT_EQ(j["ints"]["highscore"], 1500);
    EXPECT_EQ(j["strings"]["displayname"], "Zoë \"Z\"");

    Prefs::Open(dir.path);
    EXPECT_EQ(Prefs::GetInt("highscore"), 1500);
    EXPECT_EQ(Prefs::GetString("displayname"), "Zoë \"Z\"");
    EXPECT_EQ(FilesStartingWith(dir.path, "prefs"), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsTest, BeforeOpenSetsStayInMemory) {
    Prefs::SetInt("tuto", 1);
    EXPECT_EQ(Prefs::GetInt("tuto"), 1);
    EXPECT_TRUE(FilesStartingWith(dir.path, "prefs").empty());
}

TEST_F(PrefsTest, LeftoverTempFileFromACrashIsIgnored) {
    Prefs::Open(dir.path);
    Prefs::SetInt("music", 0);
    Prefs::Close();
    // A crash after writing the temporary file but before the rename.
    const std::string leftover = File() + ".tmp-0a1b2c3d";
    // The leftover is cut-off JSON holding music 1 while the real store holds 0. Reading it by
    // mistake would show up as an unreadable message or as the wrong value.
    WriteAll(leftover, "{\"ints\":{\"music\":1");
    Prefs::Open(dir.path);
    // The default is the opposite of the stored value, so a missing key can't pass for a stored 0.
    // The last check of this test swaps the two for the same reason.
    EXPECT_EQ(Prefs::GetInt("music", 1), 0);
    EXPECT_FALSE(Log::Contains("unreadable"));
    // The next set writes a temporary file of its own and leaves the leftover be.
    Prefs::SetInt("music", 1);
    Platform::WaitForPendingWrites();
    EXPECT_EQ(ReadAll(leftover), "{\"ints\":{\"music\":1");
    EXPECT_EQ(FilesStartingWith(dir.path, "prefs.json.tmp").size(), 1u);
    Prefs::Close();
    Prefs::Open(dir.path);
    EXPECT_EQ(Prefs::GetInt("music", 0), 1);
}

TEST_F(PrefsTest, UnreadableStoreIsSetAsideNotOverwritten) {
    struct Case {
        const char* name;
        const char* content;
    };
    // The rows cover broken syntax, a root or section of the wrong type, and single values of the
    // wrong type or size. 4294967296 is 2 to the power of 32, too large for a 32-bit int. One bad
    // value is enough to reject the whole store. In the truncated row signin is 1 before the cut,
    // yet it must read as 0, so nothing is kept from a partial parse.
    const Case cases[] = {
        {"garbage", "not json at all"},
        {"truncated", "{\"ints\":{\"signin\":1"},
        {"array root", "[1,2,3]"},
        {"ints not object", "{\"ints\":5}"},
        {"string as int", "{\"ints\":{\"signin\":\"1\"}}"},
        {"int too big", "{\"ints\":{\"signin\":4294967296}}"},
        {"int as string", "{\"strings\":{\"displayname\":3}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        Log::Clear();
        Prefs::Close();
        WriteAll(d.path + "/prefs.json", c.content);
        Prefs::Open(d.path);
        EXPECT_EQ(Prefs::GetInt("signin", 0), 0);
        EXPECT_FALSE(Prefs::HasKey("displayname"));
        EXPECT_TRUE(Log::Contains("unreadable"));
        auto aside = FilesStartingWith(d.path, "prefs.json.unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadAll(d.path + "/" + aside[0]), c.content);
        EXPECT_FALSE(fs::exists(d.path + "/prefs.json"));
        Prefs::SetInt("signin", 1);  // a new store beside the kept one
        EXPECT_EQ(ReadAll(d.path + "/" + aside[0]), c.content);
        Prefs::Close();
        Prefs::Open(d.path);
        EXPECT_EQ(Prefs::GetInt("signin"), 1);
        Prefs::Close();
    }
}

TEST_F(PrefsTest, EmptyObjectAndMissingSectionsAreFine) {
    WriteAll(File(), "{}");
    Prefs::Open(dir.path);
    EXPECT_FALSE(Log::Contains("unreadable"));
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(PrefsTest, DumpJsonHoldsBothSections) {
    Prefs::Open(dir.path);
    Prefs::SetInt("a", 1);
    Prefs::SetString("b", "c");
    auto j = nlohmann::json::parse(Prefs::DumpJson());
    EXPECT_EQ(j, nlohmann::json::parse(R"({"ints":{"a":1},"strings":{"b":"c"}})"));
}

// --- Platform ---

TEST(PlatformTest, RecordingDeviceByDefaultAndSetDeviceSwaps) {
    auto* rec = dynamic_cast<RecordingDevice*>(&Platform::device());
    ASSERT_NE(rec, nullptr);
    auto mine = std::make_unique<RecordingDevice>();
    mine->deviceId = "abc-def";
    // SetDevice hands back the old device with its ownership. Holding it in previous keeps rec
    // valid until the device is put back at the end.
    auto previous = Platform::SetDevice(std::move(mine));
    EXPECT_EQ(Platform::DeviceUniqueIdentifier(), "abc-def");
    Platform::SetDevice(std::move(previous));
    EXPECT_EQ(&Platform::device(), rec);
}

TEST(PlatformTest, DesktopDeviceUsesSettingsAndCreatesTheDataFolder) {
    TempDir dir;
    DesktopDeviceDef def;
    def.dataDir = dir.path + "/nested/data";
    def.deviceId = "my-device-1234";
    def.network = DesktopDeviceDef::Network::Offline;
    auto dev = MakeDesktopDevice(def);
    EXPECT_EQ(dev->PersistentDataPath(), def.dataDir);
    EXPECT_TRUE(fs::is_directory(def.dataDir));
    EXPECT_EQ(dev->DeviceUniqueIdentifier(), "my-device-1234");
    EXPECT_FALSE(dev->IsReachable());
    def.network = DesktopDeviceDef::Network::Online;
    EXPECT_TRUE(MakeDesktopDevice(def)->IsReachable());
}

TEST(PlatformTest, DesktopDeviceDefaultsFromEnvironmentAndMachine) {
    TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once because setenv may invalidate the pointer from getenv. The pointer is still
    // tested for null later, since an unset variable and an empty one are restored differently.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    auto dev = MakeDesktopDevice({});
    EXPECT_EQ(dev->PersistentDataPath(), dir.path + "/tunnel-street");
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    // The expected id is the first line of the machine-id file without trailing white space, or
    // this fixed text when the file can't be read or that line is empty. The test therefore holds
    // on machines without the file.
    std::string expected = "desktop-device";
    std::ifstream in("/etc/machine-id");
    std::string line;
    if (in && std::getline(in, line) && !line.empty()) expected = line;
    while (!expected.empty() && std::isspace((unsigned char)expected.back())) expected.pop_back();
    EXPECT_EQ(dev->DeviceUniqueIdentifier(), expected);
}

TEST(PlatformTest, DesktopVibrateLogsAndOpenUrlRefusesOtherSchemes) {
    Log::SetQuiet(true);
    Log::Clear();
    auto dev = MakeDesktopDevice({});
    dev->Vibrate();
    EXPECT_TRUE(Log::Contains("vibrate"));
    // The first two links have schemes that aren't opened, the next two have no scheme, and the
    // last is http but contains a line break. The log is cleared for each link so that an earlier
    // refusal can't satisfy the check.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help", "no-scheme", "http://x\n; rm"}) {
        SCOPED_TRACE(url);
        Log::Clear();
        dev->OpenURL(url);
        EXPECT_TRUE(Log::Contains("refused")) << url;
    }
}

TEST(PlatformTest, DesktopOpenUrlHandsTheLinkToTheOpenerAsOneArgument) {
    // A stand-in opener that writes down how many arguments it got and each one.
    TempDir dir;
    const std::string opener = dir.path + "/opener";
    const std::string out = dir.path + "/args";
    // The script writes the argument count, then each argument in brackets. It fills a .part file
    // and renames it, so once the args file exists it is complete and the polling loop can't read
    // half of it.
    WriteAll(opener, "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > " + out +
                         ".part && mv " + out + ".part " + out + "\n");
    fs::permissions(opener, fs::perms::owner_all);
    DesktopDeviceDef def;
    def.urlOpener = opener;
    auto dev = MakeDesktopDevice(def);
    Log::SetQuiet(true);
    // These links carry characters that a shell would act on, such as a semicolon, command
    // substitution and quotes. If a shell interpreted them, touch would create the pwned file. The
    // second link also shows that an upper-case scheme is accepted.
    for (const std::string& url : {"https://shop.example/item?a=1&b=2;touch " + dir.path + "/pwned",
                                  "HTTP://x/$(touch " + dir.path + "/pwned)`id` 'q' \"r\" *",
                                  std::string("mailto:claims@example.com?subject=Top%20Treble&body=a b")}) {
        SCOPED_TRACE(url);
        fs::remove(out);
        dev->OpenURL(url);
        // The opener runs as a process of its own, so its answer is polled for, up to 500 times 10
        // milliseconds, or about five seconds. The old answer was removed first, or the loop would
        // end at once on the previous link's file.
        for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ReadAll(out), "1\n[" + url + "]\n");
    }
    EXPECT_FALSE(fs::exists(dir.path + "/pwned"));

    // Without an opener (a headless run) the link is only logged.
    Log::Clear();
    fs::remove(out);
    def.urlOpener.clear();
    MakeDesktopDevice(def)->OpenURL("https://example.com/");
    EXPECT_TRUE(Log::Contains("not opening https://example.com/"));
    // Gives an opener started by mistake some time to leave its file before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(out));
}

TEST(PlatformTest, WriteFileAtomicallyReplacesWholeFile) {
    TempDir dir;
    std::string path = dir.path + "/f";
    // The old content is longer than the new, so overwriting in place without truncating would
    // leave 95 x characters behind the new text.
    WriteAll(path, std::string(100, 'x'));
    ASSERT_TRUE(Platform::WriteFileAtomically(path, "short"));
    EXPECT_EQ(ReadAll(path), "short");
    EXPECT_EQ(FilesStartingWith(dir.path, "f"), std::vector<std::string>{"f"}) << "no temporary file is left";
    Log::SetQuiet(true);
    EXPECT_FALSE(Platform::WriteFileAtomically(dir.path + "/no/such/dir/f", "x"));
}

TEST(PlatformTest, MoveAsideKeepsEveryDamagedCopy) {
    TempDir dir;
    std::string path = dir.path + "/rec";
    WriteAll(path, "one");
    std::string first = Platform::MoveAside(path);
    // The first move freed the path, so a new file can take it. The two moves follow each other
    // closely, so a coarse time stamp alone would not keep their names apart.
    WriteAll(path, "two");
    std::string second = Platform::MoveAside(path);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadAll(first), "one");
    EXPECT_EQ(ReadAll(second), "two");
    EXPECT_EQ(first.rfind(path + ".unreadable-", 0), 0u);
}

// --- DateTime ---

TEST(DateTimeTest, CivilRoundTripAcrossTheCalendar) {
    struct Case {
        int y, mo, d, h, mi, s;
        std::int64_t days;  // since 0001-01-01
    };
    // The third row adds three 365-day years, 31 days of January and 29 of February, because year
    // 4 is a leap year: 1155 days. The first and last rows sit at the two ends of the year range 1
    // to 9999.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1, 12, 31, 23, 59, 59, 364},
        {4, 3, 1, 0, 0, 0, 365 * 3 + 31 + 29},
        {1970, 1, 1, 0, 0, 0, 719162},
        {2000, 2, 29, 12, 30, 15, 730178},
        {2024, 12, 31, 1, 2, 3, 739250},
        {9999, 12, 31, 23, 59, 59, 3652058},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        DateTime t = DateTime::FromCivil(c.y, c.mo, c.d, c.h, c.mi, c.s);
        // For 0001-12-31 23:59:59 this is 364 * 86400 + 86399 = 31535999. The 64-bit days field
        // makes the product 64-bit too, which the last row needs because it is far beyond a 32-bit
        // int.
        EXPECT_EQ(t.seconds, c.days * 86400 + c.h * 3600 + c.mi * 60 + c.s);
        int y, mo, d, h, mi, s;
        t.ToCivil(y, mo, d, h, mi, s);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(mo, c.mo);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(mi, c.mi);
        EXPECT_EQ(s, c.s);
    }
    // Every day for a few centuries round-trips and is one day after the last.
    for (std::int64_t day = 0; day < 200000; day += 7) {
        DateTime t{day * 86400};
        int y, mo, d, h, mi, s;
        t.ToCivil(y, mo, d, h, mi, s);
        // FromCivil gets only a date here, so it matches the midnight value only if the time parts
        // default to zero. ASSERT stops at the first bad day instead of reporting thousands.
        ASSERT_EQ(DateTime::FromCivil(y, mo, d).seconds, t.seconds) << day;
    }
}

// Sunday is 0 and Saturday is 6. The values fit (days since 0001-01-01 + 1) mod 7: for 1970-01-01,
// 719163 mod 7 is 4. The 23:59 case shows that the time of day has no influence.
TEST(DateTimeTest, DayOfWeek) {
    EXPECT_EQ(DateTime::MinValue().DayOfWeek(), 1);                    // Monday
    EXPECT_EQ(DateTime::FromCivil(1970, 1, 1).DayOfWeek(), 4);         // Thursday
    EXPECT_EQ(DateTime::FromCivil(2000, 1, 1, 23, 59).DayOfWeek(), 6);  // Saturday
    EXPECT_EQ(DateTime::FromCivil(2024, 6, 2).DayOfWeek(), 0);         // Sunday
}

TEST(DateTimeTest, DateAndAdd) {
    DateTime t = DateTime::FromCivil(2023, 12, 31, 22, 0, 0);
    EXPECT_EQ(t.AddSeconds(7200).ToIso(), "2024-01-01T00:00:00");
    EXPECT_EQ(t.AddDays(1).Date().ToIso(), "2024-01-01T00:00:00");
    EXPECT_LT(t, t.AddSeconds(1));
}

TEST(DateTimeTest, IsoFormatAndParse) {
    EXPECT_EQ(DateTime::MinValue().ToIso(), "0001-01-01T00:00:00");
    EXPECT_EQ(DateTime::FromCivil(2024, 2, 29, 7, 5, 9).ToIso(), "2024-02-29T07:05:09");
    auto t = DateTime::ParseIso("2024-02-29T07:05:09");
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, DateTime::FromCivil(2024, 2, 29, 7, 5, 9));
    for (const char* bad : {"", "2023-02-29T00:00:00", "2024-13-01T00:00:00", "2024-00-01T00:00:00",
                            "2024-01-32T00:00:00", "2024-01-01T24:00:00", "2024-01-01T00:60:00",
                            "2024-01-01T00:00:60", "0000-01-01T00:00:00", "2024-1-01T00:00:00",
                            "2024-01-01 00:00:00", "2024-01-01T00:00:00Z", "2024-01-01T00:00"}) {
        EXPECT_FALSE(DateTime::ParseIso(bad)) << bad;
    }
}

TEST(DateTimeTest, GeneralFormTable) {
    struct Case {
        DateTime t;
        const char* text;
    };
    // Month, day and hour carry no leading zero, while minutes and seconds have two digits and the
    // year four. Hour 0 is written as 12 AM, hour 12 as 12 PM and hour 13 as 1 PM. The loop also
    // parses each text back, so a row tests both directions.
    const Case cases[] = {
        {DateTime::MinValue(), "1/1/0001 12:00:00 AM"},
        {DateTime::FromCivil(2024, 3, 5, 0, 7, 9), "3/5/2024 12:07:09 AM"},
        {DateTime::FromCivil(2024, 3, 5, 1, 0, 0), "3/5/2024 1:00:00 AM"},
        {DateTime::FromCivil(2024, 3, 5, 11, 59, 59), "3/5/2024 11:59:59 AM"},
        {DateTime::FromCivil(2024, 3, 5, 12, 0, 0), "3/5/2024 12:00:00 PM"},
        {DateTime::FromCivil(2024, 12, 25, 13, 30, 0), "12/25/2024 1:30:00 PM"},
        {DateTime::FromCivil(999, 10, 10, 23, 0, 1), "10/10/0999 11:00:01 PM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.t.ToGeneral(), c.text);
        auto back = DateTime::ParseGeneral(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(*back, c.t) << c.text;
    }
}

TEST(DateTimeTest, ParseGeneralRejectsMalformedText) {
    // Hours must lie between 1 and 12, so both 0 AM and 13 PM fail. Extra spaces, a two-digit year
    // and trailing text fail too, so the whole string has to fit the form.
    for (const char* bad : {"", "1/1/0001", "1/1/0001 12:00:00", "13/1/2024 1:00:00 AM", "2/30/2024 1:00:00 AM",
                            "1/1/2024 0:00:00 AM", "1/1/2024 13:00:00 PM", "1/1/2024 1:60:00 AM",
                            "1/1/2024 1:00:60 AM", "1/1/2024 1:0:00 AM", "1/1/24 1:00:00 AM",
                            "1/1/2024 1:00:00 XM", "1/1/2024 1:00:00 AMX", " 1/1/2024 1:00:00 AM",
                            "1/1/2024  1:00:00 AM", "1/1/0000 1:00:00 AM", "123/1/2024 1:00:00 AM",
                            "2024-01-01T00:00:00"}) {
        EXPECT_FALSE(DateTime::ParseGeneral(bad)) << bad;
    }
}

TEST(DateTimeTest, WallClockSetAdvanceTick) {
    WallClock::Set(DateTime::FromCivil(2024, 1, 1, 23, 59, 0));
    EXPECT_EQ(WallClock::Now().ToIso(), "2024-01-01T23:59:00");
    // Fractions carry over between ticks: 0.6 twice is 1.2, which moves the clock by one whole
    // second. Dropping the fraction in each call would leave it at 23:59:00.
    WallClock::Tick(0.6);
    WallClock::Tick(0.6);
    EXPECT_EQ(WallClock::Now().ToIso(), "2024-01-01T23:59:01");
    WallClock::Advance(59);
    EXPECT_EQ(WallClock::Now().ToIso(), "2024-01-02T00:00:00");
    WallClock::Set(DateTime::FromCivil(2020, 5, 5));
    EXPECT_EQ(WallClock::Now().ToIso(), "2020-05-05T00:00:00");

    WallClock::UseSystemTime();
    std::time_t raw = std::time(nullptr);
    std::tm local{};
    localtime_r(&raw, &local);
    DateTime expected = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                            local.tm_min, local.tm_sec);
    // Within a couple of seconds of the machine's local time.
    EXPECT_LE(std::llabs(WallClock::Now().seconds - expected.seconds), 2);
    WallClock::Advance(86400);
    EXPECT_LE(std::llabs(WallClock::Now().seconds - expected.AddDays(1).seconds), 2);
    // Leaves the shared clock on system time for the tests that run after this one.
    WallClock::UseSystemTime();
}
