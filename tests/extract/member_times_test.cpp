/*
 * Checks how a zip member's times are chosen from its packed MS-DOS date and time and its extra
 * field, then the conversions beneath that choice. The helpers pack a clock time and turn an extra
 * field built as a string into bytes for MemberTimes, whose three results are compared with Unix
 * seconds passed through UnixTimeToFileTime. Since both sides of those comparisons lean on that
 * conversion, the last test pins it to literal tick counts.
 */
#include "install/member_times.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_time.h"
#include "tools/zip_writer/zip_writer.h"

namespace {

using platform::FileTime;
using platform::UnixTimeToFileTime;

// The date fills the high 16 bits and the time the low 16. MS-DOS time counts seconds in twos, so
// the cases use even seconds to come back exactly.
std::uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<std::uint32_t>(zip_writer::DosDate(year, month, day)) << 16 |
         zip_writer::DosTime(hour, minute, second);
}

std::vector<unsigned char> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(MemberTimes, DosTimeIsTakenAsUtc) {
  const auto times = MemberTimes(DosDateTime(2019, 4, 18, 10, 23, 58), {});
  const FileTime expected = UnixTimeToFileTime(1555583038);
  EXPECT_EQ(times.last_write, expected);
  EXPECT_EQ(times.last_access, expected);
  EXPECT_EQ(times.creation, expected);
}

TEST(MemberTimes, DosTimeOutOfRangeLeavesTimesUnset) {
  // Packed by hand: 40 is 2020 counted from 1980, and 13 still fits the four month bits, so only a
  // range check can turn it down.
  const std::uint32_t month_13 = (std::uint32_t{(40 << 9) | (13 << 5) | 1} << 16);
  EXPECT_EQ(MemberTimes(month_13, {}).last_write, FileTime{});
  // Day 30 is valid for the field in general; rejecting it takes the length of February.
  const std::uint32_t february_30 = static_cast<std::uint32_t>(zip_writer::DosDate(2021, 2, 30))
                                    << 16;
  EXPECT_EQ(MemberTimes(february_30, {}).last_write, FileTime{});
}

struct ExtraCase {
  const char* label;
  std::string extra;
  std::int64_t write, access, creation;  // Unix seconds; 0 keeps the DOS time
};

TEST(MemberTimes, ExtendedTimestampBlockTable) {
  const std::uint32_t dos = DosDateTime(2020, 1, 1, 12, 0, 0);
  // The DOS time above in Unix seconds. The loop compares the values as they stand, so a row
  // expecting the DOS time says d.
  const std::int64_t d = 1577880000;
  const std::uint32_t mtime = 1600000000, atime = 1600000100, ctime = 1600000200;
  using zip_writer::ExtendedTimestampBlock;
  using zip_writer::ExtraBlock;
  const std::uint32_t all[] = {mtime, atime, ctime};
  const std::uint32_t only_access[] = {atime};
  // Flag bits 1, 2 and 4 announce write, access and creation times, packed without gaps. The tag
  // 0x5455 is "UT" in little-endian order. Cutting a block to 7 bytes leaves its header, the flags
  // and two of the four time bytes, so its stated size overruns the field. The raw strings pass a
  // length of 4 because they end in a zero byte.
  const ExtraCase cases[] = {
      {"all three", ExtendedTimestampBlock(7, all), mtime, atime, ctime},
      {"last write only", ExtendedTimestampBlock(1, all), mtime, d, d},
      {"last access only: it comes first", ExtendedTimestampBlock(2, only_access), d, atime, d},
      {"after another block", ExtraBlock(0x7075, "xyz") + ExtendedTimestampBlock(1, all), mtime, d,
       d},
      {"only the first UT block counts",
       ExtendedTimestampBlock(1, all) + ExtendedTimestampBlock(1, only_access), mtime, d, d},
      {"flags without the times they promise", ExtraBlock(0x5455, "\x07"), d, d, d},
      {"data size beyond the field", ExtendedTimestampBlock(1, all).substr(0, 7), d, d, d},
      {"no UT block", ExtraBlock(0x000A, std::string(32, '\0')), d, d, d},
      {"field of 4 bytes or less is not walked", std::string("UT\x01\x00", 4), d, d, d},
      {"a block header at the very end", ExtraBlock(0x1234, "ab") + std::string("UT\x05\x00", 4), d,
       d, d},
  };
  for (const ExtraCase& c : cases) {
    const auto extra = Bytes(c.extra);
    const auto times = MemberTimes(dos, extra);
    EXPECT_EQ(times.last_write, UnixTimeToFileTime(c.write)) << c.label;
    EXPECT_EQ(times.last_access, UnixTimeToFileTime(c.access)) << c.label;
    EXPECT_EQ(times.creation, UnixTimeToFileTime(c.creation)) << c.label;
  }
}

// Extended times are signed (before 1970 as the packer writes them); a time with the sign bit set
// is read past 2038 only when the member's MS-DOS time says so.
TEST(MemberTimes, ExtendedTimesBefore1970AndPast2038) {
  // The same stored 0x80000000 appears with two DOS dates: beside 1980 it reads as -2147483648,
  // beside 2038-01-19 as 2147483648, exactly 2^32 apart.
  const struct {
    const char* label;
    std::uint32_t dos;
    std::uint32_t stored;
    std::int64_t read;
  } cases[] = {
      {"1969-12-31, MS-DOS time at its earliest", DosDateTime(1980, 1, 1, 0, 0, 0),
       static_cast<std::uint32_t>(-86400), -86400},
      {"1901-12-14, the earliest", DosDateTime(1980, 1, 1, 0, 0, 0), 0x80000000u, -2147483648LL},
      {"2038-01-19 03:14:08, the first past signed", DosDateTime(2038, 1, 19, 3, 14, 8),
       0x80000000u, 2147483648LL},
      {"2100-01-01", DosDateTime(2100, 1, 1, 0, 0, 0), 4102444800u, 4102444800LL},
      {"2038-01-18, still signed", DosDateTime(2038, 1, 18, 0, 0, 0), 2147385600u, 2147385600LL},
  };
  for (const auto& c : cases) {
    const std::uint32_t stored[] = {c.stored};
    const auto extra = Bytes(zip_writer::ExtendedTimestampBlock(1, stored));
    EXPECT_EQ(MemberTimes(c.dos, extra).last_write, UnixTimeToFileTime(c.read)) << c.label;
  }
}

TEST(FileTime, DosConversionAndBack) {
  using platform::DosDateTimeToFileTime;
  EXPECT_EQ(DosDateTimeToFileTime(zip_writer::DosDate(1980, 1, 1), 0),
            UnixTimeToFileTime(315532800));
  EXPECT_EQ(
      DosDateTimeToFileTime(zip_writer::DosDate(2024, 2, 29), zip_writer::DosTime(23, 59, 58)),
      UnixTimeToFileTime(1709251198));
  EXPECT_FALSE(DosDateTimeToFileTime(zip_writer::DosDate(2023, 2, 29), 0));  // not a leap year
  EXPECT_FALSE(DosDateTimeToFileTime(zip_writer::DosDate(2023, 1, 1), 24 << 11));
  // The field holds half the seconds, so 30 means 60, although five bits could store it.
  EXPECT_FALSE(DosDateTimeToFileTime(zip_writer::DosDate(2023, 1, 1), 30));  // second 60

  // Literal values, worked out apart from the code: 1970 is 11644473600 s after 1601, a tick is
  // 100 ns.
  EXPECT_EQ(UnixTimeToFileTime(0).ticks, 116'444'736'000'000'000);
  EXPECT_EQ(UnixTimeToFileTime(1555583038).ticks, 132'000'566'380'000'000);
  // One second is 10,000,000 ticks, so times before 1970 count down from the epoch's tick value.
  EXPECT_EQ(UnixTimeToFileTime(-1).ticks, 116'444'735'990'000'000);
  // One tick before 1970 rounds down to second -1, and the nanoseconds stay positive: -1 s +
  // 999,999,900 ns = -100 ns.
  const auto before = platform::FileTimeToUnixTime(FileTime{116'444'735'999'999'999});
  EXPECT_EQ(before.seconds, -1);
  EXPECT_EQ(before.nanoseconds, 999'999'900);
  // The 1,234,567 ticks past the whole second, at 100 ns each, give 123,456,700 ns.
  const auto later = platform::FileTimeToUnixTime(FileTime{132'000'566'381'234'567});
  EXPECT_EQ(later.seconds, 1555583038);
  EXPECT_EQ(later.nanoseconds, 123'456'700);
}

}  // namespace
