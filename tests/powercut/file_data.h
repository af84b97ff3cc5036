#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace powercut {

// A file's bytes in chunks shared on copy: a copy (a file's flushed state taken from its current
// one, or back) costs a pointer per chunk, and a write copies only the chunks it touches. A file
// of hundreds of megabytes then needs little more than its own size for both states.
class FileData {
 public:
  std::size_t Size() const { return size_; }
  // Copies what lies at `offset` into `out`, as much as there is; returns how much.
  std::size_t Read(std::size_t offset, std::span<char> out) const;
  // Writes `bytes` at `offset`, growing the data (with zeros in any gap) as needed.
  void Write(std::size_t offset, std::span<const char> bytes);
  // Cuts the data short or grows it with zeros.
  void Resize(std::size_t size);

 private:
  static constexpr std::size_t kChunkSize = 64 * 1024;
  using Chunk = std::array<char, kChunkSize>;

  // The chunk at `index` for writing: its own copy when shared, a new one of zeros when absent.
  Chunk& WritableChunk(std::size_t index);

  std::vector<std::shared_ptr<Chunk>> chunks_;  // null: all zeros
  std::size_t size_ = 0;
};

}  // namespace powercut
