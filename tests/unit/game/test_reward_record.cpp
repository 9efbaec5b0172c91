/*
 * Checks the daily reward record in two ways: as JSON text, and as a streak carried through
 * several days. The streak tests share a fixture that points the platform at a scratch folder and
 * moves the wall clock by hand. A day is played by loading the record, letting it advance or pay
 * out, and saving it, so what one step leaves for the next goes through the saved record and not
 * through an object in memory. The clock has to be moved before the visit it is meant for.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "game/FileManager.h"
#include "game/RewardDataContainer.h"

namespace fs = std::filesystem;
using engine::DateTime;

namespace {

/// Runs a test in a chosen time zone and puts the old one back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        // The text is copied before setenv, which may invalidate the pointer getenv returned. The
        // comma keeps both assignments under the if.
        if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        // An unset TZ and an empty one can mean different zones, and saved_ alone could not tell
        // them apart.
        if (had_)
            ::setenv("TZ", saved_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST(RewardRecord, JsonInTheRoundTripFormWithTheLocalOffset) {
    // POSIX zone strings count westward, so the minus sign gives a zone east of Greenwich and the
    // offset +05:30 in the JSON.
    ZoneScope zone("IST-5:30");
    RewardDataContainer r;
    // An untouched record stands on day 1, and its minimum time is written without an offset.
    EXPECT_EQ(r.ToJson().dump(), R"({"RewardCounter":1,"Claim2xReward":false,"NextRewardTime":"0001-01-01T00:00:00"})");
    r.RewardCounter = 3;
    r.Claim2xReward = true;
    r.NextRewardTime = DateTime::FromCivil(2019, 5, 2, 9, 41, 7);
    EXPECT_EQ(r.ToJson().dump(),
              R"({"RewardCounter":3,"Claim2xReward":true,"NextRewardTime":"2019-05-02T09:41:07+05:30"})");
    EXPECT_EQ(RewardDataContainer::FromJson(nlohmann::json::parse(r.ToJson().dump())), r);
}

TEST(RewardRecord, TimesAreReadBackIntoLocalTime) {
    ZoneScope zone("UTC0");
    // Local time is UTC here, so the offset is simply taken off: 09:41:07 at +05:30 becomes
    // 04:11:07, and at -02:00 it becomes 11:41:07. Fractions of one and of seven digits are
    // accepted and leave the second as it is.
    struct Case {
        const char* text;
        DateTime local;
    } cases[] = {
        {"2019-05-02T09:41:07.5+05:30", DateTime::FromCivil(2019, 5, 2, 4, 11, 7)},
        {"2019-05-02T09:41:07.1234567-02:00", DateTime::FromCivil(2019, 5, 2, 11, 41, 7)},
        {"2019-05-02T23:30:00Z", DateTime::FromCivil(2019, 5, 2, 23, 30, 0)},
        {"2019-05-02T23:30:00", DateTime::FromCivil(2019, 5, 2, 23, 30, 0)},
        {"0001-01-01T00:00:00", DateTime::MinValue()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = RewardDataContainer::FromJson({{"NextRewardTime", c.text}});
        EXPECT_EQ(r.NextRewardTime, c.local);
    }
    // In turn: a point with no digits, an eighth digit, an offset without its colon, a space in
    // place of the T, and no date at all.
    for (const char* bad : {"2019-05-02T09:41:07.", "2019-05-02T09:41:07.12345678", "2019-05-02T09:41:07+0530",
                            "2019-05-02 09:41:07", "yesterday"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(RewardDataContainer::FromJson({{"NextRewardTime", bad}}), std::runtime_error);
    }
    // Members it does not have are ignored; missing ones keep the defaults.
    auto r = RewardDataContainer::FromJson(nlohmann::json::parse(R"({"RewardCounter":4,"x":1})"));
    EXPECT_EQ(r.RewardCounter, 4);
    EXPECT_FALSE(r.Claim2xReward);
    EXPECT_EQ(r.NextRewardTime, DateTime::MinValue());
    // 4294967296 is 2 to the power 32. Cut to 32 bits it would turn into 0 and pass for a counter,
    // so it must be refused by range.
    EXPECT_THROW(RewardDataContainer::FromJson({{"RewardCounter", 4294967296LL}}), std::runtime_error);
    EXPECT_THROW(RewardDataContainer::FromJson({{"Claim2xReward", 1}}), std::runtime_error);
}

/// A data folder on a recording device and a movable wall clock; each
/// Visit() is one creation of the start menu: load, advance, save.
class StreakTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        dir = (fs::temp_directory_path() / ("ts-streak-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        // Process ids are reused, so a folder of this name may be left from an earlier run.
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto d = std::make_unique<engine::RecordingDevice>();
        d->dataPath = dir;
        d->deviceId = "0123-4567-89ab-cdef-ffff";
        previous = engine::Platform::SetDevice(std::move(d));
        // Follows the change of device, here and in TearDown, so that a key used with one device
        // is not carried over to the other.
        FileManager::ResetPrivateKey();
        engine::WallClock::Set(DateTime::FromCivil(2026, 3, 2, 10, 0, 0));
    }
    void TearDown() override {
        engine::WallClock::UseSystemTime();
        engine::Platform::SetDevice(std::move(previous));
        FileManager::ResetPrivateKey();
        // Has to come before the folder is removed, or a queued write could still be at work in
        // it.
        engine::Platform::WaitForPendingWrites();  // saves are written on the writer thread
        fs::remove_all(dir);
    }

    std::string Path() const { return FileManager::RecordPath("Reward"); }
    RewardDataContainer Load() const {
        return FileManager::Load<RewardDataContainer>(Path()).value_or(RewardDataContainer{});
    }
    /// The start menu's creation; true when the reminder was scheduled again.
    bool Visit() {
        RewardDataContainer r = Load();
        const bool changed = r.AdvanceDay(engine::WallClock::Now());
        FileManager::Save(r, Path());
        return changed;
    }
    /// The clock at a time of the day `days` after the current one.
    void GoTo(int days, int hour, int minute = 0) {
        // Counts from midnight of the current date, whatever the hour: at 23:59, GoTo(1, 0, 1)
        // moves the clock on by two minutes.
        const DateTime day = engine::WallClock::Now().Date().AddDays(days);
        engine::WallClock::Set(day.AddSeconds(hour * 3600 + minute * 60));
    }
    /// Collects with the panel's copy and saves it, as the panel does.
    int Collect() {
        RewardDataContainer r = Load();
        const int amount = r.Collect(engine::WallClock::Now());
        FileManager::Save(r, Path());
        return amount;
    }

    std::string dir;
    std::unique_ptr<engine::Device> previous;
};

TEST_F(StreakTest, FirstVisitEverIsDayOneAndWritesTheRecord) {
    ASSERT_FALSE(fs::exists(Path()));
    EXPECT_TRUE(Visit());
    // The next check looks at the disk itself, so the queued save must have landed.
    engine::Platform::WaitForPendingWrites();
    ASSERT_TRUE(fs::exists(Path()));
    const RewardDataContainer r = Load();
    EXPECT_EQ(r.RewardCounter, 1);
    EXPECT_FALSE(r.Claim2xReward);
    EXPECT_EQ(r.NextRewardTime, DateTime::FromCivil(2026, 3, 3, 10, 0, 0));
}

TEST_F(StreakTest, CountsCalendarDatesOfTheLocalClock) {
    Visit();
    GoTo(0, 23, 59);  // later the same day
    EXPECT_FALSE(Visit());
    EXPECT_EQ(Load().RewardCounter, 1);
    GoTo(1, 0, 1);  // two minutes later, past midnight
    EXPECT_TRUE(Visit());
    EXPECT_EQ(Load().RewardCounter, 2);
    // Nearly 23 hours after the last visit but on the same date, so the counter stays.
    GoTo(0, 23, 0);
    EXPECT_FALSE(Visit());
    EXPECT_EQ(Load().RewardCounter, 2);
    GoTo(1, 12);
    Visit();
    EXPECT_EQ(Load().RewardCounter, 3);
}

TEST_F(StreakTest, ASkippedDayRestartsAtOneAndDropsTheDoubleChoice) {
    Visit();
    for (int d = 2; d <= 5; ++d) GoTo(1, 9), Visit();
    RewardDataContainer r = Load();
    ASSERT_EQ(r.RewardCounter, 5);
    // The choice changes this copy alone; without the save, the next Visit() would load a record
    // that lacks it.
    ASSERT_TRUE(r.ChooseDouble(engine::WallClock::Now()));
    FileManager::Save(r, Path());
    // Day 5 was 6 March and the clock now goes to 8 March, so the 7th has no visit.
    GoTo(2, 9);  // day 6 missed
    EXPECT_TRUE(Visit());
    r = Load();
    EXPECT_EQ(r.RewardCounter, 1);
    EXPECT_FALSE(r.Claim2xReward);
    EXPECT_EQ(r.Collect(engine::WallClock::Now()), 0);
}

TEST_F(StreakTest, DayFiveCollectPaysTwentyFiveAndTheNextDayIsDayOne) {
    Visit();
    for (int d = 2; d <= 4; ++d) {
        GoTo(1, 9), Visit();
        // Collecting too early pays 0 and does no harm to the streak, which still reaches day 5.
        EXPECT_EQ(Collect(), 0) << "day " << d;
        EXPECT_FALSE(Load().CanCollect());
    }
    GoTo(1, 9), Visit();
    EXPECT_TRUE(Load().CanCollect());
    EXPECT_EQ(Collect(), 25);
    // A payout leaves the counter at 0. That blocks a second payout, outlasts further visits on
    // the same date, and makes the next date day 1.
    EXPECT_EQ(Load().RewardCounter, 0);
    EXPECT_FALSE(Load().CanCollect());
    EXPECT_EQ(Collect(), 0) << "a second collect the same day";
    GoTo(0, 22), Visit();
    EXPECT_EQ(Load().RewardCounter, 0);
    GoTo(1, 8), Visit();
    EXPECT_EQ(Load().RewardCounter, 1);
}

TEST_F(StreakTest, DoubleChosenOnDayFivePaysFiftyOnDaySeven) {
    Visit();
    for (int d = 2; d <= 5; ++d) GoTo(1, 9), Visit();
    ASSERT_TRUE(Load().CanCollect());
    RewardDataContainer r = Load();
    ASSERT_TRUE(r.ChooseDouble(engine::WallClock::Now()));
    FileManager::Save(r, Path());
    EXPECT_FALSE(Load().CanCollect());
    EXPECT_EQ(Collect(), 0) << "no plain reward once the double is chosen";
    GoTo(1, 9), Visit();
    EXPECT_EQ(Load().RewardCounter, 6);
    EXPECT_TRUE(Load().Claim2xReward);
    EXPECT_FALSE(Load().CanCollect());
    EXPECT_EQ(Collect(), 0);
    GoTo(1, 9), Visit();
    EXPECT_TRUE(Load().CanCollect());
    EXPECT_EQ(Collect(), 50);
    r = Load();
    EXPECT_EQ(r.RewardCounter, 0);
    EXPECT_FALSE(r.Claim2xReward);
    GoTo(1, 9), Visit();
    EXPECT_EQ(Load().RewardCounter, 1);
}

TEST_F(StreakTest, NoDoubleChoiceOffOfDayFive) {
    Visit();
    for (int day = 1; day <= 7; ++day) {
        RewardDataContainer r = Load();
        // The choice that succeeds on day 5 is made on a copy that is not saved, so the later days
        // are tried on a record without it.
        EXPECT_EQ(r.ChooseDouble(engine::WallClock::Now()), day == 5) << "day " << day;
        GoTo(1, 9), Visit();
    }
}

}  // namespace
