/*
 * Converts between a count of seconds and calendar fields, reads and writes the text forms, and
 * keeps a movable wall clock. Conversions split the count into whole days and a remainder within
 * the day, and a pair of inverse helpers turns days into dates and back. The parsers move one
 * position through the text and check the field ranges before calling FromCivil, which checks
 * nothing itself. The clock functions share one state behind one mutex that is not recursive, so
 * they must not call each other while holding it.
 */
#include "engine/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Rounds down where plain division rounds toward zero: -1 / 86400 gives -1 here, so a second
// before the epoch belongs to the previous day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 0001-01-01 in the proleptic Gregorian calendar, counting eras of
// 400 years so that any year works without tables.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last,
    // where it cannot shift the other months.
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    // Months run from March = 0, and (153 * month + 2) / 5 gives the days before each: 31 for
    // April (155 / 5), 61 for May (308 / 5).
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 shifts to 1970-01-01, 719162 more to 0001-01-01.
    return era * 146097 + doe - 719468 + 719162;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    // The difference, 306, is the number of days from March 1 of year 0, where the first era
    // begins, to 0001-01-01.
    z += 719468 - 719162;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days so that dividing by 365 gives the year. Day 1460 becomes 1459 / 365
    // = 3, still the fourth year, and the steps below turn it into February 29.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool ValidCivil(int y, int mo, int d, int h, int mi, int s) {
    // The month is checked before DaysInMonth uses it as an array index, so the order of these
    // tests matters.
    return y >= 1 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h >= 0 && h <= 23 &&
           mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
}

/// Reads between minDigits and maxDigits decimal digits at text[pos].
bool ReadNumber(const std::string& text, std::size_t& pos, int minDigits, int maxDigits, int& out) {
    int n = 0;
    long long v = 0;
    while (pos < text.size() && n < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        v = v * 10 + (text[pos] - '0');
        ++pos;
        ++n;
    }
    if (n < minDigits) return false;
    // The loop stops at maxDigits, so a further digit is refused here rather than left for the
    // next field: "123" fails with a maximum of 2. On failure `out` is untouched, though pos may
    // have moved.
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') return false;  // too many digits
    out = int(v);
    return true;
}

bool Expect(const std::string& text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    return {DaysFromCivil(year, month, day) * kSecondsPerDay + std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 +
            second};
}

void DateTime::ToCivil(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
    const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
    const std::int64_t rest = seconds - days * kSecondsPerDay;
    std::int64_t y = 0;
    CivilFromDays(days, y, month, day);
    year = int(y);
    hour = int(rest / 3600);
    minute = int(rest / 60 % 60);
    second = int(rest % 60);
}

int DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
    // Day 0 gives 1, Monday. The second modulo keeps earlier days in range: day -2 gives (-1 + 7)
    // % 7 = 6, Saturday.
    return int(((days + 1) % 7 + 7) % 7);
}

std::string DateTime::ToIso() const {
    int y, mo, d, h, mi, s;
    ToCivil(y, mo, d, h, mi, s);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

std::optional<DateTime> DateTime::ParseIso(const std::string& text) {
    std::size_t pos = 0;
    int y, mo, d, h, mi, s;
    // Each step needs the position left by the one before, and || stops at the first failure. The
    // last test refuses trailing text.
    if (!ReadNumber(text, pos, 4, 4, y) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, 2, mo) ||
        !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, 2, d) || !Expect(text, pos, 'T') ||
        !ReadNumber(text, pos, 2, 2, h) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, mi) ||
        !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, s) || pos != text.size())
        return std::nullopt;
    if (!ValidCivil(y, mo, d, h, mi, s)) return std::nullopt;
    return FromCivil(y, mo, d, h, mi, s);
}

std::string DateTime::ToGeneral() const {
    int y, mo, d, h, mi, s;
    ToCivil(y, mo, d, h, mi, s);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d:%02d %s", mo, d, y, h12, mi, s, h < 12 ? "AM" : "PM");
    return buf;
}

std::optional<DateTime> DateTime::ParseGeneral(const std::string& text) {
    std::size_t pos = 0;
    int y, mo, d, h, mi, s;
    if (!ReadNumber(text, pos, 1, 2, mo) || !Expect(text, pos, '/') || !ReadNumber(text, pos, 1, 2, d) ||
        !Expect(text, pos, '/') || !ReadNumber(text, pos, 4, 4, y) || !Expect(text, pos, ' ') ||
        !ReadNumber(text, pos, 1, 2, h) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, mi) ||
        !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, s) || !Expect(text, pos, ' '))
        return std::nullopt;
    // Exactly two characters must remain, which also keeps both reads below within the text.
    if (text.size() != pos + 2) return std::nullopt;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    const char m0 = upper(text[pos]), m1 = upper(text[pos + 1]);
    if ((m0 != 'A' && m0 != 'P') || m1 != 'M') return std::nullopt;
    // Must come before the conversion, whose modulo would turn an hour such as 13 AM into a valid
    // 1.
    if (h < 1 || h > 12) return std::nullopt;
    // 12 AM becomes 0, 12 PM becomes 12 and 3 PM becomes 15.
    const int h24 = h % 12 + (m0 == 'P' ? 12 : 0);
    if (!ValidCivil(y, mo, d, h24, mi, s)) return std::nullopt;
    return FromCivil(y, mo, d, h24, mi, s);
}

int DateTime::LocalOffsetMinutes(DateTime local) {
    int y, mo, d, h, mi, s;
    local.ToCivil(y, mo, d, h, mi, s);
    // Years beyond what mktime handles take the offset of a nearby year.
    std::tm tm{};
    tm.tm_year = std::min(std::max(y, 1902), 2037) - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value asks mktime to work out whether daylight saving applies at this time.
    tm.tm_isdst = -1;
    if (std::mktime(&tm) == std::time_t(-1)) return 0;
    // mktime has filled in tm_gmtoff, the seconds east of UTC, so -12600 gives -210 minutes.
    return int(tm.tm_gmtoff / 60);
}

std::string DateTime::ToRoundTrip() const {
    std::string text = ToIso();
    if (*this == MinValue()) return text;
    const int offset = LocalOffsetMinutes(*this);
    // The sign is written apart from the digits, so -210 comes out as -03:30 with no second minus
    // sign.
    const int a = offset < 0 ? -offset : offset;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset < 0 ? '-' : '+', a / 60, a % 60);
    return text + buf;
}

std::optional<DateTime> DateTime::ParseRoundTrip(const std::string& text) {
    // The date and time to the second, then what may follow them.
    const std::size_t kBase = 19;
    if (text.size() < kBase) return std::nullopt;
    auto base = ParseIso(text.substr(0, kBase));
    if (!base) return std::nullopt;
    std::size_t pos = kBase;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        int fraction = 0;
        if (!ReadNumber(text, pos, 1, 7, fraction)) return std::nullopt;
    }
    // Without a zone the time already counts as local and is returned unconverted.
    if (pos == text.size()) return base;
    std::int64_t offsetSeconds = 0;
    if (text[pos] == 'Z') {
        ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int oh = 0, om = 0;
        if (!ReadNumber(text, pos, 2, 2, oh) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, om) ||
            oh > 14 || om > 59)
            return std::nullopt;
        offsetSeconds = sign * (std::int64_t(oh) * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    // An offset says how far local time is ahead of UTC, so it is subtracted: 12:00+02:00 is 10:00
    // UTC.
    const DateTime utc = base->AddSeconds(-offsetSeconds);
    // The local offset at that instant; taken at the UTC reading first and
    // corrected once, which settles everywhere but inside a clock change.
    DateTime local = utc.AddSeconds(std::int64_t(LocalOffsetMinutes(utc)) * 60);
    local = utc.AddSeconds(std::int64_t(LocalOffsetMinutes(local)) * 60);
    return local;
}

// --- Wall clock ---

namespace WallClock {
namespace {

// systemTime selects the fields in use: offset on top of the machine's time, or base plus ticked
// for a set clock.
struct ClockState {
    bool systemTime = true;
    DateTime base;            ///< start of a set clock
    double ticked = 0;        ///< unscaled seconds since base
    std::int64_t offset = 0;  ///< moves applied to the system clock
};

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

ClockState& State() {
    static ClockState s;
    return s;
}

DateTime SystemLocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0. A leap second, reported as 60, is held at 59.
    return DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec > 59 ? 59 : local.tm_sec);
}

/// `a + b`, kept within the clock's range (and clear of overflow).
DateTime ClampedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // A sum overflows only when both terms have the same sign, so the sign of b tells which end
    // was passed.
    if (__builtin_add_overflow(a, b, &sum)) sum = b > 0 ? DateTime::MaxValue().seconds : DateTime::MinValue().seconds;
    return {std::clamp(sum, DateTime::MinValue().seconds, DateTime::MaxValue().seconds)};
}

}  // namespace

DateTime Now() {
    std::lock_guard<std::mutex> lock(Mutex());
    const auto& s = State();
    if (s.systemTime) return ClampedSum(SystemLocalNow().seconds, s.offset);
    // Only whole ticked seconds show; the fraction waits in ticked.
    return ClampedSum(s.base.seconds, std::int64_t(s.ticked));
}

void Set(DateTime t) {
    std::lock_guard<std::mutex> lock(Mutex());
    State() = ClockState{false, ClampedSum(t.seconds, 0), 0, 0};
}

void Advance(std::int64_t seconds) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto& s = State();
    if (s.systemTime) {
        // Kept so that the clock stops at an end rather than running on past it.
        const std::int64_t now = SystemLocalNow().seconds;
        // The offset is rebuilt from the clamped result. Ten seconds before the end, advancing by
        // 60 adds only 10, so a later move back by 5 takes effect at once.
        s.offset = ClampedSum(ClampedSum(now, s.offset).seconds, seconds).seconds - now;
    } else {
        s.base = ClampedSum(ClampedSum(s.base.seconds, std::int64_t(s.ticked)).seconds, seconds);
        // The whole seconds have moved into base, so only the fraction stays: with ticked at 2.75,
        // advancing by 10 moves base by 12 and leaves 0.75.
        s.ticked -= std::floor(s.ticked);
    }
}

// Fractions add up over frames, so four ticks of 0.25 move a set clock by one second.
void Tick(double unscaledDelta) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto& s = State();
    // The system clock moves by itself; only a set clock follows the frames,
    // up to the end of its range.
    if (!s.systemTime && unscaledDelta > 0)
        s.ticked = std::min(s.ticked + unscaledDelta, double(DateTime::MaxValue().seconds - s.base.seconds) + 1);
}

void UseSystemTime() {
    std::lock_guard<std::mutex> lock(Mutex());
    // Also drops earlier moves, since the fresh state has a zero offset.
    State() = ClockState{};
}

}  // namespace WallClock
}  // namespace engine
