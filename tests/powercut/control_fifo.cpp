/*
 * Receives text commands through a named pipe. The constructor creates or reuses the pipe,
 * WaitReadable sleeps until bytes arrive, and TakeLines drains them into `pending_` and hands out
 * the finished lines, keeping an unfinished one for the next call.
 */
#include "control_fifo.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <system_error>

namespace powercut {

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its dead number.
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ControlFifo::ControlFifo(const std::filesystem::path& path) {
  // An existing path is accepted here whatever its type; the fstat below sorts out what isn't a
  // pipe.
  if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
    throw std::system_error(errno, std::generic_category(), "mkfifo " + path.string());
  }
  fd_ = UniqueFd(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (fd_.get() < 0) {
    throw std::system_error(errno, std::generic_category(), "open " + path.string());
  }
  struct stat status {};
  if (fstat(fd_.get(), &status) != 0 || !S_ISFIFO(status.st_mode)) {
    throw std::system_error(ENOTSUP, std::generic_category(), path.string() + " is not a FIFO");
  }
}

std::vector<std::string> ControlFifo::TakeLines() {
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t got = read(fd_.get(), buffer.data(), buffer.size());
    if (got > 0) {
      pending_.append(buffer.data(), static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // empty (EAGAIN); the pipe has no end, since it is held open for writing too
    }
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  // With "cut\nre" pending, "cut" is returned and `start` ends at 4, so the erase leaves "re" for
  // the next call.
  for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(pending_.substr(start, end - start));
  }
  pending_.erase(0, start);
  return lines;
}

// False on a timeout and also when poll fails, as when a signal interrupts it. True doesn't
// promise a whole line: TakeLines may still return none.
bool ControlFifo::WaitReadable(int milliseconds) const {
  pollfd watched{.fd = fd_.get(), .events = POLLIN, .revents = 0};
  return poll(&watched, 1, milliseconds) > 0;
}

}  // namespace powercut
