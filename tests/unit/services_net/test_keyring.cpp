/*
 * Saves, replaces, reads and erases a refresh token in the real desktop keyring. The store under
 * test is made with the keyring allowed, and separate keyring stores then read the entry back, so
 * the values come from the keyring and not from an object's memory. Without a session bus the test
 * is skipped.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "services/net/RefreshTokenStore.h"

namespace {

namespace fs = std::filesystem;

// Runs for real under tests/net/with-keyring (ctest's NetKeyring.*), which
// gives it a session bus and a keyring of its own.
TEST(Keyring, KeepsTheTokenInTheDesktopKeyringAndNothingInTheDataFolder) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) GTEST_SKIP() << "needs a session bus with a keyring: ctest runs it as NetKeyring.* through "
                                       "tests/net/with-keyring";
    const fs::path folder = fs::temp_directory_path() / ("tunnel-keyring-" + std::to_string(getpid()));
    fs::create_directories(folder);
    net::RefreshTokenStoreDef def{.issuer = "https://id.example.org", .clientId = "tunnel", .dataFolder = folder.string(),
                                  .deviceId = "machine-a", .tryKeyring = true};
    auto store = net::MakeRefreshTokenStore(def);
    ASSERT_EQ(store->Kind(), "keyring");
    EXPECT_FALSE(store->Load());
    std::string error;
    ASSERT_TRUE(store->Save("rt-in-the-keyring-1", error)) << error;
    // A second save under the same issuer and client replaces the first, so a later load finds one
    // current token.
    ASSERT_TRUE(store->Save("rt-in-the-keyring-2", error)) << error;
    EXPECT_EQ(net::MakeKeyringTokenStore(def)->Load(), "rt-in-the-keyring-2");
    auto other = def;
    other.clientId = "another-app";
    // The client id is part of what identifies an entry: another application of the same issuer
    // finds nothing.
    EXPECT_FALSE(net::MakeKeyringTokenStore(other)->Load());
    EXPECT_TRUE(fs::is_empty(folder)) << "the token went to the data folder as well";
    store->Erase();
    EXPECT_FALSE(net::MakeKeyringTokenStore(def)->Load());
    fs::remove_all(folder);
}

}  // namespace
