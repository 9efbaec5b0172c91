// The sign-in through a real browser: Debian's Chromium, headless, through
// the provider's login page, with every request off 127.0.0.1 blocked.
// Skipped when Chromium is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

#include <nlohmann/json.hpp>

#include "services/net/OpenIdClient.h"
#include "tests/net/NetServers.h"

namespace {

namespace fs = std::filesystem;

// Runs the browser script on `url`; returns what it printed.
std::string RunChromium(const std::string& url) {
    // The process id in the name keeps two test runs on one machine from sharing the file.
    const fs::path file = fs::temp_directory_path() / ("tunnel-browser-" + std::to_string(getpid()) + ".url");
    // The temporary stream is closed at the end of this statement, so the address is on disk
    // before the script starts. The shell sees the file's path and not the address, whose `&`
    // would split the command.
    std::ofstream(file) << url;
    const auto& s = nettest::Get();
    const std::string command = "NET_TEST_LOGIN='" + s.login + "' NET_TEST_PASSWORD='" + s.password +
                                "' NET_TEST_SPKI='" + s.spki + "' node '" TUNNEL_SOURCE_DIR
                                "/tests/net/provider/browser.mjs' '" + file.string() + "' 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        // Waits for the script to exit, so the file is removed when nothing reads it any more.
        pclose(p);
    }
    fs::remove(file);
    return out;
}

TEST(NetBrowser, SignsInThroughChromiumWithNothingLeavingTheMachine) {
    if (!fs::exists("/usr/bin/chromium"))
        GTEST_SKIP() << "Chromium is not installed (apt-get install chromium): the browser test is skipped";
    net::OpenIdClient client(nettest::Def(), nettest::Http());
    std::future<std::string> browser;
    // The browser has to run beside this call, which returns when the sign-in has its outcome. The
    // callback therefore starts a thread and returns at once, and the thread holds its own copy of
    // the address.
    auto outcome = client.SignInInteractive([&](const std::string& url) {
        browser = std::async(std::launch::async, [url] { return RunChromium(url); });
    });
    // An invalid future means the callback never ran, and get() on it would be undefined.
    ASSERT_TRUE(browser.valid());
    const std::string printed = browser.get();
    ASSERT_EQ(outcome.status, net::OpenIdOutcome::Status::Ok) << outcome.error << "\n" << printed;
    EXPECT_EQ(outcome.tokens.claims.email, "player@example.org");
    // The report is the last line that starts with `{"final"`. Anything Chromium or node printed
    // before it is skipped, and the cut at the newline drops what follows.
    const auto line = printed.substr(printed.rfind("{\"final\""));
    const auto report = nlohmann::json::parse(line.substr(0, line.find('\n')));
    EXPECT_EQ(report["final"].get<std::string>().rfind("http://127.0.0.1:", 0), 0u) << printed;
    EXPECT_NE(report["text"].get<std::string>().find("go back to Tunnel Street"), std::string::npos) << printed;
    EXPECT_TRUE(report["blocked"].empty()) << "requests off the machine: " << report["blocked"].dump();
}

}  // namespace
