// The streak and the daily gift across days in the real binary: separate
// launches on one data folder, each with its own --now, then the "Reward"
// file read back with `record decode`; and the milestone panel for three
// totals. Each panel and state is photographed; with TUNNEL_SCREENSHOT_DIR
// set the pictures are kept in its retention/ folder.
#include <fstream>
#include <string>
#include <vector>

#include "BinaryHarness.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadJson;

const char* kDevice = "retention-e2e-device-0001";

class RetentionRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = e2e::MakeTempDir("ts-retention");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    /// One launch of the menu at `now` playing `script` (the menu's first
    /// frames come first); returns the state it dumped last as `name`.json.
    nlohmann::json Visit(const std::string& name, const std::string& now, const std::string& script,
                         const std::string& data = "data") {
        std::ofstream(dir / (name + ".txt")) << "expect-scene Start\nframes 4\n" << script << "dump-state " << name
                                             << ".json\n";
        const auto run = e2e::Run(dir, {"--headless", "--data-dir", data, "--device-id", kDevice, "--seed", "5",
                                        "--scene", "Start", "--ads", "none", "--now", now, "--script", name + ".txt"});
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        return ReadJson(dir / (name + ".json"));
    }
    static const nlohmann::json& Values(const nlohmann::json& state) { return state["values"]; }
    static int Counter(const nlohmann::json& state) { return state["values"]["streak"]["record"]["RewardCounter"]; }

    void Keep(const std::vector<std::string>& shots) {
        for (const auto& shot : shots) EXPECT_GT(fs::file_size(dir / shot), 1000u) << shot;
        if (const char* out = std::getenv("TUNNEL_SCREENSHOT_DIR")) {
            fs::create_directories(fs::path(out) / "retention");
            for (const auto& shot : shots)
                fs::copy_file(dir / shot, fs::path(out) / "retention" / shot, fs::copy_options::overwrite_existing);
        }
    }

    fs::path dir;
};

TEST_F(RetentionRun, StreakAndGiftAcrossDaysThenTheRecordDecodes) {
    // Day 1, a minute before midnight: the first visit ever, and the gift.
    auto s = Visit("day1", "2024-05-01T23:59:00",
                   "screenshot menu-day1.png\n"
                   "click dailyGiftPanelButton\nframes 2\nscreenshot gift-choose.png\n"
                   "click bag2\nwait 0.6\nscreenshot gift-offer.png\n"
                   "click noButton\nwait 3.5\nscreenshot gift-granted.png\n"
                   "click closeButton\nframes 2\nscreenshot gift-countdown.png\n");
    EXPECT_EQ(Counter(s), 1);
    const auto& gift = Values(s)["dailyGift"];
    EXPECT_FALSE(gift["due"].get<bool>());
    EXPECT_EQ(gift["panel"]["infoText"].get<std::string>().substr(0, 14), "Next Gift: 23:");
    const int amount = std::stoi(gift["panel"]["bagTexts"][1].get<std::string>());
    EXPECT_EQ(gift["panel"]["scoreText"], "Score: " + std::to_string(amount));
    EXPECT_TRUE(amount == 2 || amount == 4 || amount == 10) << amount;

    // Two minutes later, past midnight: day 2; the gift is locked for a day.
    s = Visit("day2", "2024-05-02T00:01:00",
              "click dailyGiftPanelButton\nframes 2\nclick bag1\nframes 2\nscreenshot gift-locked.png\n"
              "click cross\nclick rewardPanelButton\nframes 5\nscreenshot streak-day2.png\n");
    EXPECT_EQ(Counter(s), 2);
    EXPECT_FALSE(Values(s)["dailyGift"]["due"].get<bool>());
    EXPECT_EQ(Values(s)["dailyGift"]["panel"]["bagTexts"][0], "") << "a click during the countdown does nothing";
    EXPECT_EQ(Values(s)["streak"]["panel"]["marks"], 2);

    // Again on day 2: counted once.
    EXPECT_EQ(Counter(Visit("day2-again", "2024-05-02T18:00:00", "")), 2);

    // Day 3: the gift is due again (24 hours after the grant).
    s = Visit("day3", "2024-05-03T09:00:00", "");
    EXPECT_EQ(Counter(s), 3);
    EXPECT_TRUE(Values(s)["dailyGift"]["due"].get<bool>());
    EXPECT_EQ(Counter(Visit("day4", "2024-05-04T09:00:00", "")), 4);

    // Day 5: the reward; choose the double instead.
    s = Visit("day5", "2024-05-05T09:00:00",
              "screenshot menu-day5.png\nclick rewardPanelButton\nframes 5\nscreenshot streak-day5.png\n"
              "click claim2xButton\nframes 1\nscreenshot streak-double-question.png\n"
              "click yesClaimButton\nframes 5\nscreenshot streak-double-chosen.png\n");
    EXPECT_EQ(Counter(s), 5);
    EXPECT_TRUE(Values(s)["streak"]["record"]["Claim2xReward"].get<bool>()) << "saved at the choice";
    EXPECT_TRUE(Values(s)["streak"]["panel"]["day7"].get<bool>());
    EXPECT_FALSE(Values(s)["streak"]["panel"]["collectInteractable"].get<bool>());

    EXPECT_EQ(Counter(Visit("day6", "2024-05-06T09:00:00", "")), 6);

    // Day 7: collect 50.
    s = Visit("day7", "2024-05-07T09:00:00",
              "click rewardPanelButton\nframes 5\nscreenshot streak-day7.png\n"
              "click collectButton\nframes 5\nscreenshot streak-collected.png\n");
    EXPECT_EQ(Counter(s), 0);
    EXPECT_FALSE(Values(s)["streak"]["record"]["Claim2xReward"].get<bool>());
    const auto bag = e2e::Run(dir, {"record", "decode", kDevice, "data/GameData"});
    ASSERT_EQ(bag.status, 0) << bag.err;
    EXPECT_EQ(nlohmann::json::parse(bag.out)["TotalBallInStock"], amount + 50);

    // Day 9, a day missed: day 1 again.
    EXPECT_EQ(Counter(Visit("day9", "2024-05-09T09:00:00", "")), 1);

    const auto decoded = e2e::Run(dir, {"record", "decode", kDevice, "data/Reward"});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    // The members in their order; the time a day after the visit, with the machine's offset.
    EXPECT_EQ(decoded.out.substr(0, 77),
              R"({"RewardCounter":1,"Claim2xReward":false,"NextRewardTime":"2024-05-10T09:00:0)")
        << decoded.out;

    Keep({"menu-day1.png", "gift-choose.png", "gift-offer.png", "gift-granted.png", "gift-countdown.png",
          "gift-locked.png", "streak-day2.png", "menu-day5.png", "streak-day5.png", "streak-double-question.png",
          "streak-double-chosen.png", "streak-day7.png", "streak-collected.png"});
}

TEST_F(RetentionRun, MilestonesForThreeTotalsAndAClaim) {
    const struct {
        const char* name;
        int total;
        const char* script;
    } visits[] = {
        {"milestone-15000", 15000, "click helpButton\nframes 2\nscreenshot milestone-help.png\nkey back 0.1\n"},
        {"milestone-60000", 60000, "screenshot milestone-60000.png\nclick claimButton\nframes 2\n"
                                   "screenshot milestone-claimed.png\n"},
        {"milestone-100001", 100001, ""},
    };
    for (const auto& v : visits) {
        const std::string data = std::string("data-") + v.name;
        fs::create_directories(dir / data);
        std::ofstream(dir / data / "prefs.json") << R"({"ints":{"highscore":)" << v.total << "}}";
        const auto s = Visit(v.name, "2024-05-01T12:00:00",
                             std::string("screenshot menu-") + v.name + ".png\nclick mileStonePanelButton\nframes 3\n" +
                                 "screenshot " + v.name + ".png\n" + v.script,
                             data);
        const auto& m = Values(s)["milestones"];
        EXPECT_EQ(m["highScoreText"], "TotalScore: " + std::to_string(v.total));
        if (v.total == 15000) {
            EXPECT_EQ(m["percentageText"], "40% left to achieve your next milestone");
            EXPECT_FALSE(m["claimInteractable"].get<bool>());
        } else if (v.total == 60000) {
            EXPECT_EQ(m["percentageText"], "40% left to achieve your next milestone");
            EXPECT_TRUE(m["claimed"].get<bool>());
            EXPECT_EQ(s["prefs"]["ints"]["high25000"], 1);
            EXPECT_EQ(s["prefs"]["ints"]["high50000"], 1);
            EXPECT_FALSE(s["prefs"]["ints"].contains("high75000"));
        } else {
            EXPECT_EQ(m["percentageText"], "Milestone Completed!");
            EXPECT_TRUE(m["claimed"].get<bool>());
        }
    }
    Keep({"milestone-15000.png", "milestone-help.png", "menu-milestone-60000.png", "milestone-60000.png",
          "milestone-claimed.png", "milestone-100001.png"});
}

}  // namespace
