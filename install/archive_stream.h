#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>

#include "platform/files.h"

// minizip reads headers a field at a time, in reads of one to four bytes; member data is read in
// pieces of up to kMaxPieceSize bytes. The stream below serves the small reads from buffers of its
// own and hands the large ones straight to the file, so each piece costs one read call. There are
// two buffers, the one used longest ago refilled: one follows the central directory, the other the
// members' headers and data, which lie one after another, so that a run of small members costs one
// read call for all of them instead of a seek and a read for each header. An archive that is
// already in memory is read from there.
class ArchiveStream {
 public:
  // minizip's seek origins (ZLIB_FILEFUNC_SEEK_*), which this header does not include.
  static constexpr int kSeekSet = 0;
  static constexpr int kSeekCurrent = 1;
  static constexpr int kSeekEnd = 2;

  explicit ArchiveStream(platform::File& file);
  explicit ArchiveStream(std::span<const unsigned char> bytes);

  // Up to `size` bytes from the current position on; fewer at the end of the file or on a
  // failed read.
  unsigned long Read(void* out, unsigned long size);
  // `size` bytes from archive offset `offset`, fewer at the end of the file.
  unsigned long ReadAt(std::uint64_t offset, void* out, unsigned long size);
  long Seek(std::uint64_t offset, int origin);
  std::uint64_t Tell() const { return position_; }
  bool Failed() const { return failed_; }

 private:
  long long ReadFile(unsigned char* into, std::size_t size);

  static constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();
  platform::File* file_ = nullptr;
  std::span<const unsigned char> memory_;  // when there is no file
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t file_position_ = kUnknown;
  struct Buffer {
    std::array<unsigned char, 32 * 1024> bytes;  // left unset: filled before it is read
    std::uint64_t start = 0;
    std::size_t length = 0;
    std::uint64_t last_used = 0;
    bool Holds(std::uint64_t position) const {
      return position >= start && position - start < length;
    }
  };
  std::array<Buffer, 2> buffers_;
  std::uint64_t reads_ = 0;
  bool failed_ = false;
};

// minizip's unzip interface over the stream, which must outlive it: the handle unzOpen2_64
// gives (an unzFile), or null when minizip finds no archive there.
void* OpenMinizipOver(ArchiveStream& stream);
