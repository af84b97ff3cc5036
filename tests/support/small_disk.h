#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace test_support {

// A small tmpfs mounted at `point` for the length of a test, where the machine lets us mount one;
// unmounted when it goes, before the temporary folder that holds the point.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& point, const std::string& size) : point_(point) {
    std::filesystem::create_directories(point);
    mounted_ = mount("tmpfs", point.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    error_ = errno;
  }
  ~SmallDisk() {
    if (mounted_) umount2(point_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const char* Error() const { return std::strerror(error_); }
  // Gives the disk another size, keeping what it holds.
  bool Resize(const std::string& size) {
    return mount(nullptr, point_.c_str(), nullptr, MS_REMOUNT, ("size=" + size).c_str()) == 0;
  }

 private:
  std::filesystem::path point_;
  bool mounted_ = false;
  int error_ = 0;
};

}  // namespace test_support
