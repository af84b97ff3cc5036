/*
 * Builds a text report on an archive in one pass over its members, each giving a line with its
 * name, size and time. The same pass gathers the stated sizes, the longest path and the warnings,
 * which become the closing lines once the loop ends. An archive that can't be opened gives a
 * single line instead.
 */
#include "tools/publisher/list_payload.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "common/product_names.h"
#include "install/archive_reader.h"
#include "install/member_attributes.h"
#include "install/member_times.h"
#include "install/path_text.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "tools/publisher/shown_name.h"

namespace {

// The name as Explorer shows it: '\' between the levels.
std::string WindowsName(std::string_view gbk) {
  std::string name(gbk);
  // Offsets are those of the GBK bytes, so the separators are replaced before ShownGbk converts
  // the text. One byte replaces one byte, which keeps later offsets valid.
  ForEachSeparator(gbk, [&name](std::size_t at) { name[at] = '\\'; });
  return ShownGbk(name);
}

std::string UtcTime(platform::FileTime time) {
  if (time.ticks == 0) return "no time";
  const std::int64_t seconds = (time.ticks - platform::kUnixEpochTicks) / platform::kTicksPerSecond;
  std::int64_t days = seconds / 86400;
  std::int64_t in_day = seconds % 86400;
  // Division truncates toward zero, so a time before 1970 leaves a negative remainder. For -1
  // second, days goes from 0 to -1 and in_day becomes 86399, which is 1969-12-31 23:59:59.
  if (in_day < 0) {
    in_day += 86400;
    --days;
  }
  // The civil date of a day count (the inverse of DaysFromCivil).
  const std::int64_t z = days + 719468;
  // Days now count from 1 March of year 0, which puts the leap day at the end of a year, and
  // 146097 days make 400 years. Subtracting 146096 from a negative count makes the division round
  // down.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. Day 0 of 1970 has era 4 and day_of_era 135080,
  // so this gives (135080 - 92 + 3 - 0) / 365 = 369, and day_of_year is 306.
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Months count from March as 0, and five of them span 153 days. Day 306 gives mp 10 and day 1,
  // hence January.
  const unsigned mp = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so they add one: 369 + 1600 + 1 =
  // 1970.
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2);
  std::array<char, 40> text{};
  std::snprintf(text.data(), text.size(), "%04" PRId64 "-%02u-%02u %02u:%02u:%02u", year, month,
                day, static_cast<unsigned>(in_day / 3600), static_cast<unsigned>(in_day / 60 % 60),
                static_cast<unsigned>(in_day % 60));
  return text.data();
}

// Why a file is usually shipped by mistake, or nothing.
const char* ShippedByMistake(std::string_view name) {
  // A folder member may end in a separator, so that is dropped first: "src/.git/" is judged by
  // ".git".
  std::string_view last = name;
  while (!last.empty() && (last.back() == '/' || last.back() == '\\')) last.remove_suffix(1);
  std::string_view base = last;
  if (const std::size_t at = LastSeparatorOffset(last); at != std::string_view::npos) {
    base = last.substr(at + 1);
  }
  std::string lower(base);
  // Only ASCII letters are folded, independent of the locale, and only in this copy, which is used
  // for comparing.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  if (lower == ".git" || lower == ".svn" || lower == ".hg") return "a version-control folder";
  if (lower == ".ds_store" || lower.starts_with("._")) return "a macOS Finder file";
  if (lower == "thumbs.db" || lower == "desktop.ini") return "a Windows Explorer file";
  if (lower.ends_with("~") || lower.ends_with(".swp") || lower.ends_with(".bak") ||
      lower.ends_with(".orig") || (lower.starts_with("#") && lower.ends_with("#")) ||
      lower.starts_with(".#")) {
    return "an editor's backup or lock file";
  }
  return nullptr;
}

// Whether a level of the name (not its last) is one of those usually shipped by mistake: only the
// folder itself is warned of, not everything in it.
bool InsideAFlaggedFolder(std::string_view name) {
  bool inside = false;
  std::size_t start = 0;
  ForEachSeparator(name, [&](std::size_t at) {
    // A separator that ends the name doesn't count: ".git/" is the folder itself and gives false,
    // while ".git/config" gives true.
    if (at + 1 < name.size() && ShippedByMistake(name.substr(start, at - start)) != nullptr) {
      inside = true;
    }
    start = at + 1;
  });
  return inside;
}

}  // namespace

std::vector<std::string> ListPayload(const std::string& archive_path) {
  std::vector<std::string> lines;
  platform::File file = platform::OpenExistingForReading(archive_path.c_str());
  const long long packed = file.IsOpen() ? file.Seek(0, platform::File::From::kEnd) : -1;
  // The seek to the end measured the file, so the position must go back to the start before the
  // reader is made. A file that didn't open has -1 here and is not sought again.
  if (packed < 0 || file.Seek(0, platform::File::From::kBegin) < 0)
    return {"archive: can't be read"};
  ArchiveReader reader(file);
  if (!reader.IsOpen()) return {"archive: is no ZIP archive the program can read"};

  lines.emplace_back("members, as Windows shows them (bytes, modified, UTC):");
  std::vector<std::string> warnings;
  std::string longest;
  std::uint64_t unpacked = 0;
  // ZIP holds name and extra field lengths in 16 bits, so these buffers fit the longest of either
  // and serve every member.
  std::array<char, 0x10000> name_buffer{};
  std::array<unsigned char, 0xFFFF> extra{};
  for (auto step = reader.First(); step == ArchiveReader::Step::kMember; step = reader.Next()) {
    MemberInfo info;
    std::string_view name;
    if (!reader.CurrentInfo(info, name_buffer, name)) break;
    unpacked += info.uncompressed_size;
    ArchiveReader::MemberData data = reader.OpenCurrent(info);
    // If the local header can't be opened, the length is -1 and the span below is empty, leaving
    // MemberTimes only the DOS date and time.
    const int extra_length = data.IsOpen() ? data.LocalExtraField(extra) : -1;
    const platform::FileTimes times =
        MemberTimes(info.dos_date_time,
                    std::span(extra).first(static_cast<std::size_t>(std::max(extra_length, 0))));
    // The test for an empty name is needed: size() - 1 would wrap to npos, the value that means no
    // separator was found.
    const bool folder = IsFolderMember(info.external_attributes) ||
                        (!name.empty() && LastSeparatorOffset(name) == name.size() - 1);
    const std::string shown = WindowsName(name);
    lines.push_back(
        "  " + shown +
        (folder ? "  folder" : "  " + std::to_string(info.uncompressed_size) + " bytes") + "  " +
        UtcTime(times.last_write));
    // Ending separators take no part in the path's length, so "a/b/" counts as 3 bytes.
    std::string path(name);
    while (!path.empty() && LastSeparatorOffset(path) == path.size() - 1) path.pop_back();
    if (path.size() > longest.size()) longest = path;
    // A backup file inside ".git" gets no warning of its own.
    if (const char* why = ShippedByMistake(name); why != nullptr && !InsideAFlaggedFolder(name)) {
      warnings.push_back("  " + shown + ": " + why);
    }
  }

  // A member's path is the folder, '\' and its name, within 259 bytes.
  const std::size_t folder_room =
      longest.size() + 1 >= kMaxPathBytes ? 0 : kMaxPathBytes - 1 - longest.size();
  // The tail leaves out the user name, whose length varies; the 9 added below is the length of
  // "C:\Users\".
  const std::string default_tail =
      std::string("\\AppData\\Roaming\\") + kProductName + kProductVersion;
  // A longest path of 100 bytes leaves 259 - 1 - 100 = 158 for the folder. From 258 bytes on the
  // room is 0, chosen before the unsigned subtraction could wrap.
  lines.push_back("longest path: " + WindowsName(longest) + ", " + std::to_string(longest.size()) +
                  " bytes in GBK: an installation folder of at most " +
                  std::to_string(folder_room) + " bytes holds it (the default, C:\\Users\\NAME" +
                  default_tail + ", takes " + std::to_string(9 + default_tail.size()) +
                  " and the user name's bytes)");
  // packed is known not to be negative by now, so the cast keeps its value.
  lines.push_back("room: " + std::to_string(static_cast<std::uint64_t>(packed) + unpacked) +
                  " bytes for a first installation on one volume: the archive's copy in the "
                  "temporary folder (" +
                  std::to_string(packed) + ") and the members (" + std::to_string(unpacked) +
                  "), together");
  if (!warnings.empty()) {
    lines.emplace_back("usually shipped by mistake (a warning, not a refusal):");
    lines.insert(lines.end(), warnings.begin(), warnings.end());
  }
  return lines;
}
