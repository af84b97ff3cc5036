// What NewFile is on every system; each system's file layer flushes, places and discards it.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace platform {

NewFile::NewFile(NewFile&& other) noexcept
    : file_(std::move(other.file_)),
      beside_(std::exchange(other.beside_, std::nullopt)),
      unhinted_(std::exchange(other.unhinted_, 0)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    Discard();
    file_ = std::move(other.file_);
    beside_ = std::exchange(other.beside_, std::nullopt);
    unhinted_ = std::exchange(other.unhinted_, 0);
  }
  return *this;
}

NewFile::~NewFile() {
  Discard();
}

bool NewFile::Place() {
  return PlaceTogether(std::span(this, 1));
}

namespace {

// Runs `flush(i)` for every i below `count`, up to `at_once` at a time; `flushed[i]` says how each
// went.
template <typename Flush>
void FlushEach(std::size_t count, std::size_t at_once, std::vector<char>& flushed,
               const Flush& flush) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) flushed[i] = flush(i);
  };
  // Plain threads joined by hand: a jthread's stop state brings a few KB into the Windows program.
  struct Helpers {
    std::vector<std::thread> threads;
    ~Helpers() {
      for (std::thread& helper : threads) helper.join();
    }
  } helpers;
  const std::size_t threads = std::clamp<std::size_t>(at_once, 1, count);
  helpers.threads.reserve(threads - 1);
  for (std::size_t i = 1; i < threads; ++i) helpers.threads.emplace_back(work);
  work();
}  // the helpers are joined here

}  // namespace

bool PlaceTogether(std::span<NewFile> files, std::size_t* placed) {
  if (placed != nullptr) *placed = 0;
  if (files.empty()) return true;
  // A few files are flushed one after another, as cheaply as any other way: a flush of the whole
  // file system would also wait for other programs' data, and threads cost more to start (under
  // Wine, a good part of a small installation) than they save.
  constexpr std::size_t kManyFiles = 16;
  const bool many = files.size() >= kManyFiles;
  std::vector<char> flushed(files.size(), 1);
  if (!many || !NewFile::FlushTogether(files)) {
    FlushEach(files.size(), many ? NewFile::kFlushesAtOnce : 1, flushed,
              [&files](std::size_t i) { return files[i].FlushData(); });
  }

  bool whole = true;
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!whole || !flushed[i]) {  // this one failed, or one before it did: its name stays as it was
      files[i].Discard();
      whole = false;
      continue;
    }
    std::string folder;
    bool at_name = false;
    const bool taken = files[i].TakeName(folder, at_name);
    if (at_name && placed != nullptr) ++*placed;  // even when a step after the rename failed
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(std::move(folder));
    }
    whole = whole && taken;
  }
  for (const std::string& folder : folders) whole = NewFile::FlushFolder(folder) && whole;
  return whole;
}

}  // namespace platform
