/*
 * Collects small pieces in a buffer and passes large ones straight to the file.
 */
#include "install/gathered_writes.h"

bool GatheredWrites::Add(std::span<const unsigned char> piece) {
  // Emptying the buffer first keeps the bytes in order when a large piece then bypasses it.
  if (buffer_.size() + piece.size() > kGatheredSize && !Finish()) return false;
  if (piece.size() >= kGatheredSize) return file_.Write(piece.data(), piece.size());
  buffer_.insert(buffer_.end(), piece.begin(), piece.end());
  return true;
}

bool GatheredWrites::Finish() {
  if (buffer_.empty()) return true;
  const bool written = file_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
  return written;
}
