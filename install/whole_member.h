#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "install/archive_reader.h"

struct libdeflate_decompressor;

// A member small enough to hold in memory twice, compressed and inflated, is read in one go and
// inflated by libdeflate in one call, about twice as fast as zlib's streaming inflate, and on a
// thread of its own ahead of the member's writing. Above this bound, by either stated size, a
// member streams through zlib in flat memory. 8 MiB holds the payload's largest member (4.8 MB)
// with room to grow.
//
// libdeflate reads a few deflate streams that zlib refuses; within the bound they inflate, on
// every system and in the publisher's check alike, as libdeflate reads them:
//  - a dynamic block that declares 287 or 288 literal/length codes or 31 or 32 distance codes;
//  - the literal/length symbols 286 and 287 (in the fixed code, or a dynamic one declaring
//    them), read as length 258;
//  - the distance symbols 30 and 31, read as symbol 29 (distances 24,577 to 32,768);
//  - a code-length code of one symbol, of length 1 (zlib allows that for the other two codes);
//  - a run of code lengths that goes past the codes declared (what lies past them is unused).
// Above the bound zlib refuses each of them. Anything else either refuses is refused by both.
inline constexpr std::uint64_t kWholeMemberBound = std::uint64_t{8} << 20;

// Whether the member, stored or deflated, is read and inflated whole.
bool IsWholeMember(const MemberInfo& info) noexcept;

// libdeflate's decompressor, for one thread at a time.
class WholeInflater {
 public:
  WholeInflater();
  ~WholeInflater();
  WholeInflater(const WholeInflater&) = delete;
  WholeInflater& operator=(const WholeInflater&) = delete;

  // The member's bytes from its whole compressed data (`compressed` itself when it is stored,
  // else inflated into `room`), only when the data is valid, comes to exactly the stated size
  // and its CRC-32 matches.
  std::optional<std::span<const unsigned char>> Inflate(const MemberInfo& info,
                                                        std::span<const unsigned char> compressed,
                                                        std::vector<unsigned char>& room);

 private:
  struct Free {
    void operator()(libdeflate_decompressor* decompressor) const noexcept;
  };
  std::unique_ptr<libdeflate_decompressor, Free> decompressor_;
};

// Hands a member's bytes, inflated whole and checked, to `sink` in pieces of at most
// kMaxWholePieceSize; false when the sink refused one.
bool DeliverWhole(std::span<const unsigned char> bytes,
                  const ArchiveReader::MemberData::PieceSink& sink);

// What a reader keeps for the members it inflates whole itself, grown to the largest and kept.
struct WholeRoom {
  WholeInflater inflater;
  std::vector<unsigned char> compressed;
  std::vector<unsigned char> inflated;
};
