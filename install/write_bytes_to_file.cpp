#include "install/write_bytes_to_file.h"

#include "platform/files.h"

int WriteBytesToFile(TextPiece file_name, std::initializer_list<ByteBlockView> blocks) {
  if (TextLength(file_name) == 0) return 0;
  platform::File file = platform::CreateAlways(file_name.Get(), platform::kAttributeNormal);
  if (!file.IsOpen()) return 0;
  for (const ByteBlockView& block : blocks) {
    const auto bytes = block.Bytes();
    if (bytes.empty()) continue;
    if (!file.Write(bytes.data(), bytes.size())) return 0;  // the file closes as it goes
  }
  return file.Close() ? 1 : 0;  // a file whose close fails may not hold what was written
}
