/*
 * Checks local notifications from scheduling to delivery, and the note raised after sharing a
 * text. Desktop schedulers made for one folder work on the same notifications.json, so a test can
 * store through one and read through another. Delivery gets a folder, a moment and a display,
 * shows what is due and drops from the file what the display took; a fake display records or
 * refuses. Due times come from the wall clock, which is process-wide, so the fixture pins it
 * before a test and hands it back afterwards. Platform holds its scheduler and share sheet
 * globally too, and a test that swaps one puts the previous one back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Notifications.h"
#include "engine/ShareSheet.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes running side by side apart; the
        // removal below clears what an earlier run with the same id may have left.
        dir = (fs::temp_directory_path() / ("ts-notify-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        Log::SetQuiet(true);
        Log::Clear();
        WallClock::Set(start);
    }
    void TearDown() override {
        WallClock::UseSystemTime();
        fs::remove_all(dir);
    }

    std::string File() const { return dir + "/notifications.json"; }
    // With exceptions turned off, text that does not parse, or a file that is missing, comes back
    // as a discarded value. Check is_object() before indexing it.
    nlohmann::json FileJson() const {
        std::ifstream in(File());
        std::stringstream s;
        s << in.rdbuf();
        return nlohmann::json::parse(s.str(), nullptr, false);
    }
    void WriteFile(const std::string& text) const { std::ofstream(File(), std::ios::trunc) << text; }

    static LocalNotification Note(int id, std::int64_t delay, const std::string& title = "t") {
        LocalNotification n;
        n.id = id;
        n.delaySeconds = delay;
        n.title = title;
        n.message = "m" + std::to_string(id);
        return n;
    }
    static std::vector<int> Ids(const std::vector<PendingNotification>& pending) {
        std::vector<int> ids;
        for (const auto& p : pending) ids.push_back(p.notification.id);
        return ids;
    }

    std::string dir;
    const DateTime start = DateTime::FromCivil(2024, 5, 1, 12, 0, 0);
};

/// Shows what it is given, or refuses from the n-th call on.
class FakeDisplay : public NotificationDisplay {
public:
    int failFrom = -1;  ///< index of the first call that fails; -1 never
    std::vector<PendingNotification> shown;
    std::function<void(const PendingNotification&)> during;  ///< runs inside each show

    bool Show(const PendingNotification& p, std::string& error) override {
        if (during) during(p);
        // Calls are counted from 0, and only while failFrom is set, as the first test
        // short-circuits. With failFrom 1, call 0 is shown and calls 1, 2 and so on are refused; a
        // refused one is not added to `shown`.
        if (failFrom >= 0 && int(calls++) >= failFrom) {
            error = "no notification service";
            return false;
        }
        shown.push_back(p);
        return true;
    }

private:
    unsigned calls = 0;
};

}  // namespace

// --- Scheduling ---

TEST_F(NotificationsTest, DesktopAndRecordingSchedulersFollowTheSameRules) {
    // One script of calls, the pending list expected after each.
    struct Step {
        std::function<void(NotificationScheduler&)> call;
        std::vector<int> ids;
    };
    const std::vector<Step> steps = {
        {[](NotificationScheduler& s) { s.Schedule(Note(1, 172800)); }, {1}},
        {[](NotificationScheduler& s) { s.Schedule(Note(2, 432000)); }, {1, 2}},
        {[](NotificationScheduler& s) { s.Schedule(Note(3, 1296000)); }, {1, 2, 3}},
        {[](NotificationScheduler& s) { s.Schedule(Note(1, 60, "again")); }, {2, 3, 1}},  // replaced, not added
        {[](NotificationScheduler& s) { s.Cancel(2); }, {3, 1}},
        {[](NotificationScheduler& s) { s.Cancel(42); }, {3, 1}},
        {[](NotificationScheduler& s) { s.CancelAll(); }, {}},
        {[](NotificationScheduler& s) { s.Schedule(Note(8, 86400)); }, {8}},
    };
    auto desktop = MakeDesktopNotificationScheduler(dir);
    RecordingNotificationScheduler recording;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].call(*desktop);
        steps[i].call(recording);
        EXPECT_EQ(Ids(desktop->Pending()), steps[i].ids);
        // Compares whole entries, times included; the two agree on these because the clock stands
        // still at `start`.
        EXPECT_EQ(desktop->Pending(), recording.Pending());
    }
    EXPECT_EQ(recording.cancelled, (std::vector<int>{2, 42}));
    EXPECT_EQ(recording.cancelAlls, 1);
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(NotificationsTest, DueTimeFollowsTheWallClockAndEveryFieldSurvivesTheFile) {
    LocalNotification n = Note(5, 129600, "Not logged in today?");
    n.message = "You might lose your reward";
    n.ticker = "Tick";
    n.sound = false;
    n.light = false;
    n.smallIconColor = {0.1f, 0.2f, 0.3f, 0.4f};
    n.largeIcon = "other_icon";
    WallClock::Advance(3600);  // the script's clock command
    MakeDesktopNotificationScheduler(dir)->Schedule(n);

    // A scheduler of a later run reads it back from the data folder.
    auto pending = MakeDesktopNotificationScheduler(dir)->Pending();
    ASSERT_EQ(pending.size(), 1u);
    // Ticker, sound, light, colour and large icon were set away from their defaults; one lost on
    // the way would come back different.
    EXPECT_EQ(pending[0].notification, n);
    EXPECT_EQ(pending[0].scheduledAt, start.AddSeconds(3600));
    EXPECT_EQ(pending[0].due, start.AddSeconds(3600 + 129600));

    auto j = FileJson();
    ASSERT_TRUE(j.is_object());
    // The clock stood at 13:00 on 1 May when this was scheduled; 129600 s is 36 hours, hence 01:00
    // on 3 May.
    EXPECT_EQ(j["pending"][0]["due"], "2024-05-03T01:00:00");
    EXPECT_EQ(j["pending"][0]["smallIcon"], "clock");
    EXPECT_FALSE(fs::exists(File() + ".tmp"));
}

TEST_F(NotificationsTest, DefaultPresentationAndNegativeDelay) {
    LocalNotification n;
    EXPECT_EQ(n.ticker, "Ticker");
    EXPECT_TRUE(n.sound && n.vibration && n.light);
    EXPECT_EQ(n.smallIcon, NotificationIcon::Clock);
    EXPECT_EQ(n.smallIconColor, (Color{0, 0.5f, 0, 1}));
    EXPECT_EQ(n.largeIcon, "app_icon");

    RecordingNotificationScheduler s;
    s.Schedule(Note(1, -30));
    // A negative delay is raised to 0, so -30 is due at `start` and not half a minute before it.
    EXPECT_EQ(s.pending[0].notification.delaySeconds, 0);
    EXPECT_EQ(s.pending[0].due, start);
}

TEST_F(NotificationsTest, UnreadableFileIsMovedAsideAndCountsAsEmpty) {
    // One valid entry, from which two cases below are made by a single replacement. Its two times
    // differ in the last second, so the search for the later one finds `due` and leaves
    // `scheduledAt` alone.
    const std::string good =
        R"({"id":1,"title":"t","message":"m","delaySeconds":1,"scheduledAt":"2024-05-01T12:00:00",)"
        R"("due":"2024-05-01T12:00:01","ticker":"Ticker","sound":true,"vibration":true,"light":true,)"
        R"("smallIcon":"clock","smallIconColor":[0,0.5,0,1],"largeIcon":"app_icon"})";
    struct Case {
        const char* name;
        std::string text;
    };
    // One bad entry condemns the whole file: in the third case a good entry comes first, and the
    // list still reads as empty. In the fourth, 19 is the length of the timestamp replaced.
    const Case cases[] = {
        {"not JSON", "{\"pending\": ["},
        {"no list", R"({"pending": {}})"},
        {"entry without a title", R"({"pending": [)" + good + "," + R"({"id": 2}]})"},
        {"bad due time", R"({"pending": [)" + std::string(good).replace(good.find("2024-05-01T12:00:01"), 19, "tomorrow") + "]}"},
        {"unknown icon", R"({"pending": [)" + std::string(good).replace(good.find("clock"), 5, "bell") + "]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        Log::Clear();
        WriteFile(c.text);
        auto s = MakeDesktopNotificationScheduler(dir);
        EXPECT_TRUE(s->Pending().empty());
        EXPECT_TRUE(Log::Contains("pending notifications unreadable"));
        EXPECT_FALSE(fs::exists(File()));
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dir))
            aside += e.path().filename().string().rfind("notifications.json.unreadable-", 0) == 0;
        EXPECT_EQ(aside, 1);
        s->Schedule(Note(3, 10));
        EXPECT_EQ(Ids(s->Pending()), std::vector<int>{3});
    }
    // The good entry on its own reads.
    WriteFile(R"({"pending": [)" + good + "]}");
    // Without this, a reader that refused everything would pass the rounds above.
    EXPECT_EQ(Ids(MakeDesktopNotificationScheduler(dir)->Pending()), std::vector<int>{1});
}

TEST_F(NotificationsTest, TwoWritersOnOneFolderLoseNothing) {
    // The game and the notify command each read, change and rewrite the file.
    constexpr int kEach = 40;
    // Each thread has a scheduler of its own, so the two meet in the folder and not in a shared
    // object, as two processes would.
    auto writer = [&](int firstId) {
        auto s = MakeDesktopNotificationScheduler(dir);
        for (int i = 0; i < kEach; ++i) s->Schedule(Note(firstId + i, 60));
    };
    // Ids run from 0 to 39 and from 1000 to 1039. They must not overlap, since scheduling an id
    // again replaces its entry and the total of 80 would fall short for that reason.
    std::thread a(writer, 0), b(writer, 1000);
    a.join();
    b.join();
    EXPECT_EQ(MakeDesktopNotificationScheduler(dir)->Pending().size(), std::size_t(2 * kEach));
    EXPECT_FALSE(Log::Contains("cannot"));
}

// --- Delivery ---

TEST_F(NotificationsTest, DeliveryShowsTheDueOnesOldestFirstAndForgetsThem) {
    auto s = MakeDesktopNotificationScheduler(dir);
    // Queued latest first, so the order 1, 2 seen by the display has to come from the due times
    // and not from the order of the calls.
    s->Schedule(Note(3, 1296000));
    s->Schedule(Note(2, 432000));
    s->Schedule(Note(1, 172800));
    FakeDisplay display;
    // The moment is exactly when id 2 falls due (432000 s, 5 days), so an entry due right now
    // counts as due; id 1 is 3 days late and id 3 has 10 days to go.
    auto result = DeliverDueNotifications(dir, start.AddSeconds(432000), display);
    EXPECT_EQ(Ids(display.shown), (std::vector<int>{1, 2}));
    EXPECT_EQ(result.shown, 2);
    EXPECT_EQ(result.kept, 0);
    EXPECT_EQ(result.waiting, 1);
    EXPECT_EQ(Ids(s->Pending()), std::vector<int>{3});

    // Nothing is shown twice.
    FakeDisplay again;
    result = DeliverDueNotifications(dir, start.AddSeconds(432000), again);
    EXPECT_TRUE(again.shown.empty());
    EXPECT_EQ(result.shown, 0);
}

TEST_F(NotificationsTest, DeliveryKeepsWhatTheServiceDidNotTake) {
    struct Case {
        int failFrom;
        std::vector<int> shown, left;
    };
    const Case cases[] = {
        {0, {}, {1, 2, 3}},   // no service at all
        {1, {1}, {2, 3}},     // the service went away after the first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failFrom);
        auto s = MakeDesktopNotificationScheduler(dir);
        // Both rounds use one folder, so what the first left pending goes first.
        s->CancelAll();
        for (int id : {1, 2, 3}) s->Schedule(Note(id, id * 10));
        FakeDisplay display;
        display.failFrom = c.failFrom;
        auto result = DeliverDueNotifications(dir, start.AddSeconds(100), display);
        EXPECT_EQ(Ids(display.shown), c.shown);
        // What was refused counts as kept: with failFrom 1, id 1 is shown and forgotten, ids 2 and
        // 3 stay for a later delivery.
        EXPECT_EQ(result.kept, int(c.left.size()));
        EXPECT_EQ(result.error, "no notification service");
        EXPECT_EQ(Ids(s->Pending()), c.left);
    }
}

TEST_F(NotificationsTest, ANotificationRescheduledWhileShownStaysRescheduled) {
    auto s = MakeDesktopNotificationScheduler(dir);
    s->Schedule(Note(1, 10));
    FakeDisplay display;
    // The game, visiting the menu meanwhile, pushes id 1 back by two days.
    display.during = [&](const PendingNotification&) {
        WallClock::Advance(20);
        // This replaces the entry while delivery is still inside Show. When delivery then forgets
        // what it showed, going by the id alone would drop the new entry as well.
        MakeDesktopNotificationScheduler(dir)->Schedule(Note(1, 172800));
    };
    DeliverDueNotifications(dir, start.AddSeconds(20), display);
    ASSERT_EQ(display.shown.size(), 1u);
    auto pending = s->Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].due, start.AddSeconds(20 + 172800));
}

TEST_F(NotificationsTest, PlatformHoldsARecordingSchedulerUntilOneIsInstalled) {
    // A pointer cast gives null on another type instead of throwing. The check holds as long as a
    // test that installs a scheduler puts the old one back.
    ASSERT_NE(dynamic_cast<RecordingNotificationScheduler*>(&Platform::notifications()), nullptr);
    auto previous = Platform::SetNotificationScheduler(MakeDesktopNotificationScheduler(dir));
    Platform::notifications().Schedule(Note(8, 86400));
    EXPECT_TRUE(fs::exists(File()));
    // Put back before TearDown removes the folder the desktop scheduler writes to.
    Platform::SetNotificationScheduler(std::move(previous));
    EXPECT_TRUE(Platform::notifications().Pending().empty());
}

// --- Share sheet ---

TEST(ShareSheetTest, ShareTextRaisesTheNoteOnlyWhenThereIsOne) {
    struct Case {
        ShareOutcome outcome;
        std::vector<std::string> notes;
        bool recorded;
    };
    const Case cases[] = {
        {{true, kCopiedToClipboardNote}, {"Copied to the clipboard"}, true},
        {{true, ""}, {}, true},   // the device's own share screen said it
        {{false, ""}, {}, false}, // failed: logged by the sheet, nothing on screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome.note);
        auto sheet = std::make_unique<RecordingShareSheet>();
        sheet->outcome = c.outcome;
        // Stays valid through both swaps: Platform owns the sheet meanwhile and then gives it back
        // as `mine`, which has to live until `rec` has been read.
        auto* rec = sheet.get();
        auto previous = Platform::SetShareSheet(std::move(sheet));
        std::vector<std::string> notes;
        auto id = Platform::ShareNote().Add([&](const std::string& note) { notes.push_back(note); });
        const auto before = Platform::SharedTexts().size();
        auto outcome = Platform::ShareText("Play with me: https://example.com/?id=pkg");
        // The handler refers to this round's `notes`, so it must go before they do.
        Platform::ShareNote().Remove(id);
        auto mine = Platform::SetShareSheet(std::move(previous));
        EXPECT_EQ(outcome.delivered, c.outcome.delivered);
        EXPECT_EQ(rec->shared, std::vector<std::string>{"Play with me: https://example.com/?id=pkg"});
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(Platform::SharedTexts().size(), before + (c.recorded ? 1 : 0));
    }
}
