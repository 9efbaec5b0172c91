// Files the game keeps in its data folder: how they are replaced, who may
// read them, and what the store keeps of a file written by another version.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Notifications.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Gives a test its own temporary folder. The preference store and the log belong to the process,
// so both are put in a known state before the folder is used.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Log::Clear();
        Prefs::Close();
        // mkdtemp wants a writable string ending in six X and overwrites them with the name it
        // made, so `dir` can be taken from `tmpl` only afterwards.
        std::string tmpl = (fs::temp_directory_path() / "ts-files-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        // Closed before the folder goes, so that the store has finished writing into it.
        Prefs::Close();
        fs::remove_all(dir);
    }

    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // mismatch in the caller's comparison. Links are followed.
    static std::string ReadAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the text
    // is on file when this returns.
    static void WriteAll(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }
    /// Names in the data folder other than `keep`, i.e. what a write left behind.
    std::vector<std::string> Others(const std::vector<std::string>& keep) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir / "data")) {
            auto name = e.path().filename().string();
            if (std::find(keep.begin(), keep.end(), name) == keep.end()) found.push_back(name);
        }
        return found;
    }
    // `rfind` with position 0 matches at the start of the name only, which makes it a prefix test:
    // prefs.json.unreadable-1 counts for prefs.json, prefs.json itself does not.
    std::vector<std::string> SetAside(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir / "data")) {
            auto f = e.path().filename().string();
            if (f.rfind(name + ".unreadable-", 0) == 0) found.push_back(f);
        }
        return found;
    }

    fs::path dir;  ///< holds data/ and files "elsewhere" beside it
};

/// The process umask for one scope.
struct Umask {
    // umask() hands back the mask it replaces, which is the one the destructor restores.
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

// lstat looks at a link itself, not its target, and 07777 drops the file-type bits. A failed lstat
// gives 0, which no test here expects.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// --- Replacing a file ---

// A leftover temporary file under the old fixed name, linked to a file
// elsewhere, is neither followed nor reused.
TEST_F(FilesTest, WriteNeverFollowsOrReusesAnExistingTemporaryFile) {
    const fs::path target = dir / "data" / "prefs.json", outside = dir / "elsewhere";
    WriteAll(outside, "precious");
    fs::create_symlink(outside, dir / "data" / "prefs.json.tmp");

    // The checks below tell apart a write that went through the link, which would change the file
    // elsewhere, and one that took over the name, after which it would no longer be a link.
    ASSERT_TRUE(Platform::WriteFileAtomically(target.string(), "new"));
    EXPECT_EQ(ReadAll(outside), "precious");
    EXPECT_TRUE(fs::is_symlink(dir / "data" / "prefs.json.tmp"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(Others({"prefs.json", "prefs.json.tmp"}), std::vector<std::string>{}) << "no temporary file is left";
}

TEST_F(FilesTest, WriteReplacesOnlyARegularFileOrNothing) {
    const fs::path outside = dir / "elsewhere";
    // `make` is a plain function pointer, so its lambdas can capture nothing and get both paths as
    // arguments.
    struct Case {
        const char* name;
        void (*make)(const fs::path& at, const fs::path& outside);
        bool replaced;
    };
    const Case cases[] = {
        {"nothing there", [](const fs::path&, const fs::path&) {}, true},
        {"a regular file", [](const fs::path& at, const fs::path&) { WriteAll(at, "old old old"); }, true},
        {"a link to a file elsewhere", [](const fs::path& at, const fs::path& o) { fs::create_symlink(o, at); },
         false},
        {"a dangling link", [](const fs::path& at, const fs::path&) { fs::create_symlink("/nonexistent/x", at); },
         false},
        {"a FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, false},
        {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(outside, "precious");
        const fs::path at = dir / "data" / "GameData";
        c.make(at, outside);
        // symlink_status does not follow links, so a link replaced by a regular file is seen as a
        // change even when it reads the same.
        const auto typeBefore = fs::symlink_status(at).type();
        Log::Clear();

        EXPECT_EQ(Platform::WriteFileAtomically(at.string(), "record"), c.replaced);
        EXPECT_EQ(ReadAll(outside), "precious");
        if (c.replaced) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
            EXPECT_EQ(ReadAll(at), "record");
        } else {
            EXPECT_EQ(fs::symlink_status(at).type(), typeBefore) << "left as it was";
            EXPECT_TRUE(Log::Contains("not a regular file")) << "the log says why";
            EXPECT_TRUE(Log::Contains(at.string()));
        }
        EXPECT_EQ(Others({"GameData"}), std::vector<std::string>{}) << "no temporary file is left";
        fs::remove_all(at);
    }
}

// Writes in the background land in the order they were queued, each whole:
// after the wait the file holds the last one and no temporary file is left;
// a write that cannot be made reports its error to its own handler.
TEST_F(FilesTest, BackgroundWritesLandInOrderAndTheWaitSeesTheLast) {
    const fs::path a = dir / "data" / "a", b = dir / "data" / "b";
    for (int i = 0; i < 40; ++i) {
        // The text for `a` grows by 100 characters a step, up to 3900, so an early write landing
        // late, or one cut short, differs from the expected text in length as well as in number.
        Platform::WriteFileAtomicallyInBackground(a.string(), "a" + std::to_string(i) + std::string(std::size_t(i) * 100, 'x'));
        Platform::WriteFileAtomicallyInBackground(b.string(), "b" + std::to_string(i));
    }
    std::string failure;
    // The handler writes to a local, so the wait must come before `failure` is read and before it
    // goes out of scope.
    Platform::WriteFileAtomicallyInBackground((dir / "no" / "such" / "folder").string(), "x",
                                              [&failure](const std::string& error) { failure = error; });
    Platform::WaitForPendingWrites();
    EXPECT_EQ(ReadAll(a), "a39" + std::string(3900, 'x'));
    EXPECT_EQ(ReadAll(b), "b39");
    EXPECT_NE(failure.find("no/such/folder"), std::string::npos) << failure;
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir / "data")) files += e.is_regular_file();
    EXPECT_EQ(files, 2) << "no temporary file is left";
    // Nothing queued: the wait returns at once.
    Platform::WaitForPendingWrites();
}

TEST_F(FilesTest, WrittenFilesAreOwnerOnlyWhateverTheUmask) {
    // Under 022 a file created with the usual 0666 comes out as 0644, so 0600 can come only from
    // the write itself.
    Umask usual(022);
    const fs::path fresh = dir / "data" / "device-key", old = dir / "data" / "Reward";
    WriteAll(old, "was world-readable");
    // Set explicitly so the old file starts out readable by others; its replacement must not
    // inherit that mode.
    fs::permissions(old, fs::perms(0644));
    ASSERT_TRUE(Platform::WriteFileAtomically(fresh.string(), "k\n"));
    ASSERT_TRUE(Platform::WriteFileAtomically(old.string(), "r"));
    EXPECT_EQ(ModeOf(fresh), 0600u);
    EXPECT_EQ(ModeOf(old), 0600u);
}

// --- The preference store ---

// A file written by a later version keeps what this one does not know.
TEST_F(FilesTest, StoreKeepsUnknownTopLevelMembersAcrossWrites) {
    const fs::path file = dir / "data" / "prefs.json";
    WriteAll(file, R"({"ints": {"sound": 0}, "strings": {}, "floats": {"volume": 0.5},
                       "version": 3, "later": [{"a": [1, 2]}, null, "x"]})");
    Prefs::Open((dir / "data").string());
    EXPECT_EQ(Prefs::GetInt("sound", 1), 0);
    Prefs::SetInt("music", 0);
    Prefs::SetString("displayname", "Ann");
    // The file is read straight after this, so closing has to leave the queued changes written.
    Prefs::Close();

    auto j = nlohmann::json::parse(ReadAll(file));
    EXPECT_EQ(j["floats"], nlohmann::json::parse(R"({"volume": 0.5})"));
    EXPECT_EQ(j["version"], 3);
    EXPECT_EQ(j["later"], nlohmann::json::parse(R"([{"a": [1, 2]}, null, "x"])"));
    EXPECT_EQ(j["ints"], nlohmann::json::parse(R"({"music": 0, "sound": 0})"));
    EXPECT_EQ(j["strings"]["displayname"], "Ann");
    // Reopened and written again, they are still there.
    Prefs::Open((dir / "data").string());
    Prefs::SetInt("music", 1);
    // The store is still open here and writes in the background; without the wait the old file
    // might be read.
    Platform::WaitForPendingWrites();
    EXPECT_EQ(nlohmann::json::parse(ReadAll(file))["later"], j["later"]);
}

// Only a regular file of sensible size is read as the store; anything else
// at its path is set aside (never blocking on it) and a new store is written
// beside it.
TEST_F(FilesTest, StoreReadsOnlyARegularFileOfBoundedSize) {
    const fs::path outside = dir / "elsewhere";
    // The saved value is 1 and the default asked for is 0, so a store read by mistake, even
    // through the link, gives itself away.
    const std::string saved = R"({"ints": {"signin": 1}})";
    struct Case {
        const char* name;
        void (*make)(const fs::path& at, const fs::path& outside);
        const char* why;
    };
    // The large store is valid JSON: 2 << 20 is 2,097,152 characters of padding inside a proper
    // object, so its size is the one reason to turn it down.
    const Case cases[] = {
        {"a FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "not a regular file"},
        {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, "not a regular file"},
        {"a link to a store elsewhere", [](const fs::path& at, const fs::path& o) { fs::create_symlink(o, at); },
         "not a regular file"},
        {"a store of 2 MB", [](const fs::path& at, const fs::path&) {
             WriteAll(at, R"({"ints": {"signin": 1}, "pad": ")" + std::string(2 << 20, 'x') + "\"}");
         }, "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the store of the round before; it must let go of the path before `make` puts
        // something else there.
        Prefs::Close();
        Log::Clear();
        WriteAll(outside, saved);
        const fs::path at = dir / "data" / "prefs.json";
        c.make(at, outside);

        // Opening a FIFO for reading normally blocks until a writer appears, so a store that
        // opened it plainly would hang the test here.
        Prefs::Open((dir / "data").string());
        EXPECT_EQ(Prefs::GetInt("signin", 0), 0);
        // The expected text stops after the reason's first words, so the size limit itself is not
        // tied down.
        EXPECT_TRUE(Log::Contains(at.string() + " is unreadable (" + c.why))
            << (Log::Lines().empty() ? "" : Log::Lines().back());
        ASSERT_EQ(SetAside("prefs.json").size(), 1u);
        Prefs::SetInt("sound", 0);
        Platform::WaitForPendingWrites();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
        EXPECT_EQ(ReadAll(outside), saved);
        for (const auto& f : SetAside("prefs.json")) fs::remove_all(dir / "data" / f);
        fs::remove_all(at);
    }
}

// --- Pending notifications ---

// The same for the notifications file; and its lock file is made in the
// folder, never through a link.
TEST_F(FilesTest, NotificationsReadOnlyARegularFileOfBoundedSize) {
    const fs::path outside = dir / "elsewhere", at = dir / "data" / "notifications.json";
    struct Case {
        const char* name;
        void (*make)(const fs::path& at, const fs::path& outside);
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
        {"a link to a file elsewhere", [](const fs::path& at, const fs::path& o) { fs::create_symlink(o, at); }},
        {"a file of 2 MB",
         [](const fs::path& at, const fs::path&) {
             WriteAll(at, R"({"pending": [], "pad": ")" + std::string(2 << 20, 'x') + R"("})");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Clear();
        WriteAll(outside, R"({"pending": []})");
        c.make(at, outside);
        auto scheduler = MakeDesktopNotificationScheduler((dir / "data").string());
        EXPECT_TRUE(scheduler->Pending().empty());
        EXPECT_TRUE(Log::Contains("pending notifications unreadable"));
        ASSERT_EQ(SetAside("notifications.json").size(), 1u);
        LocalNotification n;
        n.id = 4;
        n.title = "t";
        n.message = "m";
        scheduler->Schedule(n);
        ASSERT_EQ(scheduler->Pending().size(), 1u);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
        EXPECT_EQ(ReadAll(outside), R"({"pending": []})");
        for (const auto& f : SetAside("notifications.json")) fs::remove_all(dir / "data" / f);
        fs::remove_all(at);
    }

    // The rounds above may have left a real lock file, and create_symlink throws when the name is
    // taken.
    fs::remove(dir / "data" / "notifications.lock");
    fs::create_symlink(dir / "made-through-a-link", dir / "data" / "notifications.lock");
    // The link points at a name that does not exist. Creating the lock through it would make that
    // file, so its absence is the proof.
    MakeDesktopNotificationScheduler((dir / "data").string())->Pending();
    EXPECT_FALSE(fs::exists(dir / "made-through-a-link"));
}

// --- The wall clock ---

// Dates outside years 1 to 9999 cannot be written or read back; the clock
// stops at either end.
TEST(WallClockRange, StaysWithinYears1To9999) {
    const DateTime last = DateTime::FromCivil(9999, 12, 31, 23, 59, 59);
    // Two seconds before the end plus five would be three past it; the clock stops at the last
    // second.
    WallClock::Set(last.AddSeconds(-2));
    WallClock::Tick(5);
    EXPECT_EQ(WallClock::Now(), last);
    // The LL suffix makes the product 64-bit: 999999999 days are about 8.6e13 seconds, too many
    // for a 32-bit int.
    WallClock::Advance(999999999LL * 86400);
    EXPECT_EQ(WallClock::Now(), last);
    EXPECT_TRUE(DateTime::ParseIso(WallClock::Now().ToIso()));

    WallClock::Set(DateTime::MinValue().AddSeconds(10));
    WallClock::Advance(-999999999LL * 86400);
    EXPECT_EQ(WallClock::Now(), DateTime::MinValue());

    WallClock::UseSystemTime();
    // The same limit holds when the clock follows system time and not a set value.
    WallClock::Advance(999999999LL * 86400);
    EXPECT_EQ(WallClock::Now(), last);
    // The advance is shared state and would carry over into later tests.
    WallClock::UseSystemTime();
}
