#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Deterministic member data whose deflate ratio is set by a mix of 4 KiB blocks: random bytes
// (incompressible), zero runs (padding-like) and text made of a small vocabulary (about 0.29).
namespace payload {

struct Mix {
  double random = 0;  // share of random blocks
  double zeros = 0;   // share of zero blocks; the rest is text
};

class MixedData {
 public:
  MixedData(std::uint64_t seed, Mix mix, std::uint64_t size);
  // Fills `buffer` with the next bytes; 0 at the end.
  std::size_t Next(std::span<unsigned char> buffer);

 private:
  static constexpr std::size_t kBlock = 4096;
  std::uint64_t Random();
  void FillBlock();

  std::uint64_t state_;
  Mix mix_;
  std::uint64_t left_;
  std::vector<std::string> words_;
  std::array<unsigned char, kBlock> block_{};
  std::size_t block_at_ = kBlock;
};

}  // namespace payload
