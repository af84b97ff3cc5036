#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A small ZIP writer for the payload generator, the benchmarks and the tests. It writes exactly
// the headers it is told to, so tests can build archives that break the rules on purpose; every
// member's offsets are kept so a test can damage the bytes afterwards.
namespace zip_writer {

// Where the archive bytes go. Local headers are written first and completed once the member's
// data has gone through, so a sink must let earlier bytes be overwritten.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::span<const unsigned char> bytes) = 0;
  virtual void Overwrite(std::uint64_t offset, std::span<const unsigned char> bytes) = 0;
  virtual std::uint64_t Position() const = 0;
};

class MemorySink : public ByteSink {
 public:
  void Write(std::span<const unsigned char> bytes) override;
  void Overwrite(std::uint64_t offset, std::span<const unsigned char> bytes) override;
  std::uint64_t Position() const override { return bytes_.size(); }
  std::vector<unsigned char>& Bytes() { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

// Writes to a file created at `path`; throws std::runtime_error when it can't.
class FileSink : public ByteSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  void Write(std::span<const unsigned char> bytes) override;
  void Overwrite(std::uint64_t offset, std::span<const unsigned char> bytes) override;
  std::uint64_t Position() const override { return position_; }
  // Flushes and closes; throws when the bytes didn't all reach the file.
  void Close();

 private:
  int Seek(std::uint64_t offset);  // 0 when done, as fseek
  std::FILE* file_ = nullptr;
  std::uint64_t position_ = 0;
};

// MS-DOS date and time as stored in ZIP headers (local clock time, 2-second steps).
std::uint16_t DosDate(int year, int month, int day);
std::uint16_t DosTime(int hour, int minute, int second);

// One extra-field block: 2-byte tag, 2-byte data size, data.
std::string ExtraBlock(std::uint16_t tag, std::string_view data);
// The Info-ZIP extended timestamp ("UT") block of a local header: flags then the times given.
std::string ExtendedTimestampBlock(std::uint8_t flags, std::span<const std::uint32_t> times);

// Common external attributes: MS-DOS archive bit, and Unix modes in the upper half.
inline constexpr std::uint32_t kDosArchive = 0x20;
inline constexpr std::uint32_t kDosDirectory = 0x10;
constexpr std::uint32_t UnixMode(std::uint32_t mode) {
  return mode << 16;
}
inline constexpr std::uint16_t kMadeByDos20 = 20;
inline constexpr std::uint16_t kMadeByUnix30 = (3 << 8) | 30;

// What goes into a member's local header and central record, and how its data is deflated.
struct MemberHeader {
  std::string name;  // bytes as stored
  std::uint16_t method = 8;
  std::uint16_t flags = 0;  // bit 3 adds a data descriptor after the data
  std::uint16_t version_made_by = kMadeByDos20;
  std::uint16_t version_needed = 20;
  std::uint16_t dos_date = DosDate(2020, 1, 1);
  std::uint16_t dos_time = DosTime(12, 0, 0);
  std::uint32_t external_attributes = kDosArchive;
  std::string local_extra;
  std::string central_extra;
  int level = 6;  // deflate level when method is 8
};

// Where one member's parts ended up in the archive.
struct WrittenMember {
  std::uint64_t local_header_offset = 0;
  std::uint64_t data_offset = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint32_t crc = 0;
  std::uint64_t central_record_offset = 0;  // known after Finish
};

// Local-header and central-record field offsets, for tests that damage an archive.
inline constexpr std::size_t kLocalFlags = 6;
inline constexpr std::size_t kLocalMethod = 8;
inline constexpr std::size_t kLocalCrc = 14;
inline constexpr std::size_t kLocalNameLength = 26;
inline constexpr std::size_t kCentralMadeBy = 4;
inline constexpr std::size_t kCentralFlags = 8;
inline constexpr std::size_t kCentralMethod = 10;
inline constexpr std::size_t kCentralCrc = 16;
inline constexpr std::size_t kCentralExternalAttributes = 38;

// Fills the buffer with the member's next bytes and returns how many; 0 at the end.
using DataSource = std::function<std::size_t(std::span<unsigned char> buffer)>;

class ZipWriter {
 public:
  explicit ZipWriter(ByteSink& sink) : sink_(sink) {}

  const WrittenMember& Add(const MemberHeader& header, std::span<const unsigned char> data);
  const WrittenMember& Add(const MemberHeader& header, std::string_view data);
  const WrittenMember& AddStreamed(const MemberHeader& header, const DataSource& next);
  // Writes the central directory and the end record; nothing may be added afterwards.
  void Finish();

  const std::vector<WrittenMember>& Members() const { return written_; }
  std::uint64_t CentralDirectoryOffset() const { return central_offset_; }

 private:
  ByteSink& sink_;
  std::vector<MemberHeader> headers_;
  std::vector<WrittenMember> written_;
  std::uint64_t central_offset_ = 0;
};

// An archive of the given members, in memory.
std::vector<unsigned char> BuildArchive(
    const std::vector<std::pair<MemberHeader, std::string>>& members);

}  // namespace zip_writer
