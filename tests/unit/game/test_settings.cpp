// Settings files from outside: what is read, and how a bad one is reported.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "services/DeploymentSettings.h"

namespace fs = std::filesystem;

namespace {

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ts-settings-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
    }
    void TearDown() override {
        DeploymentSettings::Clear();
        fs::remove_all(dir);
    }
    fs::path dir;
};

}  // namespace

// A bad value is quoted by a short excerpt only, and a value nested far too
// deep is refused outright instead of overflowing the stack.
TEST_F(SettingsFiles, ABadValueIsQuotedShortAndDeepNestingIsRefused) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string longText = std::string(100000, 'x');
    std::string many;
    for (int i = 0; i < 50000; ++i) many += "1,";
    struct Case {
        const char* name;
        std::string json;
        std::string fragment;
    };
    const Case cases[] = {
        {"nested 100,000 deep", R"({"adsFillRate": )" + deep + "}", "nested"},
        {"nested in an unknown key", R"({"later": )" + deep + "}", "nested"},
        {"a long text for a number", R"({"adsFillRate": ")" + longText + "\"}", "want a number, got \"xxxx"},
        {"a long array for a text", R"({"url": [)" + many + "1]}", "want a text in quotes, got [1,1,1"},
        {"a long unknown key", "{\"" + longText + "\": 1}", "unknown key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string e = DeploymentSettings::LoadText(c.json, "deep.json");
        EXPECT_EQ(e.rfind("settings file deep.json: ", 0), 0u) << e.substr(0, 200);
        EXPECT_NE(e.find(c.fragment), std::string::npos) << e.substr(0, 200);
        EXPECT_LT(e.size(), 200u) << e.substr(0, 200);
    }
}

// Only a regular file of a settings file's size is read: a FIFO or a device
// would block or never end, a folder reads as nothing.
TEST_F(SettingsFiles, OnlyARegularFileOfBoundedSizeIsRead) {
    const fs::path fifo = dir / "fifo.json", folder = dir / "folder.json", big = dir / "big.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    std::ofstream(big) << "{" << std::string(2 << 20, ' ') << "}";
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {fifo.string(), "not a regular file"},
        {folder.string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {big.string(), "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string e = DeploymentSettings::Load({c.path});
        EXPECT_EQ(e.rfind("settings file " + c.path + ": ", 0), 0u) << e;
        EXPECT_NE(e.find(c.why), std::string::npos) << e;
    }
    // The data folder's file is optional, but one that is there must be usable.
    fs::remove(folder);
    ASSERT_EQ(::mkfifo((dir / "settings.json").c_str(), 0600), 0);
    const std::string e = DeploymentSettings::LoadForRun(dir.string(), "");
    EXPECT_NE(e.find((dir / "settings.json").string() + ": not a regular file"), std::string::npos) << e;
}
