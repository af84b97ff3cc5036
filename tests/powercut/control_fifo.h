#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace powercut {

// A file descriptor closed with its owner.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The named pipe that commands come through, one a line. It is held open for reading and writing
// at once, so that it never reports an end when a writer closes it, and without blocking, so that
// whatever lies in it can be taken at any time.
class ControlFifo {
 public:
  // Makes the pipe if it is missing; throws std::system_error when it can't be opened.
  explicit ControlFifo(const std::filesystem::path& path);

  // The whole lines written so far and not yet taken, without their line ends.
  std::vector<std::string> TakeLines();
  // Waits up to `milliseconds` for something to read.
  bool WaitReadable(int milliseconds) const;

 private:
  UniqueFd fd_;
  std::string pending_;  // a line not yet ended
};

}  // namespace powercut
