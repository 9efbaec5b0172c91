// The start menu in the real binary: a first visit (reminders, share), every
// switch of the settings panel toggled off and the reminders on again, the
// merchandise panel, the back key, and play into the lesson and on to the
// game. Each screen is dumped and photographed; with TUNNEL_SCREENSHOT_DIR set
// the pictures are kept in its frontend/ folder.
#include <set>

#include "BinaryHarness.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadJson;

const char* kScript = R"(expect-scene Start
frames 3
dump-state menu.json
screenshot menu.png
click shareButton
frames 2
dump-state shared.json
screenshot share.png
click settingsPanelButton
frames 2
dump-ui settings-open.json
screenshot settings.png
click soundButton
click musicButton
click notificationButton
click vibrationButton
dump-ui settings-off-ui.json
dump-state settings-off.json
screenshot settings-off.png
click notificationButton
dump-state reminders-on.json
key back 0.1
click merchPanelButton
frames 2
screenshot merch.png
key back 0.1
dump-ui menu-again.json
click playbutton
wait 1
expect-scene Tutorial
dump-state tutorial.json
screenshot tutorial.png
key back 0.1
click leaveButton
wait 2
expect-scene Start
)";

/// The text of the element with this name in a dump-ui list.
std::string TextIn(const nlohmann::json& ui, const std::string& name) {
    for (const auto& e : ui)
        if (e["name"] == name) return e.value("text", "<no text>");
    return "<no " + name + ">";
}

bool VisibleIn(const nlohmann::json& ui, const std::string& name) {
    for (const auto& e : ui)
        if (e["name"] == name) return e["visible"].get<bool>();
    return false;
}

std::set<int> PendingIds(const nlohmann::json& state) {
    std::set<int> ids;
    for (const auto& n : state["values"]["platform"]["notifications"]) ids.insert(n["id"].get<int>());
    return ids;
}

class MenuRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = e2e::MakeTempDir("ts-menu");
        ASSERT_FALSE(dir.empty());
        std::ofstream(dir / "menu.txt") << kScript;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(MenuRun, FirstVisitSettingsShopAndPlayIntoTheLesson) {
    const auto run = e2e::Run(dir, {"--headless", "--data-dir", "data", "--seed", "3", "--scene", "Start", "--now",
                                    "2024-05-01T12:00:00", "--script", "menu.txt"});
    ASSERT_EQ(run.status, 0) << run.err;

    // The visit scheduled the three come-back reminders and, as the first visit counts day 1 of the streak,
    // the streak reminder 36 hours on, all from the clock's time.
    const auto menu = ReadJson(dir / "menu.json");
    EXPECT_EQ(PendingIds(menu), (std::set<int>{1, 2, 3, 5}));
    for (const auto& n : menu["values"]["platform"]["notifications"]) {
        EXPECT_EQ(n["scheduledAt"], "2024-05-01T12:00:00") << n["id"];
        if (n["id"] == 1) {
            EXPECT_EQ(n["due"], "2024-05-03T12:00:00");
        }
        if (n["id"] == 5) {
            EXPECT_EQ(n["due"], "2024-05-03T00:00:00");
        }
    }

    const auto shared = ReadJson(dir / "shared.json")["values"]["platform"]["shared"];
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0], "Can you nutmeg the whole street? Play Tunnel Street with me: "
                         "https://example.org/tunnel-street/store?id=org.example.tunnelstreet");

    // The switches show the real state on opening, then each press.
    const auto open = ReadJson(dir / "settings-open.json"), off = ReadJson(dir / "settings-off-ui.json");
    for (const char* text : {"soundText", "musicText", "notificationText", "vibrationText"}) {
        EXPECT_EQ(TextIn(open, text), "on") << text;
        EXPECT_EQ(TextIn(off, text), "off") << text;
    }
    const auto offState = ReadJson(dir / "settings-off.json");
    EXPECT_TRUE(PendingIds(offState).empty()) << "switching reminders off cancels them all";
    for (const char* key : {"sound", "music", "notification", "vibration"})
        EXPECT_EQ(offState["prefs"]["ints"][key], 0) << key;
    EXPECT_EQ(PendingIds(ReadJson(dir / "reminders-on.json")), (std::set<int>{1, 2, 3, 5, 8}));

    // The back key closed both panels.
    const auto again = ReadJson(dir / "menu-again.json");
    EXPECT_FALSE(VisibleIn(again, "settingsPanel"));
    EXPECT_FALSE(VisibleIn(again, "merchPanel"));
    EXPECT_TRUE(VisibleIn(again, "playbutton"));

    EXPECT_EQ(ReadJson(dir / "tutorial.json")["prefs"]["ints"]["tutorial"], 1);

    const char* shots[] = {"menu.png", "share.png", "settings.png", "settings-off.png", "merch.png", "tutorial.png"};
    for (const char* shot : shots) EXPECT_GT(fs::file_size(dir / shot), 1000u) << shot;
    if (const char* out = std::getenv("TUNNEL_SCREENSHOT_DIR")) {
        fs::create_directories(fs::path(out) / "frontend");
        for (const char* shot : shots)
            fs::copy_file(dir / shot, fs::path(out) / "frontend" / shot, fs::copy_options::overwrite_existing);
    }
}

}  // namespace
