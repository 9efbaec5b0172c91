/*
 * Checks how deployment settings turn on the networked mode. Each JSON text is loaded into the
 * process-wide DeploymentSettings, from which NetSettingsFromDeployment fills a NetSettings, an
 * error text and a yes or no.
 */
#include <gtest/gtest.h>

#include "services/DeploymentSettings.h"
#include "services/net/NetServices.h"

namespace {

TEST(NetSettings, TheNetworkedModeNeedsAnHttpsProviderAClientAndAnHttpsBucket) {
    struct Case {
        const char* json;
        bool networked;
        // A fragment of the expected message, naming the setting at fault.
        const char* error;  ///< empty: none
    };
    const Case cases[] = {
        {R"({})", false, ""},
        {R"({"webClientId": "c", "myStorageBucket": "https://s/users"})", false, ""},
        {R"({"oidcIssuer": "https://id", "webClientId": "c", "myStorageBucket": "https://s/users"})", true, ""},
        {R"({"oidcIssuer": "http://id", "webClientId": "c", "myStorageBucket": "https://s/users"})", true,
         "'oidcIssuer' must be an https address"},
        {R"({"oidcIssuer": "https://id", "myStorageBucket": "https://s/users"})", true, "'webClientId'"},
        {R"({"oidcIssuer": "https://id", "webClientId": "c"})", true, "'myStorageBucket' must be an https address"},
        {R"({"oidcIssuer": "https://id", "webClientId": "c", "myStorageBucket": "gs://bucket/users"})", true,
         "'myStorageBucket' must be an https address"},
    };
    for (const Case& c : cases) {
        // Each load replaces the one before it: the row without webClientId is reported as lacking
        // it, although the row above had set one.
        ASSERT_EQ(DeploymentSettings::LoadText(c.json, "test"), "") << c.json;
        net::NetSettings settings;
        std::string error;
        // True means that the networked mode is asked for, not that its settings are good. An
        // oidcIssuer turns it on, and a bad or absent companion then shows in error, so callers
        // must look at both.
        EXPECT_EQ(net::NetSettingsFromDeployment(settings, error), c.networked) << c.json;
        if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << c.json << ": " << error;
        else EXPECT_EQ(error, "") << c.json;
    }
    ASSERT_EQ(DeploymentSettings::LoadText(R"({"oidcIssuer": "https://id", "webClientId": "c",
        "myStorageBucket": "https://s/users", "tlsCaFile": "/etc/ca.pem"})", "test"), "");
    net::NetSettings settings;
    std::string error;
    ASSERT_TRUE(net::NetSettingsFromDeployment(settings, error));
    EXPECT_EQ(settings.issuer, "https://id");
    EXPECT_EQ(settings.clientId, "c");
    EXPECT_EQ(settings.bucket, "https://s/users");
    EXPECT_EQ(settings.caFile, "/etc/ca.pem");
    // The settings are static and would otherwise carry over into later tests in the same process.
    DeploymentSettings::Clear();
}

}  // namespace
