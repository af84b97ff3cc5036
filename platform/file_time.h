#pragma once

#include <cstdint>
#include <optional>

// File times as Windows keeps them, and the conversions the program and the layer need.
namespace platform {

// 100-nanosecond intervals since 1601-01-01 00:00 UTC (the Windows FILETIME). Zero stands for
// "no time": an operation given it leaves that time unchanged.
struct FileTime {
  std::int64_t ticks = 0;
  friend bool operator==(FileTime, FileTime) = default;
};

struct FileTimes {
  FileTime creation;
  FileTime last_access;
  FileTime last_write;
};

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
// 1970-01-01 00:00 UTC as a FileTime.
inline constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

constexpr bool IsLeapYear(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr unsigned DaysInMonth(std::int64_t year, unsigned month) {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

constexpr FileTime UnixTimeToFileTime(std::int64_t seconds) {
  return FileTime{kUnixEpochTicks + seconds * kTicksPerSecond};
}

// DosDateTimeToFileTime: the MS-DOS date (year since 1980, month, day) and time (hours, minutes,
// seconds / 2) taken as they are, with no time zone. Nothing for a field out of range, as
// Windows refuses them.
constexpr std::optional<FileTime> DosDateTimeToFileTime(std::uint16_t date, std::uint16_t time) {
  const std::int64_t year = 1980 + (date >> 9);
  const unsigned month = (date >> 5) & 0x0F;
  const unsigned day = date & 0x1F;
  const unsigned hour = time >> 11;
  const unsigned minute = (time >> 5) & 0x3F;
  const unsigned second = (time & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::int64_t seconds =
      DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return UnixTimeToFileTime(seconds);
}

// A FileTime as seconds and nanoseconds since 1970-01-01 00:00 UTC.
struct UnixTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};

constexpr UnixTime FileTimeToUnixTime(FileTime time) {
  const std::int64_t since_epoch = time.ticks - kUnixEpochTicks;
  std::int64_t seconds = since_epoch / kTicksPerSecond;
  std::int64_t rest = since_epoch % kTicksPerSecond;
  if (rest < 0) {
    --seconds;
    rest += kTicksPerSecond;
  }
  return UnixTime{seconds, rest * 100};
}

}  // namespace platform
