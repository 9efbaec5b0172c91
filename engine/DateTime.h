#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

/// A local calendar date and time to the second, with no time zone. Stored as
/// seconds since 0001-01-01 00:00:00 (proleptic Gregorian).
struct DateTime {
    std::int64_t seconds = 0;

    static DateTime MinValue() { return {0}; }
    /// 9999-12-31T23:59:59, the last time the text forms can hold.
    static DateTime MaxValue() { return {315537897599}; }
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    void ToCivil(int& year, int& month, int& day, int& hour, int& minute, int& second) const;

    DateTime AddSeconds(std::int64_t s) const { return {seconds + s}; }
    DateTime AddDays(int d) const { return {seconds + std::int64_t(d) * 86400}; }
    /// Midnight of the same day.
    DateTime Date() const { return {seconds - ((seconds % 86400) + 86400) % 86400}; }
    int DayOfWeek() const;  ///< 0 = Sunday
    auto operator<=>(const DateTime&) const = default;

    /// YYYY-MM-DDTHH:MM:SS
    std::string ToIso() const;
    static std::optional<DateTime> ParseIso(const std::string& text);
    /// General date-and-time text, en-US style: M/d/yyyy h:mm:ss AM|PM.
    std::string ToGeneral() const;
    static std::optional<DateTime> ParseGeneral(const std::string& text);

    /// This machine's offset from UTC, in minutes, at a local time.
    static int LocalOffsetMinutes(DateTime local);
    /// Round-trip text of a local time: YYYY-MM-DDTHH:MM:SS and the local
    /// offset (+HH:MM); MinValue() is written without an offset.
    std::string ToRoundTrip() const;
    /// Reads a round-trip text: up to seven fraction digits (dropped), then
    /// "Z", an offset, or nothing for a time without a zone. A time with a
    /// zone is converted to this machine's local time.
    static std::optional<DateTime> ParseRoundTrip(const std::string& text);
};

/// The local wall clock: a start time that advances with real time (also
/// while the app is paused), and that scripts can move. It stays within
/// DateTime::MinValue() and MaxValue(), stopping at either end.
namespace WallClock {
DateTime Now();
/// Sets the clock to a time (it advances from there).
void Set(DateTime t);
/// Moves the clock by a number of seconds.
void Advance(std::int64_t seconds);
/// Called by the frame with real seconds.
void Tick(double realDelta);
/// Back to the machine's local time.
void UseSystemTime();
}  // namespace WallClock

}  // namespace engine
