/*
 * Builds, measures and frees Texts. The bytes sit in owned_ or in literal_, not in both, which is
 * why releasing clears the two alike.
 */
#include "common/text.h"

#include <cstring>

#include "common/text_heap.h"

Text Text::Literal(const char* literal) noexcept {
  Text text;
  text.literal_ = literal;
  return text;
}

Text Text::Copy(const char* bytes, std::size_t length) {
  Text text;
  text.owned_ = AllocateText(length + 1);
  // With a length of 0, `bytes` may be null, which memcpy doesn't allow even for zero bytes.
  if (length > 0) std::memcpy(text.owned_.get(), bytes, length);
  text.owned_[length] = '\0';
  return text;
}

std::size_t TextLength(TextPiece text) noexcept {
  return text.Get() == nullptr ? 0 : std::strlen(text.Get());
}

Text ConcatText(std::initializer_list<TextPiece> pieces) {
  std::size_t total = 0;
  for (const TextPiece& piece : pieces) total += TextLength(piece);
  Text joined;
  // The pieces "ab", null and "c" give a total of 3 and a block of 4. If all are empty, the result
  // is still an owned one-byte Text, not a null one.
  joined.owned_ = AllocateText(total + 1);
  char* end = joined.owned_.get();
  for (const TextPiece& piece : pieces) {
    const std::size_t length = TextLength(piece);
    if (length > 0) std::memcpy(end, piece.Get(), length);
    end += length;
  }
  *end = '\0';
  return joined;
}

void ReleaseText(Text& text) noexcept {
  text.owned_.reset();
  text.literal_ = nullptr;
}
