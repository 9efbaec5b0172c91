// Pictures and sounds kept in the art cache: made and stored on a cold
// start, read back exactly on a warm one without making them, made again
// from a damaged file, and apart for another size. Each test has a cache
// folder of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "art/Canvas.h"
#include "art/Kept.h"
#include "art/Sounds.h"
#include "engine/ArtCache.h"
#include "engine/Log.h"

namespace fs = std::filesystem;
namespace ArtCache = engine::ArtCache;

namespace {

class KeptArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) oldHome = old;
        home = fs::temp_directory_path() / ("ts-kept-art-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home);
        ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
        ArtCache::ResetCounts();
        engine::Log::Clear();
        engine::Log::SetQuiet(true);
    }
    void TearDown() override {
        engine::Log::SetQuiet(false);
        if (oldHome) ::setenv("XDG_CACHE_HOME", oldHome->c_str(), 1);
        else ::unsetenv("XDG_CACHE_HOME");
        fs::remove_all(home);
    }

    // The one file in the cache folder.
    fs::path OnlyFile() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(ArtCache::Folder())) files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files.front();
    }

    fs::path home;
    std::optional<std::string> oldHome;
};

void FlipMiddleByte(const fs::path& path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(0, std::ios::end);
    const auto middle = f.tellg() / 2;
    f.seekg(middle);
    char c = 0;
    f.read(&c, 1);
    c ^= 0x10;
    f.seekp(middle);
    f.write(&c, 1);
}

TEST_F(KeptArtTest, PictureMadeOnceThenReadExactlyAndMadeAgainWhenDamaged) {
    constexpr float kPpu = 16.0f;
    int made = 0;
    // An anti-aliased picture of its own (the streets go through the cache themselves).
    auto draw = [](float ppu) {
        art::Canvas c(int(3 * ppu), int(2 * ppu));
        c.Circle(1.5f * ppu, ppu, 0.8f * ppu);
        c.FillRadial(1.4f * ppu, 0.9f * ppu, 0.8f * ppu, {{0, engine::Color::Hex(0xffcc33)}, {1, engine::Color::Hex(0x224488)}});
        return c.ToImage();
    };
    auto paint = [&] {
        ++made;
        return draw(kPpu);
    };
    const engine::Image cold = art::KeptPicture("disc", kPpu, paint);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ArtCache::GetCounts().writes, 1);

    const engine::Image warm = art::KeptPicture("disc", kPpu, paint);
    EXPECT_EQ(made, 1) << "a warm start paints nothing";
    EXPECT_EQ(warm.width, cold.width);
    EXPECT_EQ(warm.height, cold.height);
    EXPECT_TRUE(warm.rgba == cold.rgba);

    FlipMiddleByte(OnlyFile());
    const engine::Image again = art::KeptPicture("disc", kPpu, paint);
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(again.rgba == cold.rgba);
    EXPECT_TRUE(engine::Log::Contains("checksum mismatch"));

    // Another size is another picture, in a file of its own.
    art::KeptPicture("disc", kPpu * 2, [&] { return draw(kPpu * 2); });
    EXPECT_EQ(ArtCache::GetCounts().writes, 3);
}

TEST_F(KeptArtTest, SoundMadeOnceThenReadExactlyAndMadeAgainWhenDamaged) {
    int made = 0;
    auto synth = [&] {
        ++made;
        return art::sounds::Hit2();
    };
    const engine::AudioClipPtr cold = art::KeptSound("Hit2", synth);
    const engine::AudioClipPtr warm = art::KeptSound("Hit2", synth);
    EXPECT_EQ(made, 1) << "a warm start synthesizes nothing";
    ASSERT_TRUE(warm);
    EXPECT_EQ(warm->name, cold->name);
    EXPECT_EQ(warm->sampleRate, cold->sampleRate);
    EXPECT_EQ(warm->channels, cold->channels);
    EXPECT_TRUE(warm->samples == cold->samples);

    FlipMiddleByte(OnlyFile());
    EXPECT_TRUE(art::KeptSound("Hit2", synth)->samples == cold->samples);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(ArtCache::GetCounts().damaged, 1);
}

// A picture's or a sound's file is made for the code that made it: its key
// holds the art code's version, so changed code never reads an older file.
TEST_F(KeptArtTest, PictureAndSoundFilesAreKeyedByTheArtCodesVersion) {
    art::KeptPicture("dot", 8.0f, [] { return art::Canvas(4, 4).ToImage(); });
    art::KeptSound("Hit2", [] { return art::sounds::Hit2(); });
    const std::string version = art::CodeVersion();
    ASSERT_FALSE(version.empty());
    int files = 0;
    for (const auto& e : fs::directory_iterator(ArtCache::Folder())) {
        ++files;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(bytes.find(version), std::string::npos) << e.path() << " is not keyed by the code's version";
    }
    EXPECT_EQ(files, 2);
}

}  // namespace
