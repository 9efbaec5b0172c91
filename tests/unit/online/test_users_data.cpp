// The registry's file format and the local copy's address.
#include "OnlineFixture.h"

#include "online/UsersData.h"

using namespace online_test;
using Tolvar::User;
using Tolvar::UsersData;

// Pins down the registry's JSON text, what is accepted or refused when it is read, and how two
// registries are merged. FromJson yields either a registry or an empty result with the reason in
// error, while Merge changes the registry it is called on and tells whether anything changed. The
// last test needs a running manager and covers the way between a file name, its file address and
// its absolute path. It swaps the device's data folder for each case and puts the old one back
// afterwards.
TEST(UsersDataTest, WrittenCompactInDeclarationOrder) {
    UsersData data;
    EXPECT_EQ(data.ToJson(), R"({"users":[]})");
    data.users = {{"Zoë \"Z\"", "z@example.org", 12}, {"Al", "al@example.org", 0}};
    EXPECT_EQ(data.ToJson(),
              R"({"users":[{"name":"Zoë \"Z\"","emailId":"z@example.org","highScore":12},)"
              R"({"name":"Al","emailId":"al@example.org","highScore":0}]})");
    // Bytes that are not UTF-8 are replaced, not a reason to fail.
    data.users = {{std::string("bad\xff"), "b@example.org", 1}};
    // Only the readable part is checked; what stands in for the bad byte is left open.
    EXPECT_NE(data.ToJson().find("bad"), std::string::npos);
}

// Empty text and a null list both mean no users. A missing field becomes "" or 0, unknown keys are
// skipped, and 7.0 counts as the whole number 7.
TEST(UsersDataTest, ReadLeniently) {
    struct Case {
        std::string text;
        std::vector<User> users;
    };
    const Case cases[] = {
        {"", {}},
        {"{}", {}},
        {R"({"users":null})", {}},
        {" {\n \"users\" : [ { \"highScore\" : 3 , \"emailId\":\"a@x.org\", \"name\":\"A\" } ] }\n", {{"A", "a@x.org", 3}}},
        {R"({"users":[{"name":"A"}],"version":2})", {{"A", "", 0}}},
        {R"({"users":[{"name":"A","emailId":"a@x.org","highScore":7.0,"extra":true}]})", {{"A", "a@x.org", 7}}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto data = UsersData::FromJson(c.text, error);
        // Has to be an ASSERT, because the next line dereferences the result.
        ASSERT_TRUE(data) << c.text << ": " << error;
        EXPECT_EQ(data->users, c.users) << c.text;
    }
}

TEST(UsersDataTest, WhatIsNotARegistryIsRefusedWithTheReason) {
    struct Case {
        std::string text, reason;
    };
    // The reasons are fragments looked for within the message, and list entries are counted from
    // 0. 3000000000 is whole but above 2147483647, the largest 32-bit signed value. 1e300 is still
    // a valid double, so it gets past the parser and is stopped by the range check.
    const Case cases[] = {
        {"{\"users\":[", "not valid JSON"},
        {"[]", "not a JSON object"},
        {R"({"users":{}})", "not a list"},
        {R"({"users":[1]})", "entry 0 is not an object"},
        {R"({"users":[{},{"name":5}]})", "entry 1: \"name\" is not a string"},
        {R"({"users":[{"highScore":"9"}]})", "\"highScore\" is not a number"},
        {R"({"users":[{"highScore":1.5}]})", "not a whole number in range"},
        {R"({"users":[{"highScore":3000000000}]})", "not a whole number in range"},
        {R"({"users":[{"highScore":1e300}]})", "not a whole number in range"},
        // Beyond a double: the parser's range error, not a crash.
        {R"({"users":[{"highScore":1e400}]})", "not valid JSON"},
        {"269e4269e006", "not valid JSON"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(UsersData::FromJson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}

TEST(UsersDataTest, MergeAddsWhatIsMissingRaisesLowerScoresAndDropsNothing) {
    UsersData cloud{{{"Bob", "b@x.org", 12}, {"Cy", "c@x.org", 3}}};
    UsersData local{{{"Bob", "b@x.org", 5}, {"Cy", "c@x.org", 9}, {"Dee", "d@x.org", 1}}};
    EXPECT_TRUE(cloud.Merge(local));
    // Bob keeps 12 against the local 5, Cy rises from 3 to 9, and Dee is added at the end. Users
    // already present keep their order.
    EXPECT_EQ(cloud.users, (std::vector<User>{{"Bob", "b@x.org", 12}, {"Cy", "c@x.org", 9}, {"Dee", "d@x.org", 1}}));
    EXPECT_FALSE(cloud.Merge(local)) << "nothing left to change";
}

TEST_F(OnlineTest, TheLocalCopysAddressGivesItsPathBackForAnyFolderName) {
    Bring();
    const std::string data = fs::absolute(engine::Platform::PersistentDataPath()).lexically_normal().string();
    // The path itself begins with a slash, so the address has three in a row. A name that is
    // already a file address comes back unchanged, as the next check shows.
    EXPECT_EQ(manager->GetURIFilePath("users.txt"), "file://" + data + "/users.txt");
    EXPECT_EQ(manager->GetURIFilePath("file:///elsewhere/users.txt"), "file:///elsewhere/users.txt");
    EXPECT_EQ(manager->GetAbsoluteFilePath("file:///tmp/a%20b/users.txt"), "/tmp/a b/users.txt");
    EXPECT_EQ(manager->LocalCopyPath(), data + "/users.txt");
    // A folder whose name holds what a URI treats specially round-trips.
    for (const std::string& folder : {std::string("/tmp/100%/x"), std::string("/tmp/what?/x"), std::string("/tmp/#1 folder/x")}) {
        auto* device = Boot::Recorder();
        ASSERT_TRUE(device);
        const std::string old = device->dataPath;
        // The new folder counts without another Bring, so the manager has to look it up at each
        // call. In an address % begins an escape, ? a query and # a fragment, so each must be
        // escaped on the way out and restored on the way back.
        device->dataPath = folder;
        EXPECT_EQ(manager->GetAbsoluteFilePath(manager->GetURIFilePath("users.txt")), folder + "/users.txt");
        device->dataPath = old;
    }
    // A folder given relative to the working folder is named by its absolute path.
    auto* device = Boot::Recorder();
    const std::string old = device->dataPath;
    device->dataPath = "data";
    EXPECT_EQ(manager->GetURIFilePath("users.txt"), "file://" + (fs::current_path() / "data").string() + "/users.txt");
    EXPECT_EQ(manager->LocalCopyPath(), (fs::current_path() / "data").string() + "/users.txt");
    device->dataPath = old;
}
