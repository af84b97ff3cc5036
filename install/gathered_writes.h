#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/files.h"

// A member's inflated pieces gathered into writes of up to kGatheredSize bytes: each write is a
// trip to the system, and a write for every piece of 16 KiB cost more than the disk did. The
// member is whole in its file only once Finish has returned true. The buffer is the caller's,
// kept from member to member: making one for each cost more than writing a small member.
class GatheredWrites {
 public:
  static constexpr std::size_t kGatheredSize = 256 * 1024;

  // `expected` is the member's size: a buffer larger than the member is never needed.
  GatheredWrites(platform::NewFile& file, std::vector<unsigned char>& buffer,
                 std::uint64_t expected)
      : file_(file), buffer_(buffer) {
    buffer_.clear();
    buffer_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(kGatheredSize, expected)));
  }

  // False when a write of what was gathered failed (a full disk included).
  bool Add(std::span<const unsigned char> piece);
  // Writes what is still gathered; false when that fails.
  bool Finish();

 private:
  platform::NewFile& file_;
  std::vector<unsigned char>& buffer_;
};
