// The floor of the durable way of installing files, for comparison with the extraction: every file
// of the tree SOURCE (read into memory before the clock starts, so nothing is inflated, checked or
// read from an archive) is made beside its name in DESTINATION by a few threads at once, locked and
// given its times as the extraction does; one flush of the file system; then one thread renames
// them in order over whatever stands at their names; then one more flush. One group for the whole
// tree: no bound on the files beside their names, which the extraction keeps. Prints the
// microseconds it took.
//   durable-floor SOURCE DESTINATION
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWriters = 4;  // the extraction's own thread and its three helpers

struct Entry {
  std::string name;  // relative to the tree's root
  std::string bytes;
  bool folder = false;
};

class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  int Get() const { return descriptor_; }

 private:
  int descriptor_;
};

std::vector<Entry> ReadTree(const fs::path& source) {
  std::vector<Entry> entries;
  for (const auto& found : fs::recursive_directory_iterator(source)) {
    Entry entry{fs::relative(found.path(), source).string(), {}, found.is_directory()};
    if (!entry.folder) {
      std::ifstream in(found.path(), std::ios::binary);
      entry.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });  // folders first
  return entries;
}

bool MakeBeside(const std::string& name, const Entry& entry, Descriptor& made) {
  made = Descriptor(open((name + ".new").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (made.Get() < 0 || flock(made.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  if (write(made.Get(), entry.bytes.data(), entry.bytes.size()) !=
      static_cast<ssize_t>(entry.bytes.size())) {
    return false;
  }
  const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
  return futimens(made.Get(), times) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: durable-floor SOURCE DESTINATION\n");
    return 2;
  }
  const std::vector<Entry> entries = ReadTree(argv[1]);
  const std::string destination = argv[2];
  const auto start = std::chrono::steady_clock::now();

  fs::create_directories(destination);
  std::vector<const Entry*> files;
  for (const Entry& entry : entries) {
    if (!entry.folder) {
      files.push_back(&entry);
    } else {
      mkdir((destination + "/" + entry.name).c_str(), 0777);  // may be there already
    }
  }
  std::vector<Descriptor> made(files.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const auto write_some = [&] {
    for (std::size_t i = next++; i < files.size(); i = next++) {
      if (!MakeBeside(destination + "/" + files[i]->name, *files[i], made[i])) failed = true;
    }
  };
  {
    std::vector<std::jthread> writers;
    for (int i = 1; i < kWriters; ++i) writers.emplace_back(write_some);
    write_some();
  }
  const Descriptor root(open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (failed || root.Get() < 0 || syncfs(root.Get()) != 0) return 1;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string name = destination + "/" + files[i]->name;
    if (rename((name + ".new").c_str(), name.c_str()) != 0) return 1;
    made[i] = Descriptor();  // closed after its rename, as the extraction closes it
  }
  if (syncfs(root.Get()) != 0) return 1;

  const auto lasted = std::chrono::steady_clock::now() - start;
  std::printf("%lld\n", static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::microseconds>(lasted).count()));
  return 0;
}
