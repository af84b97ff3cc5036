#pragma once

#include <zlib.h>

#include <array>
#include <span>

#include "install/archive_reader.h"

// Raw inflate (no zlib header, as in ZIP) for the members too large to be inflated whole, with
// buffers for a compressed piece and an inflated one. zlib's plain `inflate`, which the picture
// decoder links anyway, rather than its call-back interface, which would add a second inflater's
// code and tables to the program. Kept for all members of an archive.
class Inflater {
 public:
  Inflater() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool IsReady() const { return ready_; }
  // Ready for a member's data from its start.
  bool Restart() { return ready_ && inflateReset(&stream_) == Z_OK; }
  z_stream& Stream() { return stream_; }
  std::span<unsigned char> Input() { return input_; }
  std::span<unsigned char> Output() { return output_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
  std::array<unsigned char, kMaxPieceSize> input_;   // left unset: written before it is read
  std::array<unsigned char, kMaxPieceSize> output_;  // likewise
};
