/*
 * Measures the text once and copies that many bytes into a block.
 */
#include "install/text_to_bytes.h"

ByteBlock TextToBytes(TextPiece text) {
  const std::size_t length = TextLength(text);
  if (length == 0) return ByteBlock();
  return ByteBlock::Copy({reinterpret_cast<const unsigned char*>(text.Get()), length});
}
