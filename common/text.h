#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>

class TextPiece;

// A NUL-terminated byte string in the GBK code page. A Text either owns its bytes (they come from
// the process-wide text heap) or refers to one of the program's constant literals, which are never
// freed. A null Text counts as the empty text everywhere.
class Text {
 public:
  Text() = default;
  Text(Text&&) noexcept = default;
  Text& operator=(Text&&) noexcept = default;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  // Refers to a constant literal; releasing such a Text frees nothing.
  static Text Literal(const char* literal) noexcept;
  // A new owned Text holding `length` bytes from `bytes` and a terminating NUL.
  static Text Copy(const char* bytes, std::size_t length);

  bool IsNull() const noexcept { return Get() == nullptr; }
  // The bytes, or nullptr for a null Text.
  const char* Get() const noexcept { return owned_ ? owned_.get() : literal_; }
  // The bytes, or "" for a null Text: what an operation receives in place of a null Text.
  const char* OrEmpty() const noexcept { return IsNull() ? "" : Get(); }

 private:
  friend void ReleaseText(Text& text) noexcept;
  friend Text ConcatText(std::initializer_list<TextPiece> pieces);
  std::unique_ptr<char[]> owned_;
  const char* literal_ = nullptr;
};

// One argument of ConcatText or TextLength: a Text or a plain literal.
class TextPiece {
 public:
  TextPiece(const char* bytes) noexcept : bytes_(bytes) {}      // NOLINT: implicit on purpose
  TextPiece(const Text& text) noexcept : bytes_(text.Get()) {}  // NOLINT: implicit on purpose
  const char* Get() const noexcept { return bytes_; }

 private:
  const char* bytes_;
};

// The number of bytes before the terminating NUL; 0 for a null text.
std::size_t TextLength(TextPiece text) noexcept;

// A new Text holding the pieces one after the other; a null piece counts as empty. No separator is
// ever inserted.
Text ConcatText(std::initializer_list<TextPiece> pieces);

// Frees an owned Text at once and leaves it null; a null Text or a literal frees nothing.
void ReleaseText(Text& text) noexcept;
