// The floor of the durable way under Windows, for comparison with the extraction of many files:
// every file of the tree SOURCE (read into memory before the clock starts, so nothing is inflated,
// checked or read from an archive) is made beside its name in DESTINATION by four threads, given
// its times; the files are flushed eight at once; then one thread gives each its name by its
// handle, in order, replacing what stands there, and closes it. No delete disposition, no bound
// on the files beside their names. Prints the microseconds it took.
//   durable-floor-windows.exe SOURCE DESTINATION
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Entry {
  std::wstring name;  // relative to the tree's root
  std::string bytes;
  bool folder = false;
};

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

bool ReadBytes(const std::wstring& path, std::string& bytes) {
  const Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (file.Get() == INVALID_HANDLE_VALUE || !GetFileSizeEx(file.Get(), &size)) return false;
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  return bytes.empty() ||
         (ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
          read == bytes.size());
}

bool ReadTree(const std::wstring& root, const std::wstring& below, std::vector<Entry>& entries) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((root + below + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool read = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    Entry entry{below + name, {}, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
    if (entry.folder) {
      entries.push_back(entry);
      read = read && ReadTree(root, entry.name + L"\\", entries);
    } else {
      read = read && ReadBytes(root + entry.name, entry.bytes);
      entries.push_back(std::move(entry));
    }
  } while (read && FindNextFileW(search, &found));
  FindClose(search);
  return read;
}

// Runs `work(i)` for every i below `count` on `threads` threads at once.
template <typename Work>
void OnThreads(std::size_t count, int threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  const auto some = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) helpers.emplace_back(some);
  some();
  for (std::thread& helper : helpers) helper.join();
}

bool TakeName(HANDLE file, const std::wstring& name) {
  std::vector<std::byte> room(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(room.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), rename->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                    static_cast<DWORD>(room.size())) != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: durable-floor-windows.exe SOURCE DESTINATION\n");
    return 2;
  }
  std::vector<Entry> entries;
  if (!ReadTree(std::wstring(argv[1]) + L"\\", L"", entries)) return 1;
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });  // folders first
  const std::wstring destination = std::wstring(argv[2]) + L"\\";
  LARGE_INTEGER frequency{}, start{}, end{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);

  CreateDirectoryW(argv[2], nullptr);  // may be there already, as may the folders below
  std::vector<const Entry*> files;
  for (const Entry& entry : entries) {
    if (!entry.folder) {
      files.push_back(&entry);
    } else {
      CreateDirectoryW((destination + entry.name).c_str(), nullptr);
    }
  }
  std::vector<Handle> made(files.size());
  std::atomic<bool> failed{false};
  OnThreads(files.size(), 4, [&](std::size_t i) {
    made[i] =
        Handle(CreateFileW((destination + files[i]->name + L".new").c_str(), GENERIC_WRITE | DELETE,
                           0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    FILETIME time{0xd53e8000u, 0x01d9f7a0u};
    if (made[i].Get() == INVALID_HANDLE_VALUE ||
        !WriteFile(made[i].Get(), files[i]->bytes.data(),
                   static_cast<DWORD>(files[i]->bytes.size()), &written, nullptr) ||
        written != files[i]->bytes.size() || !SetFileTime(made[i].Get(), &time, &time, &time)) {
      failed = true;
    }
  });
  OnThreads(files.size(), 8, [&](std::size_t i) {
    if (!FlushFileBuffers(made[i].Get())) failed = true;
  });
  for (std::size_t i = 0; i < files.size() && !failed; ++i) {
    if (!TakeName(made[i].Get(), destination + files[i]->name)) failed = true;
    made[i] = Handle();
  }
  if (failed) return 1;

  QueryPerformanceCounter(&end);
  std::printf("%lld\n", (end.QuadPart - start.QuadPart) * 1'000'000 / frequency.QuadPart);
  return 0;
}
