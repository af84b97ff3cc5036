#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_data.h"

namespace powercut {

struct Inode;
using InodePtr = std::shared_ptr<Inode>;
using Entries = std::map<std::string, InodePtr, std::less<>>;

// One file, folder or symbolic link. Data and folder entries come twice: as the running system
// sees them and as they stand on the disk (flushed). Everything else is the same in both.
struct Inode {
  enum class Kind { kFile, kFolder, kSymlink };

  Kind kind = Kind::kFile;
  ino_t number = 0;
  mode_t permissions = 0;  // the mode without the type bits
  uid_t uid = 0;
  gid_t gid = 0;
  timespec accessed{};
  timespec modified{};
  timespec changed{};
  nlink_t names = 0;  // the current entries that name a file or link; folders count their own

  FileData data;
  FileData flushed_data;
  Entries entries;
  Entries flushed_entries;
  std::string target;  // a link's

  bool IsFolder() const { return kind == Kind::kFolder; }
};

// What a power cut does to the names that changed since their folder was last flushed.
enum class Names { kKeep, kDrop };

struct Owner {
  uid_t uid = 0;
  gid_t gid = 0;
};

// The whole file system in memory. Paths are the absolute ones FUSE gives ("/", "/a/b"); the
// kernel resolves links itself, so no path here goes through one. Every call that can fail
// returns 0 or a negative errno value, as FUSE wants them.
class MemoryTree {
 public:
  explicit MemoryTree(Owner root_owner);
  MemoryTree(MemoryTree&&) = default;
  MemoryTree& operator=(MemoryTree&&) = default;
  ~MemoryTree();

  int Find(std::string_view path, InodePtr& inode) const;
  void Stat(const Inode& inode, struct stat& status) const;

  int CreateFile(std::string_view path, mode_t mode, Owner owner, InodePtr& file);
  int MakeFolder(std::string_view path, mode_t mode, Owner owner);
  int MakeSymlink(std::string_view target, std::string_view path, Owner owner);
  int Link(std::string_view existing, std::string_view path);
  int Unlink(std::string_view path);
  int RemoveFolder(std::string_view path);
  int Rename(std::string_view from, std::string_view to, unsigned int flags);

  static std::size_t Read(Inode& file, std::size_t offset, std::span<char> out);
  static int Write(Inode& file, std::size_t offset, std::span<const char> bytes);
  static int Truncate(Inode& file, std::size_t size);
  static void ChangeMode(Inode& inode, mode_t mode);
  static void ChangeOwner(Inode& inode, uid_t uid, gid_t gid);
  static void SetTimes(Inode& inode, const timespec times[2]);
  // fsync of a file (its data and size) or fsyncdir of a folder (its entries).
  static void Sync(Inode& inode);

  // Everything a power cut loses is lost: each file's data goes back to its flushed data, and
  // each folder's entries are kept or go back to the flushed ones. What is left is then all on
  // the disk, as a remount finds it.
  void Cut(Names names);

 private:
  // The folder that holds the last component of `path`, and that component.
  int FindParent(std::string_view path, InodePtr& parent, std::string_view& name) const;
  int AddEntry(std::string_view path, const InodePtr& inode);
  InodePtr NewInode(Inode::Kind kind, mode_t mode, Owner owner);

  ino_t last_number_ = 0;  // before root_, which takes the first number
  // Every folder made, to part them at the end: a folder moved out of one never flushed and then
  // one above moved into it name each other, the one through its flushed entries.
  std::vector<std::weak_ptr<Inode>> folders_;
  InodePtr root_;
};

}  // namespace powercut
