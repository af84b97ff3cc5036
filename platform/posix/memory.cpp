#include <sys/mman.h>

#include <cstdint>

#include "platform/memory.h"

namespace platform {

namespace {

// Linux's transparent huge pages: 2 MiB on the systems this build runs on. A block asks for them
// with madvise (the mode most distributions set); the kernel falls back to small pages when it
// has none.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t size, std::size_t unit) {
  return (size + unit - 1) / unit * unit;
}

}  // namespace

LargeBlock::LargeBlock(std::size_t size) noexcept {
  if (size == 0 || size > SIZE_MAX / 2 - kLargePage) return;
  const std::size_t whole = RoundUp(size, kLargePage);
  // One large page more, so that the block can start on a large-page boundary.
  const std::size_t mapped = whole + kLargePage;
  void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return;
  const auto start = RoundUp(reinterpret_cast<std::uintptr_t>(mapping), kLargePage);
  data_ = reinterpret_cast<unsigned char*>(start);
  size_ = whole;
  mapping_ = mapping;
  mapped_ = mapped;
  madvise(data_, size_, MADV_HUGEPAGE);  // a request only: small pages serve as well
}

bool LargeBlocksInLargePages() noexcept {
  return true;
}

void LargeBlock::Release() noexcept {
  if (mapping_ != nullptr) munmap(mapping_, mapped_);
  data_ = nullptr;
  size_ = 0;
  mapping_ = nullptr;
  mapped_ = 0;
}

}  // namespace platform
