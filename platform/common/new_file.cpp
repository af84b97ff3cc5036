// What NewFile is on every system; each system's file layer places and discards it.
#include <utility>

#include "platform/files.h"

namespace platform {

NewFile::NewFile(NewFile&& other) noexcept
    : file_(std::move(other.file_)), beside_(std::exchange(other.beside_, std::nullopt)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    Discard();
    file_ = std::move(other.file_);
    beside_ = std::exchange(other.beside_, std::nullopt);
  }
  return *this;
}

NewFile::~NewFile() {
  Discard();
}

}  // namespace platform
