#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

// What the file system keeps about a file beside its bytes, read the system's own way.
namespace test_support {

// A moment as seconds and nanoseconds since 1970-01-01 00:00 UTC.
struct Stamp {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};

struct FileStamps {
  Stamp last_write;
  Stamp last_access;
};

#ifdef _WIN32

// Worked out here rather than by the code under test: 100-ns ticks since 1601-01-01, which lies
// 11644473600 s before 1970.
inline Stamp ToStamp(const FILETIME& time) {
  const auto ticks =
      static_cast<std::int64_t>(std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  std::int64_t seconds = ticks / kTicksPerSecond;
  std::int64_t rest = ticks % kTicksPerSecond;
  return Stamp{seconds - kSecondsFrom1601To1970, rest * 100};
}

inline std::optional<FileStamps> ReadStamps(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return FileStamps{ToStamp(data.ftLastWriteTime), ToStamp(data.ftLastAccessTime)};
}

inline DWORD Attributes(const std::filesystem::path& path) {
  return GetFileAttributesW(path.c_str());
}

// Writable: without the read-only attribute.
inline bool IsWritable(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

#else

inline std::optional<FileStamps> ReadStamps(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileStamps{Stamp{status.st_mtim.tv_sec, status.st_mtim.tv_nsec},
                    Stamp{status.st_atim.tv_sec, status.st_atim.tv_nsec}};
}

// Writable: with a write permission bit, which the layer takes for the read-only attribute.
inline bool IsWritable(const std::filesystem::path& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && (status.st_mode & 0222) != 0;
}

#endif

}  // namespace test_support
