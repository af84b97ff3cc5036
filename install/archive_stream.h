#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "platform/files.h"

// minizip reads headers a field at a time, in reads of one to four bytes, and member data in
// pieces of 16,384 bytes. The stream below serves the small reads from a buffer of its own and
// hands the large ones straight to the file, so each piece costs one read call. An archive that
// is already in memory is read from there.
class ArchiveStream {
 public:
  // minizip's seek origins (ZLIB_FILEFUNC_SEEK_*), which this header does not include.
  static constexpr int kSeekSet = 0;
  static constexpr int kSeekCurrent = 1;
  static constexpr int kSeekEnd = 2;

  explicit ArchiveStream(platform::File& file) : file_(&file) {
    const long long size = file_->Seek(0, platform::File::From::kEnd);
    size_ = size < 0 ? 0 : static_cast<std::uint64_t>(size);
    failed_ = size < 0;
  }
  explicit ArchiveStream(std::span<const unsigned char> bytes)
      : memory_(bytes), size_(bytes.size()) {}

  unsigned long Read(void* out, unsigned long size) {
    auto* bytes = static_cast<unsigned char*>(out);
    unsigned long done = 0;
    while (done < size) {
      if (position_ >= buffer_start_ && position_ < buffer_start_ + buffer_length_) {
        const std::size_t offset = static_cast<std::size_t>(position_ - buffer_start_);
        const std::size_t count = std::min<std::size_t>(size - done, buffer_length_ - offset);
        std::memcpy(bytes + done, buffer_.data() + offset, count);
        done += count;
        position_ += count;
      } else if (size - done >= buffer_.size()) {
        const long long count = ReadFile(bytes + done, size - done);
        if (count <= 0) break;
        done += count;
        position_ += count;
      } else {
        buffer_start_ = position_;
        const long long count = ReadFile(buffer_.data(), buffer_.size());
        buffer_length_ = count < 0 ? 0 : static_cast<std::size_t>(count);
        if (buffer_length_ == 0) break;
      }
    }
    return done;
  }

  // `size` bytes from archive offset `offset`, fewer at the end of the file.
  unsigned long ReadAt(std::uint64_t offset, void* out, unsigned long size) {
    position_ = offset;
    return Read(out, size);
  }

  long Seek(std::uint64_t offset, int origin) {
    switch (origin) {
      case kSeekSet:
        position_ = offset;
        return 0;
      case kSeekCurrent:
        position_ += offset;  // a step back arrives as a wrapped-around unsigned value
        return 0;
      case kSeekEnd:
        position_ = size_ + offset;
        return 0;
      default:
        return -1;
    }
  }

  std::uint64_t Tell() const { return position_; }
  bool Failed() const { return failed_; }

 private:
  // Reads at position_ (which the buffer logic does not move), seeking only when the file's own
  // position is elsewhere.
  long long ReadFile(unsigned char* into, std::size_t size) {
    if (position_ >= size_) return 0;
    if (file_ == nullptr) {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - position_));
      std::memcpy(into, memory_.data() + position_, count);
      return static_cast<long long>(count);
    }
    if (file_position_ != position_) {
      if (position_ > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()) ||
          file_->Seek(static_cast<long long>(position_), platform::File::From::kBegin) < 0) {
        failed_ = true;
        return -1;
      }
      file_position_ = position_;
    }
    const long long count = file_->Read(into, size);
    if (count < 0) {
      failed_ = true;
      file_position_ = kUnknown;
      return -1;
    }
    file_position_ += static_cast<std::uint64_t>(count);
    return count;
  }

  static constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();
  platform::File* file_ = nullptr;
  std::span<const unsigned char> memory_;  // when there is no file
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t file_position_ = kUnknown;
  std::array<unsigned char, 4096> buffer_;
  std::uint64_t buffer_start_ = 0;
  std::size_t buffer_length_ = 0;
  bool failed_ = false;
};

// minizip's unzip interface over the stream, which must outlive it: the handle unzOpen2_64
// gives (an unzFile), or null when minizip finds no archive there.
void* OpenMinizipOver(ArchiveStream& stream);
