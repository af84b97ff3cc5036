#pragma once

#include <zlib.h>

#include <array>
#include <span>

#include "install/archive_reader.h"

// Raw inflate (no zlib header, as in ZIP) through zlib's call-back interface, which inflates
// straight into the window below instead of copying every piece into a window of its own. Kept
// for all members of an archive, with the buffer for the compressed piece being inflated.
class Inflater {
 public:
  Inflater() { ready_ = inflateBackInit(&stream_, MAX_WBITS, window_.data()) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateBackEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool IsReady() const { return ready_; }
  z_stream& Stream() { return stream_; }
  std::span<unsigned char> Input() { return input_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
  std::array<unsigned char, 1u << MAX_WBITS> window_;  // left unset: written before it is read
  std::array<unsigned char, kMaxPieceSize> input_;
};
