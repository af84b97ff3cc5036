#include "install/member_times.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr std::uint16_t kExtendedTimestampTag = 0x5455;  // "UT"

std::uint32_t ReadLittle(std::span<const unsigned char> bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

// The block's data: flags, then a 32-bit Unix time for each of bits 0 (last write), 1 (last
// access) and 2 (creation) that is set, as far as the data holds them. The times are signed, as
// the ZIP application note and the publisher's packer have them (1901 to 2038); a time with the
// sign bit set is read unsigned (2038 to 2106) only when the member's MS-DOS time, which writers
// keep beside it, is itself past January 2038, as Info-ZIP reads them.
void ApplyExtendedTimestamp(std::span<const unsigned char> data, bool past_2038,
                            platform::FileTimes& times) {
  if (data.empty()) return;
  const std::array<platform::FileTime*, 3> targets = {&times.last_write, &times.last_access,
                                                      &times.creation};
  std::size_t at = 1;
  for (std::size_t bit = 0; bit < targets.size(); ++bit) {
    if ((data[0] & (1u << bit)) == 0) continue;
    if (at + 4 > data.size()) return;
    const std::uint32_t value = ReadLittle(data, at, 4);
    const std::int64_t seconds =
        past_2038 ? std::int64_t{value} : std::int64_t{static_cast<std::int32_t>(value)};
    *targets[bit] = platform::UnixTimeToFileTime(seconds);
    at += 4;
  }
}

}  // namespace

platform::FileTimes MemberTimes(std::uint32_t dos_date_time,
                                std::span<const unsigned char> local_extra) {
  platform::FileTimes times;
  if (const auto dos =
          platform::DosDateTimeToFileTime(static_cast<std::uint16_t>(dos_date_time >> 16),
                                          static_cast<std::uint16_t>(dos_date_time))) {
    times = {*dos, *dos, *dos};
  }
  if (local_extra.size() <= 4) return times;
  for (std::size_t at = 0; at + 4 < local_extra.size();) {
    const std::uint32_t tag = ReadLittle(local_extra, at, 2);
    const std::size_t size = ReadLittle(local_extra, at + 2, 2);
    if (tag == kExtendedTimestampTag) {
      const std::size_t data_start = at + 4;
      const std::size_t available = std::min(size, local_extra.size() - data_start);
      // 2038-01-19, the first day a signed 32-bit time can't hold, as an MS-DOS date.
      constexpr std::uint32_t kDosDate2038 = (2038 - 1980) << 9 | 1 << 5 | 19;
      ApplyExtendedTimestamp(local_extra.subspan(data_start, available),
                             (dos_date_time >> 16) >= kDosDate2038, times);
      break;
    }
    at += 4 + size;
  }
  return times;
}
