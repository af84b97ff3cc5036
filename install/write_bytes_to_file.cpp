/*
 * Sends the blocks in turn to a new file, which gets its name only in the last call.
 */
#include "install/write_bytes_to_file.h"

#include "platform/files.h"

int WriteBytesToFile(TextPiece file_name, std::initializer_list<ByteBlockView> blocks) {
  if (TextLength(file_name) == 0) return 0;
  platform::NewFile file = platform::CreateAlways(file_name.Get(), platform::kAttributeNormal);
  if (!file.IsOpen()) return 0;
  for (const ByteBlockView& block : blocks) {
    const auto bytes = block.Bytes();
    // An empty block adds nothing, so Write is not called for it.
    if (bytes.empty()) continue;
    if (!file.Write(bytes.data(), bytes.size())) return 0;  // the name keeps what it had
  }
  return file.Place() ? 1 : 0;
}
