/*
 * Turns a seed into a repeatable byte stream: the constructor draws a vocabulary, then Next hands
 * out a 4096-byte block piece by piece and has FillBlock make another when it is used up. All
 * draws advance the one state_, so adding or reordering a draw changes the bytes that follow.
 */
#include "tools/payload/mixed_data.h"

#include <algorithm>
#include <cstring>

namespace payload {

MixedData::MixedData(std::uint64_t seed, Mix mix, std::uint64_t size)
    : state_(seed), mix_(mix), left_(size) {
  for (int i = 0; i < 200; ++i) {
    std::string word;
    const int length = 2 + static_cast<int>(Random() % 8);
    for (int j = 0; j < length; ++j) word.push_back(static_cast<char>('a' + Random() % 26));
    words_.push_back(word);
  }
}

// splitmix64: small, fast and the same on every machine.
std::uint64_t MixedData::Random() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void MixedData::FillBlock() {
  // The top 53 bits give a double from 0 up to but not including 1. With shares 0.353 and 0, a
  // pick of 0.2 makes random bytes and 0.6 makes text.
  const double pick = static_cast<double>(Random() >> 11) / static_cast<double>(1ull << 53);
  if (pick < mix_.random) {
    for (std::size_t at = 0; at < kBlock; at += 8) {
      const std::uint64_t value = Random();
      std::memcpy(block_.data() + at, &value, 8);
    }
  } else if (pick < mix_.random + mix_.zeros) {
    block_.fill(0);
  } else {
    std::size_t at = 0;
    while (at < kBlock) {
      const std::string& word = words_[Random() % words_.size()];
      const std::size_t count = std::min(word.size(), kBlock - at);
      std::memcpy(block_.data() + at, word.data(), count);
      at += count;
      if (at < kBlock) block_[at++] = ' ';
    }
  }
  block_at_ = 0;
}

std::size_t MixedData::Next(std::span<unsigned char> buffer) {
  std::size_t given = 0;
  while (given < buffer.size() && left_ > 0) {
    // block_at_ starts at kBlock, so the first call fills a block too. With 5000 bytes left and
    // room for 8192, the loop copies 4096, then 904.
    if (block_at_ == kBlock) FillBlock();
    const std::size_t count =
        std::min({buffer.size() - given, kBlock - block_at_,
                  static_cast<std::size_t>(std::min<std::uint64_t>(left_, kBlock))});
    std::memcpy(buffer.data() + given, block_.data() + block_at_, count);
    block_at_ += count;
    given += count;
    left_ -= count;
  }
  return given;
}

}  // namespace payload
