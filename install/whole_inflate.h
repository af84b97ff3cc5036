#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/memory.h"

struct libdeflate_decompressor;

// A deflated member small enough to hold twice in memory, compressed and inflated, can be
// inflated in one call by libdeflate, about twice as fast as zlib's streaming inflate. Above this
// size, by either of the member's stated sizes, it streams through zlib in flat memory. 8 MiB
// holds the payload's largest member (4.8 MB) with room for it to grow, and keeps the
// extraction's peak memory near 20 MiB.
inline constexpr std::uint64_t kWholeMemberBound = std::uint64_t{8} << 20;

// The bound an extraction uses unless told otherwise: kWholeMemberBound where the buffers come in
// large pages, 0 (every member streams) elsewhere. Touching megabytes of fresh small pages can
// cost more than the faster inflate saves: under Wine on a virtual machine, 10 to 20 us a page.
std::uint64_t DefaultWholeMemberBound() noexcept;

// How the deflated members of one extraction went: inflated whole, or tried whole and handed
// to the streaming inflate because the whole result wasn't exactly the member.
struct WholeInflationCounts {
  std::uint64_t inflated_whole = 0;
  std::uint64_t streamed_after_a_try = 0;
};

// libdeflate's decompressor with buffers for one member's compressed and inflated bytes, grown
// to the largest member met and kept for the members after it.
class WholeInflater {
 public:
  WholeInflater();
  ~WholeInflater();
  WholeInflater(const WholeInflater&) = delete;
  WholeInflater& operator=(const WholeInflater&) = delete;

  // Room for `size` compressed bytes, valid until the next call; nothing when memory runs out.
  std::optional<std::span<unsigned char>> CompressedRoom(std::size_t size);

  // The member inflated from `compressed`, only when the deflate stream is valid, ends within
  // it, inflates to exactly `size` bytes and their CRC-32 is `crc`; valid until the next call.
  std::optional<std::span<const unsigned char>> Inflate(std::span<const unsigned char> compressed,
                                                        std::size_t size, std::uint32_t crc);

 private:
  // A block grown to `wanted` bytes (at least one, so that an empty member has a place too)
  // without keeping its contents; nullptr when memory runs out.
  static unsigned char* Reserve(platform::LargeBlock& block, std::size_t wanted);
  struct FreeDecompressor {
    void operator()(libdeflate_decompressor* decompressor) const;
  };

  std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor_;
  platform::LargeBlock compressed_;
  platform::LargeBlock inflated_;
};
