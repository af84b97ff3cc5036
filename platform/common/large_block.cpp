/*
 * A move hands over all four fields and leaves the source null and zero, so that one object alone
 * releases the block. Assignment first releases what the target held, and skips self-assignment,
 * which would lose the block.
 */
#include "platform/memory.h"

#include <utility>

namespace platform {

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mapped_(std::exchange(other.mapped_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapping_ = std::exchange(other.mapping_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

LargeBlock::~LargeBlock() {
  Release();
}

}  // namespace platform
