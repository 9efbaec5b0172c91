// The art cache: where it lives, a cold start that builds and stores, a warm
// one that reads exactly what building gives, damaged files made again with
// a log line, new keys for changed art, no cache folder or one that cannot
// be written, and the cap on the folder's size. Each test has a cache folder
// of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/ArtCache.h"
#include "engine/Bytes.h"
#include "engine/Log.h"
#include "engine/physics/Physics2D.h"
#include "scenes/WalkerAssets.h"

namespace fs = std::filesystem;
namespace Log = engine::Log;
namespace ArtCache = engine::ArtCache;

namespace {

// Small pictures keep the builds quick; the outlines and windows do not
// depend on the size.
constexpr float kPpu = 40.0f;
// The key test also takes the walker after this one, so keep it below the last.
constexpr int kWalker = 5;

/// Points XDG_CACHE_HOME (or HOME) somewhere for one test and puts it back.
class ScopedEnv {
public:
    // The old value is copied before the variable changes, because the pointer from getenv may not
    // outlive a setenv. A null value unsets the variable, which is not the same as setting it to
    // an empty string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // A variable that was not set before is unset again rather than left empty. Guards in one
    // scope undo themselves in reverse order, so one can be laid over another for the same
    // variable.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass literals.
    const char* name_;
    // Empty when the variable was not set, as opposed to holding an empty string.
    std::optional<std::string> old_;
};

// Gives each test an empty cache folder, zeroed counts and an empty log, so that the tests can
// check exact numbers. The count of walker builds is not reset here, which is why tests compare it
// with its value at their start.
class ArtCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test runs side by side apart, and the test name does the same
        // for the tests within one run.
        home = fs::temp_directory_path() / ("ts-art-cache-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home);
        // Held in an optional so that the guard can begin here and end in TearDown, rather than at
        // the end of this method.
        env.emplace("XDG_CACHE_HOME", home.c_str());
        ArtCache::ResetCounts();
        Log::Clear();
        Log::SetQuiet(true);
    }
    void TearDown() override {
        Log::SetQuiet(false);
        // The variable is put back before the folder goes, so it never names a folder that has
        // been removed.
        env.reset();
        fs::remove_all(home);
    }

    // The folder is looked up anew on each call, so the path follows the environment at that
    // moment. Inside a ScopedEnv it differs from the fixture's own.
    fs::path FileOf(const ArtCache::Key& key) const { return fs::path(ArtCache::Folder()) / ArtCache::FileName(key); }

    // Counts lines, not occurrences: a line that holds the fragment twice adds one.
    static int LogLinesWith(const std::string& fragment) {
        int n = 0;
        for (const std::string& line : Log::Lines()) n += line.find(fragment) != std::string::npos;
        return n;
    }

    fs::path home;
    std::optional<ScopedEnv> env;
};

// A file that cannot be opened gives an empty vector, so callers that need contents check the
// size.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the caller reads it. The folder must exist already, since a failed open is not reported.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   std::streamsize(bytes.size()));
}

// Compares the floats exactly, without a tolerance: what is read from the cache must be the
// numbers that were stored, not close ones.
bool SameWindows(const std::vector<field::FrameWindow>& a, const std::vector<field::FrameWindow>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].markerX != b[i].markerX || a[i].xMin != b[i].xMin || a[i].xMax != b[i].xMax) return false;
    return true;
}

bool SamePoints(const std::vector<engine::Vec2>& a, const std::vector<engine::Vec2>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

// The sizes are compared as well as the bytes, because pictures of different shape can have
// equally long data: 2 by 8 and 4 by 4 pixels both take 64 bytes.
bool SameImages(const std::vector<engine::Image>& a, const std::vector<engine::Image>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].width != b[i].width || a[i].height != b[i].height || a[i].rgba != b[i].rgba) return false;
    return true;
}

// Every picture, outline, window and piece, bit for bit.
void ExpectSameAssets(const field::WalkerAssets& got, const field::WalkerAssets& want) {
    EXPECT_EQ(got.art.pixelsPerUnit, want.art.pixelsPerUnit);
    EXPECT_EQ(got.art.pivot.x, want.art.pivot.x);
    EXPECT_EQ(got.art.pivot.y, want.art.pivot.y);
    EXPECT_EQ(got.art.height, want.art.height);
    EXPECT_EQ(got.art.description, want.art.description);
    EXPECT_TRUE(SameImages(got.art.walkFrames, want.art.walkFrames));
    EXPECT_TRUE(SameImages(got.art.stumbleFrames, want.art.stumbleFrames));
    // A failed assertion leaves this function before the loop could index past the shorter list.
    // It does not end the calling test, which goes on with its next line.
    ASSERT_EQ(got.art.outlines.size(), want.art.outlines.size());
    for (std::size_t i = 0; i < got.art.outlines.size(); ++i)
        EXPECT_TRUE(SamePoints(got.art.outlines[i], want.art.outlines[i])) << "outline " << i;
    EXPECT_TRUE(SameWindows(got.windows, want.windows));
    EXPECT_EQ(got.gapTable.radii, want.gapTable.radii);
    ASSERT_EQ(got.gapTable.windows.size(), want.gapTable.windows.size());
    for (std::size_t i = 0; i < got.gapTable.windows.size(); ++i)
        EXPECT_TRUE(SameWindows(got.gapTable.windows[i], want.gapTable.windows[i])) << "gap table row " << i;
    ASSERT_EQ(got.pieces.size(), want.pieces.size());
    for (std::size_t i = 0; i < got.pieces.size(); ++i) {
        ASSERT_EQ(got.pieces[i].size(), want.pieces[i].size()) << "pieces of outline " << i;
        for (std::size_t k = 0; k < got.pieces[i].size(); ++k)
            EXPECT_TRUE(SamePoints(got.pieces[i][k], want.pieces[i][k])) << "outline " << i << " piece " << k;
    }
}

// --- Where the cache lives ---

TEST_F(ArtCacheTest, FolderIsXdgCacheHomeWhenAbsoluteElseDotCacheInAnAbsoluteHomeElseNone) {
    // A null pointer stands for an unset variable and an empty string for one set to nothing; both
    // are passed over alike. An empty folder in the last column means there is no cache.
    const struct {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/var/cache/me", "/home/player", "/var/cache/me/tunnel-street"},
        {"/var/cache/me", nullptr, "/var/cache/me/tunnel-street"},
        {"relative/cache", "/home/player", "/home/player/.cache/tunnel-street"},
        {"", "/home/player", "/home/player/.cache/tunnel-street"},
        {nullptr, "/home/player", "/home/player/.cache/tunnel-street"},
        // Never a folder under wherever the game was started.
        {"relative/cache", nullptr, ""},
        {"relative/cache", "", ""},
        {"", "", ""},
        {nullptr, nullptr, ""},
        {nullptr, "relative/home", ""},
    };
    for (const auto& c : cases) {
        // Both variables are replaced in every row, so the settings of the machine running the
        // test have no say. They are put back at the end of each pass.
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        ScopedEnv homeEnv("HOME", c.home);
        EXPECT_EQ(ArtCache::Folder(), c.folder)
            << "XDG_CACHE_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

// --- Cold and warm ---

TEST_F(ArtCacheTest, ColdStartBuildsAndStoresWarmStartReadsExactlyWhatBuildingGives) {
    const ArtCache::Key key = field::WalkerAssetsKey(kWalker, kPpu);
    ASSERT_FALSE(fs::exists(FileOf(key)));

    // The count runs on through the whole process, so only its growth says anything about this
    // test.
    const int buildsBefore = field::WalkerBuilds();
    bool built = false;
    const field::WalkerAssets cold = field::LoadOrBuildWalkerAssets(kWalker, kPpu, &built);
    EXPECT_TRUE(built);
    EXPECT_EQ(field::WalkerBuilds(), buildsBefore + 1);
    EXPECT_TRUE(fs::is_regular_file(FileOf(key)));
    EXPECT_EQ(ArtCache::GetCounts().misses, 1);
    EXPECT_EQ(ArtCache::GetCounts().writes, 1);

    // The same call again goes back to the file, as the hit counted below shows; it does not hand
    // out assets kept in memory the way WalkerAssetsFor does.
    const field::WalkerAssets warm = field::LoadOrBuildWalkerAssets(kWalker, kPpu, &built);
    EXPECT_FALSE(built);
    EXPECT_EQ(field::WalkerBuilds(), buildsBefore + 1) << "a warm start builds nothing";
    EXPECT_EQ(ArtCache::GetCounts().hits, 1);
    EXPECT_EQ(ArtCache::GetCounts().writes, 1);
    EXPECT_EQ(LogLinesWith("art cache"), 0);

    ExpectSameAssets(warm, cold);
    // A fresh build is compared too, which shows that building gives the same result each time.
    // Without that, a cached file could differ from what a game without a cache would draw.
    ExpectSameAssets(warm, field::BuildWalkerAssets(kWalker, kPpu));
    // The pieces read are the colliders' own.
    for (std::size_t i = 0; i < warm.art.outlines.size(); ++i) {
        // The stored pieces save cutting the outlines up again at start, so they have to match
        // what the physics makes of the same outlines, in the same order.
        const auto made = engine::Physics2D::ConvexPieces(warm.art.outlines[i]);
        ASSERT_EQ(made.size(), warm.pieces[i].size());
        for (std::size_t k = 0; k < made.size(); ++k) EXPECT_TRUE(SamePoints(made[k], warm.pieces[i][k]));
    }
}

TEST_F(ArtCacheTest, EachWalkerIsMadeOncePerProcessSideBySide) {
    // Walkers are kept in memory by size for the life of the process. Had another test already
    // asked for this size, the call below would build nothing and the counts would fail.
    constexpr float kOwnPpu = 24.0f;  // a size no other test uses
    const int buildsBefore = field::WalkerBuilds();
    std::vector<float> shares;
    // The callback adds to the list without a lock, so it must not be called from two threads at
    // once. The shares it gets may repeat but not fall, and the last has to be exactly 1.
    field::PrepareWalkers(kOwnPpu, [&](float s) { shares.push_back(s); });
    EXPECT_EQ(field::WalkerBuilds(), buildsBefore + 8);
    ASSERT_FALSE(shares.empty());
    EXPECT_EQ(shares.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(ArtCache::GetCounts().writes, 8);

    const field::WalkerAssets* first = &field::WalkerAssetsFor(3, kOwnPpu);
    field::PrepareWalkers(kOwnPpu);
    // The address is compared, not the contents: the second preparation must leave the kept walker
    // where it is, as callers hold references to it.
    EXPECT_EQ(&field::WalkerAssetsFor(3, kOwnPpu), first);
    EXPECT_EQ(field::WalkerBuilds(), buildsBefore + 8);
    // Eight over both preparations together, so the second one did not even ask the cache.
    EXPECT_EQ(ArtCache::GetCounts().hits + ArtCache::GetCounts().misses, 8) << "each looked up once";
}

// --- Damaged files ---

TEST_F(ArtCacheTest, DamagedTruncatedOrForeignFilesAreNeverTrustedAndAreLogged) {
    const ArtCache::Key key{.kind = "test", .version = "v1", .inputs = "size 3"};
    const std::vector<std::uint8_t> contents{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<std::uint8_t> good = ArtCache::Encode(key, contents);
    // The contents come last in the file, so all that precedes them is header. The cases below
    // rely on its layout: the key begins before byte 14 and the checksum ends the header. A change
    // of format means checking these offsets.
    const std::size_t header = good.size() - contents.size();
    // Flips a single bit, so the byte is certain to change whatever it held.
    auto flipped = [&](std::size_t at) {
        auto b = good;
        b[at] ^= 0x40;
        return b;
    };
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)); };
    auto longer = good;
    longer.push_back(0);
    // Differs from the first key in its inputs only. Its file is whole and has a right checksum,
    // so when stored under the first key's name it can be refused only by comparing the key
    // written inside.
    const ArtCache::Key other{.kind = "test", .version = "v1", .inputs = "size 4"};
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"magic only", cut(8)},
        {"header cut short", cut(header - 2)},
        {"contents cut short", cut(good.size() - 1)},
        {"a byte too many", longer},
        {"flipped contents byte", flipped(header + 4)},
        {"flipped key byte", flipped(14)},
        {"flipped checksum byte", flipped(header - 1)},
        {"another key's file", ArtCache::Encode(other, contents)},
        {"not ours", std::vector<std::uint8_t>(64, 'x')},
    };
    // Made by hand because WriteBytes, unlike ArtCache::Write, does not create the folder.
    fs::create_directories(ArtCache::Folder());
    for (const auto& c : cases) {
        // Cleared for every case, so that the single damaged count and the single log line belong
        // to this file and not to an earlier one.
        ArtCache::ResetCounts();
        Log::Clear();
        WriteBytes(FileOf(key), c.file);
        EXPECT_FALSE(ArtCache::Read(key).has_value()) << c.what;
        EXPECT_EQ(ArtCache::GetCounts().damaged, 1) << c.what;
        EXPECT_EQ(LogLinesWith("art cache: " + FileOf(key).string() + " not used"), 1) << c.what;
    }
    // The untouched bytes are accepted last, which shows that the refusals came from the damage
    // and that a refused file does not bar its key from later reads.
    WriteBytes(FileOf(key), good);
    EXPECT_EQ(ArtCache::Read(key), contents);
}

TEST_F(ArtCacheTest, DamagedWalkerFileIsBuiltAgainWithALogLineAndStoredWhole) {
    const ArtCache::Key key = field::WalkerAssetsKey(kWalker, kPpu);
    const field::WalkerAssets want = field::LoadOrBuildWalkerAssets(kWalker, kPpu);
    auto bytes = ReadBytes(FileOf(key));
    // Makes sure the middle of the file lies well past the header, so that the flipped bit falls
    // in the contents.
    ASSERT_GT(bytes.size(), 1000u);
    bytes[bytes.size() / 2] ^= 0x01;  // one bit of one pixel
    WriteBytes(FileOf(key), bytes);
    Log::Clear();

    bool built = false;
    ExpectSameAssets(field::LoadOrBuildWalkerAssets(kWalker, kPpu, &built), want);
    EXPECT_TRUE(built);
    EXPECT_EQ(LogLinesWith("checksum mismatch"), 1);
    // Stored whole again: the next start reads it.
    ExpectSameAssets(field::LoadOrBuildWalkerAssets(kWalker, kPpu, &built), want);
    EXPECT_FALSE(built);
}

TEST_F(ArtCacheTest, WholeFileThatDoesNotHoldAWalkerIsBuiltAgain) {
    const ArtCache::Key key = field::WalkerAssetsKey(kWalker, kPpu);
    // Three bytes stored properly pass the cache's own checks, checksum included. Only the walker
    // reader can find that they are no walker, and it must lead to a build just as damage does.
    ASSERT_TRUE(ArtCache::Write(key, {1, 2, 3}));
    bool built = false;
    const field::WalkerAssets got = field::LoadOrBuildWalkerAssets(kWalker, kPpu, &built);
    EXPECT_TRUE(built);
    EXPECT_FALSE(got.art.walkFrames.empty());
    EXPECT_EQ(LogLinesWith("does not hold walker"), 1);
}

TEST_F(ArtCacheTest, WritersAtTheSameTimeNeverLeaveAHalfFileThatIsRead) {
    // Two games storing the same entry while a third reads it: every read
    // finds nothing yet or one whole file, never a damaged one.
    const ArtCache::Key key{.kind = "test", .version = "v1", .inputs = "race"};
    // Each buffer is 1 MiB, to give reads and writes time to overlap, and holds one repeated
    // value. A file mixed from both writers would therefore equal neither.
    const std::vector<std::uint8_t> a(1 << 20, 0xaa), b(1 << 20, 0xbb);
    std::atomic<bool> writing{true};
    std::vector<std::thread> writers;
    for (const auto* contents : {&a, &b})
        writers.emplace_back([&, contents] {
            for (int i = 0; i < 15; ++i) ArtCache::Write(key, *contents);
        });
    // A plain int is enough: the reader alone changes it, and this thread looks at it only after
    // the join.
    int wholeReads = 0;
    std::thread reader([&] {
        while (writing)
            if (auto got = ArtCache::Read(key)) {
                EXPECT_TRUE(*got == a || *got == b);
                ++wholeReads;
            }
    });
    for (std::thread& w : writers) w.join();
    // Cleared after the writers have finished and before the reader is joined. The reader loops
    // until it sees this, so joining it first would wait for ever.
    writing = false;
    reader.join();
    EXPECT_EQ(ArtCache::GetCounts().damaged, 0);
    // Two writers of 15 rounds each: every write has to succeed, even when the other is replacing
    // the same file.
    EXPECT_EQ(ArtCache::GetCounts().writes, 30);
    EXPECT_GT(wholeReads, 0);
}

// --- Keys ---

TEST_F(ArtCacheTest, ChangedArtGetsANewKeyAndFileName) {
    const ArtCache::Key base = field::WalkerAssetsKey(kWalker, kPpu);
    EXPECT_NE(base.version.find("cairo"), std::string::npos) << "the drawing library's version is part of it";
    // Stands for a later build of the game: the same walker at the same size, with only the
    // version changed.
    ArtCache::Key newCode = base;
    newCode.version += "+1";
    const ArtCache::Key changed[] = {
        field::WalkerAssetsKey(kWalker + 1, kPpu),
        field::WalkerAssetsKey(kWalker, kPpu * 2),
        newCode,
    };
    for (const ArtCache::Key& k : changed) {
        EXPECT_NE(k.kind + k.version + k.inputs, base.kind + base.version + base.inputs);
        EXPECT_NE(ArtCache::FileName(k), ArtCache::FileName(base));
    }
    // The key is worked out a second time. If it took in anything that varies between calls, no
    // start would ever find the file of the one before.
    EXPECT_EQ(ArtCache::FileName(field::WalkerAssetsKey(kWalker, kPpu)), ArtCache::FileName(base))
        << "the same art, the same file";

    // Art of the old code is never read for the new.
    ASSERT_TRUE(ArtCache::Write(base, {7, 7, 7}));
    EXPECT_FALSE(ArtCache::Read(newCode).has_value());
    // Counted as a plain miss and not as damage, since the new key has another file name and the
    // old file is never opened.
    EXPECT_EQ(ArtCache::GetCounts().misses, 1);
}

TEST_F(ArtCacheTest, PruneRemovesOtherVersionsAndUnfinishedWritesOnly) {
    // The three keys share their inputs. The second differs from the first in version alone; the
    // third has the old version too but another kind, so pruning walkers must leave it.
    const ArtCache::Key current{.kind = "walker", .version = "new", .inputs = "a"};
    const ArtCache::Key old{.kind = "walker", .version = "old", .inputs = "a"};
    const ArtCache::Key otherKind{.kind = "street", .version = "old", .inputs = "a"};
    for (const auto& k : {current, old, otherKind}) ASSERT_TRUE(ArtCache::Write(k, {1}));
    const fs::path folder = ArtCache::Folder();
    const fs::path staleTemp = folder / (ArtCache::FileName(current) + ".tmp-abc123");
    const fs::path freshTemp = folder / (ArtCache::FileName(current) + ".tmp-def456");
    WriteBytes(staleTemp, {1, 2});
    WriteBytes(freshTemp, {1, 2});
    // Two hours old is taken as abandoned, while the other temporary file, written a moment ago,
    // is not. The age is the only difference between them.
    fs::last_write_time(staleTemp, fs::file_time_type::clock::now() - std::chrono::hours(2));

    ArtCache::Prune("walker", "new");
    EXPECT_TRUE(fs::exists(FileOf(current)));
    EXPECT_FALSE(fs::exists(FileOf(old)));
    EXPECT_TRUE(fs::exists(FileOf(otherKind)));
    EXPECT_FALSE(fs::exists(staleTemp));
    EXPECT_TRUE(fs::exists(freshTemp)) << "another process may be writing it";
}

// --- Never required ---

TEST_F(ArtCacheTest, FolderThatCannotBeMadeLeavesTheArtInMemoryWithOneLogLine) {
    // A plain file stands where the parent folder should be. This fails for every user, whereas a
    // folder without write permission would not stop root.
    const fs::path blocker = home / "not-a-folder";
    WriteBytes(blocker, {1});
    ScopedEnv xdg("XDG_CACHE_HOME", blocker.c_str());

    bool built = false;
    const field::WalkerAssets got = field::LoadOrBuildWalkerAssets(kWalker, kPpu, &built);
    EXPECT_TRUE(built);
    EXPECT_FALSE(got.art.walkFrames.empty());
    EXPECT_FALSE(ArtCache::Write({.kind = "test", .version = "v", .inputs = "x"}, {1}));
    // One failure from storing the walker and one from the direct write. Both are counted, but
    // only the first is logged.
    EXPECT_EQ(ArtCache::GetCounts().writeFailures, 2);
    EXPECT_EQ(LogLinesWith("art cache:"), 1) << "one line, not one per entry";
    EXPECT_EQ(LogLinesWith("made in memory"), 1);
}

TEST_F(ArtCacheTest, NoCacheFolderLeavesTheArtInMemoryWithOneLogLineAndNothingInTheWorkingFolder) {
    const fs::path started = home / "started-here";
    fs::create_directories(started);
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process, so it is put back below before the checks
    // and before TearDown removes this folder.
    fs::current_path(started);
    {
        ScopedEnv xdg("XDG_CACHE_HOME", "relative/cache");
        ScopedEnv homeEnv("HOME", nullptr);
        const ArtCache::Key key{.kind = "test", .version = "v", .inputs = "x"};
        EXPECT_FALSE(ArtCache::Write(key, {1}));
        // Nor read from there.
        const fs::path here = started / ArtCache::FileName(key);
        // A good entry is laid where an empty folder joined with the file name would lead. It
        // would be accepted if it were opened, so an empty result means that it was not looked for
        // there.
        WriteBytes(here, ArtCache::Encode(key, {1}));
        EXPECT_FALSE(ArtCache::Read(key).has_value());
        // Removed again so that the check for an empty folder at the end sees only what the cache
        // itself may have made.
        fs::remove(here);
        ArtCache::Prune("test", "w");
        bool built = false;
        const field::WalkerAssets got = field::LoadOrBuildWalkerAssets(kWalker, kPpu, &built);
        EXPECT_TRUE(built);
        EXPECT_FALSE(got.art.walkFrames.empty());
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(started)) << "nothing made relative to the working folder";
    EXPECT_EQ(ArtCache::GetCounts().hits, 0);
    EXPECT_EQ(ArtCache::GetCounts().writes, 0);
    EXPECT_EQ(LogLinesWith("art cache:"), 1) << "one line, not one per entry";
    EXPECT_EQ(LogLinesWith("no cache folder"), 1);
}

// --- The cap ---

// Entries of one size, so that a cap counts them; written straight to the
// folder, as an earlier run of the game left them (this process has not used them).
class ArtCacheCapTest : public ArtCacheTest {
protected:
    void SetUp() override {
        // The base goes first, as it points the cache at the test's folder; before that, Folder()
        // would name the user's own cache.
        ArtCacheTest::SetUp();
        fs::create_directories(ArtCache::Folder());
        // Taken from a real encoding, header included, so that caps given in entries stay right
        // when the header changes.
        entryBytes = ArtCache::Encode(KeyOf("a"), Contents()).size();
    }
    void TearDown() override {
        // The cap holds for the whole process, so it is put back for the tests that follow.
        ArtCache::SetCap(ArtCache::kCapBytes);
        ArtCacheTest::TearDown();
    }

    // Every name of one length, so that every entry has the same size.
    static ArtCache::Key KeyOf(const std::string& name) { return {.kind = "test", .version = "v1", .inputs = name}; }
    static std::vector<std::uint8_t> Contents() { return std::vector<std::uint8_t>(4000, 0x5a); }

    // Goes round ArtCache::Write on purpose: an entry stored through it would count as used by
    // this process and could not be removed for room. The file time is set back to give the entry
    // its age.
    void LeftByAnEarlierRun(const std::string& name, std::chrono::minutes age) const {
        const fs::path path = FileOf(KeyOf(name));
        WriteBytes(path, ArtCache::Encode(KeyOf(name), Contents()));
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    }
    bool Kept(const std::string& name) const { return fs::exists(FileOf(KeyOf(name))); }
    // Adds up every file in the folder, so a temporary file left behind by a write would count
    // against the cap too.
    std::uintmax_t FolderBytes() const {
        std::uintmax_t n = 0;
        for (const auto& e : fs::directory_iterator(ArtCache::Folder())) n += e.file_size();
        return n;
    }

    std::uintmax_t entryBytes = 0;
};

TEST_F(ArtCacheCapTest, OverTheCapTheEntriesUsedLongestAgoGoFirstAndOneJustReadIsKept) {
    using std::chrono::minutes;
    // Room for four and a half entries: the four below fit, and each new one makes five, so
    // exactly one has to go.
    ArtCache::SetCap(4 * entryBytes + entryBytes / 2);
    LeftByAnEarlierRun("a", minutes(240));
    LeftByAnEarlierRun("b", minutes(180));
    LeftByAnEarlierRun("c", minutes(120));
    LeftByAnEarlierRun("d", minutes(60));

    // Reading "a" makes it the one used last, for this process and the next.
    const auto beforeRead = fs::file_time_type::clock::now() - minutes(1);
    ASSERT_TRUE(ArtCache::Read(KeyOf("a")).has_value());
    EXPECT_GT(fs::last_write_time(FileOf(KeyOf("a"))), beforeRead);

    // Rewriting an entry takes no more room: nothing goes.
    ASSERT_TRUE(ArtCache::Write(KeyOf("d"), Contents()));
    // If the old copy of "d" were counted beside the new one, the total would come to five entries
    // and something would have been removed.
    EXPECT_EQ(ArtCache::GetCounts().evicted, 0);

    const struct {
        const char* written;
        const char* gone;
    } steps[] = {{"e", "b"}, {"f", "c"}};
    // By file age "a" would go first, but it has just been read. So "e" takes the place of "b",
    // the next oldest, and "f" that of "c", which leaves a, d, e and f.
    for (const auto& step : steps) {
        ASSERT_TRUE(ArtCache::Write(KeyOf(step.written), Contents())) << step.written;
        EXPECT_FALSE(Kept(step.gone)) << step.written << " takes the room of " << step.gone;
        EXPECT_TRUE(Kept(step.written));
        EXPECT_TRUE(Kept("a")) << "just read";
        EXPECT_LE(FolderBytes(), ArtCache::Cap());
    }
    EXPECT_TRUE(Kept("d"));
    EXPECT_EQ(ArtCache::GetCounts().evicted, 2);
    EXPECT_EQ(ArtCache::GetCounts().noRoom, 0);
    EXPECT_EQ(LogLinesWith("art cache:"), 0);
}

TEST_F(ArtCacheCapTest, FilesThisProcessUsedAreNeverRemovedForRoomAnEntryWithoutRoomIsNotStored) {
    using std::chrono::minutes;
    ArtCache::SetCap(3 * entryBytes);
    LeftByAnEarlierRun("a", minutes(60));
    ASSERT_TRUE(ArtCache::Write(KeyOf("b"), Contents()));
    ASSERT_TRUE(ArtCache::Read(KeyOf("a")).has_value());
    // Made to look the oldest: used by this process all the same.
    fs::last_write_time(FileOf(KeyOf("a")), fs::file_time_type::clock::now() - minutes(600));
    // By date alone "a" or "b" would now go before "c", which is only 30 minutes old. That "c"
    // goes instead shows that use by this process counts for more than age.
    fs::last_write_time(FileOf(KeyOf("b")), fs::file_time_type::clock::now() - minutes(600));
    LeftByAnEarlierRun("c", minutes(30));

    // The folder holds a, b and c, which is exactly the cap, so one has to go, and "c" is the only
    // one this process has not used.
    ASSERT_TRUE(ArtCache::Write(KeyOf("d"), Contents()));
    EXPECT_FALSE(Kept("c"));
    EXPECT_TRUE(Kept("a") && Kept("b") && Kept("d"));

    // Only this process's own files left: the next entry is not stored.
    EXPECT_FALSE(ArtCache::Write(KeyOf("e"), Contents()));
    EXPECT_FALSE(ArtCache::Write(KeyOf("f"), Contents()));
    EXPECT_FALSE(Kept("e") || Kept("f"));
    EXPECT_TRUE(Kept("a") && Kept("b") && Kept("d"));
    // A lack of room is counted apart from failed writes, because nothing went wrong with the
    // disk.
    EXPECT_EQ(ArtCache::GetCounts().noRoom, 2);
    EXPECT_EQ(ArtCache::GetCounts().writeFailures, 0);
    EXPECT_EQ(LogLinesWith("art cache: no room for"), 1) << "one line, not one per entry";
}

TEST_F(ArtCacheCapTest, WritesUnderWayAtOnceTogetherStayUnderTheCap) {
    // Room for three of the eight entries. What one thread stores counts as used by this process,
    // so no writer can gain room by removing another's entry.
    ArtCache::SetCap(3 * entryBytes);
    std::vector<std::thread> writers;
    std::atomic<int> stored{0};
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
        writers.emplace_back([&, name] { stored += ArtCache::Write(KeyOf(name), Contents()); });
    for (std::thread& w : writers) w.join();
    // Exactly three, not merely at most three: writes still under way have to be counted against
    // the cap, yet a writer must not be turned away while there is room.
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(ArtCache::GetCounts().noRoom, 5);
    EXPECT_LE(FolderBytes(), ArtCache::Cap());
}

TEST_F(ArtCacheCapTest, CapSmallerThanOneEntryStoresNothingRemovesNothingAndLeavesTheArtInMemory) {
    LeftByAnEarlierRun("a", std::chrono::minutes(60));
    // One byte short of a single test entry, so the folder is over the cap already. Setting the
    // cap removes nothing by itself, and the walker that follows finds no room even in an empty
    // folder.
    ArtCache::SetCap(entryBytes - 1);
    bool built = false;
    const field::WalkerAssets got = field::LoadOrBuildWalkerAssets(kWalker, kPpu, &built);
    EXPECT_TRUE(built);
    EXPECT_FALSE(got.art.walkFrames.empty());
    EXPECT_FALSE(fs::exists(FileOf(field::WalkerAssetsKey(kWalker, kPpu))));
    EXPECT_TRUE(Kept("a")) << "removing it would not have made room";
    EXPECT_EQ(ArtCache::GetCounts().noRoom, 1);
    EXPECT_EQ(ArtCache::GetCounts().evicted, 0);
    EXPECT_EQ(LogLinesWith("no room for"), 1);
}

// --- The reader on bad bytes ---

TEST_F(ArtCacheTest, ReaderRefusesEveryCutOfAWholeWalker) {
    // Built directly, without the cache, so that the bytes below meet the walker reader with no
    // checksum in front of it.
    const field::WalkerAssets a = field::BuildWalkerAssets(kWalker, kPpu);
    engine::ByteWriter out;
    field::WriteWalkerAssets(out, a);
    {
        engine::ByteReader in(out.bytes);
        field::WalkerAssets back;
        // The whole data must be read back first, or the refusals below would prove nothing about
        // the cuts.
        ASSERT_TRUE(field::ReadWalkerAssets(in, back));
        ExpectSameAssets(back, a);
    }
    // Cuts at many places, and a bogus huge count up front: refused, no crash.
    for (std::size_t n = 0; n < out.bytes.size(); n += 1 + out.bytes.size() / 97) {
        // The step spreads up to 97 cuts over the data: for 9700 bytes it is 101, giving cuts at
        // 0, 101, 202 and so on. The full length is never among them.
        engine::ByteReader in(out.bytes.data(), n);
        field::WalkerAssets back;
        EXPECT_FALSE(field::ReadWalkerAssets(in, back)) << "cut at " << n;
    }
    auto bogus = out.bytes;
    // Four bytes of 0xff claim a length of 4294967295, far more than is there, so the reader has
    // to check a count against the bytes left before relying on it. If anything is added ahead of
    // the description, the offset 16 must move with it.
    for (int i = 0; i < 4; ++i) bogus[16 + i] = 0xff;  // the description's length
    engine::ByteReader in(bogus);
    field::WalkerAssets back;
    EXPECT_FALSE(field::ReadWalkerAssets(in, back));
}

}  // namespace
