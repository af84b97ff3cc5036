/*
 * Keeps a file's contents in 64 KiB chunks, where a null pointer stands for a chunk of zeros. Read
 * and Write walk a range chunk by chunk; writing goes through WritableChunk, so that copies
 * sharing a chunk don't see the change. Resize keeps the number of chunks in step with the size,
 * which the indexing in the other methods relies on.
 */
#include "file_data.h"

#include <algorithm>
#include <cstring>

namespace powercut {

std::size_t FileData::Read(std::size_t offset, std::span<char> out) const {
  if (offset >= size_) return 0;
  const std::size_t total = std::min(out.size(), size_ - offset);
  std::size_t done = 0;
  while (done < total) {
    const std::size_t position = offset + done;
    const std::size_t within = position % kChunkSize;
    // Ten bytes at offset 65530 take two rounds: 6 from the end of chunk 0, then 4 from the start
    // of chunk 1.
    const std::size_t length = std::min(total - done, kChunkSize - within);
    const auto& chunk = chunks_[position / kChunkSize];
    if (chunk) {
      std::memcpy(out.data() + done, chunk->data() + within, length);
    } else {
      std::memset(out.data() + done, 0, length);
    }
    done += length;
  }
  return total;
}

void FileData::Write(std::size_t offset, std::span<const char> bytes) {
  // An empty write past the end must not grow the file.
  if (bytes.empty()) return;
  // Must come before the loop, which indexes chunks that may not exist yet.
  if (offset + bytes.size() > size_) Resize(offset + bytes.size());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t position = offset + done;
    const std::size_t within = position % kChunkSize;
    const std::size_t length = std::min(bytes.size() - done, kChunkSize - within);
    std::memcpy(WritableChunk(position / kChunkSize).data() + within, bytes.data() + done, length);
    done += length;
  }
}

void FileData::Resize(std::size_t size) {
  if (size < size_) {
    // The bytes cut off must read as zeros if the file grows again.
    const std::size_t within = size % kChunkSize;
    const std::size_t last = size / kChunkSize;
    if (within != 0 && chunks_[last]) {
      auto& chunk = WritableChunk(last);
      std::fill(chunk.begin() + within, chunk.end(), '\0');
    }
  }
  // Rounds up: 65536 bytes need one chunk, 65537 need two. Added entries are null and so read as
  // zeros without taking memory.
  chunks_.resize((size + kChunkSize - 1) / kChunkSize);
  size_ = size;
}

FileData::Chunk& FileData::WritableChunk(std::size_t index) {
  auto& chunk = chunks_[index];
  if (!chunk) {
    chunk = std::make_shared<Chunk>();
  } else if (chunk.use_count() > 1) {
    // Another FileData still holds this chunk; writing in place would change its bytes too.
    chunk = std::make_shared<Chunk>(*chunk);
  }
  return *chunk;
}

}  // namespace powercut
