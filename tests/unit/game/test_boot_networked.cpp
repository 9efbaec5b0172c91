// The boot picks the networked online services when the settings name a
// provider, and stops with a message naming the setting when one is bad.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Boot.h"
#include "engine/Log.h"
#include "services/CloudService.h"
#include "services/PictureRequest.h"
#include "services/SignInService.h"

namespace {

namespace fs = std::filesystem;

// Runs Boot::Start once per case on freshly written settings. A good file must bring up the three
// services checked below; a bad one must make the start fail with an error that contains the name
// of the setting.
TEST(BootNetworked, TheSettingsChooseTheNetworkedServicesAndABadOneStopsTheStart) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("ts-boot-net-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* settings;
        const char* error;  ///< empty: the start succeeds with the networked services
    };
    // The first case is complete; each later one spoils or drops a single setting, so the expected
    // message points at that setting alone.
    const Case cases[] = {
        {R"({"oidcIssuer": "https://id.example.org", "webClientId": "tunnel", "myStorageBucket": "https://store.example.org/users"})",
         ""},
        {R"({"oidcIssuer": "http://id.example.org", "webClientId": "tunnel", "myStorageBucket": "https://store.example.org/users"})",
         "'oidcIssuer' must be an https address"},
        {R"({"oidcIssuer": "https://id.example.org", "myStorageBucket": "https://store.example.org/users"})",
         "'webClientId'"},
        {R"({"oidcIssuer": "https://id.example.org", "webClientId": "tunnel"})", "'myStorageBucket'"},
    };
    for (const Case& c : cases) {
        // The unnamed stream closes at the end of this statement, so the file is complete on disk
        // before Boot::Start reads it.
        std::ofstream(dir / "settings.json") << c.settings;
        BootDef def;
        def.temporaryName = "ts-boot-net";
        def.scenes = false;
        def.loadSettings = true;
        def.settingsFile = (dir / "settings.json").string();
        // Emptied for each case, so the provider line looked for below can't be left over from an
        // earlier start.
        engine::Log::Clear();
        std::string error;
        const bool started = Boot::Start(def, &error);
        if (*c.error) {
            EXPECT_FALSE(started) << c.settings;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.settings << ": " << error;
        } else {
            ASSERT_TRUE(started) << error;
            EXPECT_TRUE(engine::Log::Contains("online: networked services, provider https://id.example.org"));
            EXPECT_TRUE(SignInService::Current());
            EXPECT_TRUE(CloudService::Current());
            EXPECT_TRUE(PictureRequest::Current());
        }
        // Called after a failed start as well, so the next case begins with no services.
        Boot::Stop();
        EXPECT_FALSE(SignInService::Current()) << "the run's services outlive it";
    }
    fs::remove_all(dir);
}

}  // namespace
