// Makes the stand-in payload archive, the same archive at a 64th of its members' sizes for tests
// that install many times over, or a one-member archive of a given size for the memory benchmark.
// The output is the same on every run.
//   make-payload payload OUT
//   make-payload small OUT
//   make-payload one-member BYTES OUT
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "platform/file_time.h"
#include "tools/payload/mixed_data.h"
#include "tools/zip_writer/zip_writer.h"

namespace {

struct PayloadMember {
  const char* name;
  std::uint64_t size;
  payload::Mix mix;  // chosen so the compressed size comes close to the real member's
  int year, month, day, hour, minute, second;
};

// The real members: "1.ec" 548,558 compressed bytes, "wke.dll" 4,631,718, and
// "Velomark1.511.exe" 704,238.
constexpr PayloadMember kMembers[] = {
    {"1.ec", 2'668'979, {0.000, 0.341}, 2019, 4, 18, 10, 23, 58},
    {"wke.dll", 4'795'392, {0.938, 0.000}, 2019, 2, 11, 11, 52, 6},
    {"Velomark1.511.exe", 1'245'184, {0.353, 0.000}, 2022, 12, 19, 15, 34, 30},
};

std::string Little(std::uint64_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}

// The NTFS block (0x000A) that Windows archivers put in central records: the member's times
// in UTC. The clock times in the headers are China's local time, eight hours ahead.
std::string NtfsTimesBlock(std::uint16_t date, std::uint16_t time) {
  const auto local = platform::DosDateTimeToFileTime(date, time);
  const std::int64_t utc = local->ticks - 8 * 3600 * platform::kTicksPerSecond;
  std::string data = Little(0, 4);  // reserved
  data.append(Little(0x0001, 2)).append(Little(24, 2));
  for (int i = 0; i < 3; ++i) data.append(Little(utc, 8));  // last write, last access, creation
  return zip_writer::ExtraBlock(0x000A, data);
}

// The Info-ZIP Unicode path block (0x7075): version 1, the CRC-32 of the header name, the name
// in UTF-8 (the names here are ASCII).
std::string UnicodePathBlock(std::string_view name) {
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
  std::string data(1, '\1');
  data.append(Little(crc, 4)).append(name);
  return zip_writer::ExtraBlock(0x7075, data);
}

void WritePayload(const std::string& out, std::uint64_t divisor) {
  zip_writer::FileSink sink(out);
  zip_writer::ZipWriter writer(sink);
  std::uint64_t seed = 1;
  for (const PayloadMember& member : kMembers) {
    zip_writer::MemberHeader header;
    header.name = member.name;
    header.dos_date = zip_writer::DosDate(member.year, member.month, member.day);
    header.dos_time = zip_writer::DosTime(member.hour, member.minute, member.second);
    header.central_extra = NtfsTimesBlock(header.dos_date, header.dos_time);
    if (&member == &kMembers[2]) header.local_extra = UnicodePathBlock(member.name);
    payload::MixedData data(seed++, member.mix, member.size / divisor);
    writer.AddStreamed(header, [&](std::span<unsigned char> buffer) { return data.Next(buffer); });
  }
  writer.Finish();
  sink.Close();
}

// Mostly text with zero runs: quick to deflate, so a gigabyte is made in seconds.
void WriteOneMember(std::uint64_t size, const std::string& out) {
  zip_writer::FileSink sink(out);
  zip_writer::ZipWriter writer(sink);
  zip_writer::MemberHeader header;
  header.name = "big.bin";
  header.level = 1;
  payload::MixedData data(7, {0.0, 0.5}, size);
  writer.AddStreamed(header, [&](std::span<unsigned char> buffer) { return data.Next(buffer); });
  writer.Finish();
  sink.Close();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "payload" && argc == 3) {
      WritePayload(argv[2], 1);
      return 0;
    }
    if (mode == "small" && argc == 3) {
      WritePayload(argv[2], 64);
      return 0;
    }
    if (mode == "one-member" && argc == 4) {
      WriteOneMember(std::strtoull(argv[2], nullptr, 10), argv[3]);
      return 0;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make-payload: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: make-payload payload OUT | small OUT | one-member BYTES OUT\n");
  return 2;
}
