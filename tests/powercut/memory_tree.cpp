/*
 * Keeps a tree of shared inodes whose data and folder entries exist in a current and a flushed
 * copy. Operations on a path find the folder through Find or FindParent, change its current
 * entries only and stamp its times. Sync copies the current side over the flushed one, and Cut
 * walks the tree from the root to make the two sides agree again. An inode lives as long as an
 * entry on either side, or a pointer held outside, refers to it. Nothing here locks, so callers
 * have to take turns.
 */
#include "memory_tree.h"

#include <errno.h>
#include <stdio.h>  // RENAME_NOREPLACE
#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace powercut {
namespace {

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// A change of a folder's entries.
void Touch(Inode& folder) {
  folder.modified = folder.changed = Now();
}

}  // namespace

MemoryTree::MemoryTree(Owner root_owner)
    : root_(NewInode(Inode::Kind::kFolder, 0755, root_owner)) {}

// Folders that name each other hold shared pointers in a circle and would never be freed, so the
// entries of each one still alive are cleared. The locked pointer keeps a folder alive while this
// happens. A tree that was moved from has an empty list and leaves the folders to its successor.
MemoryTree::~MemoryTree() {
  for (const auto& weak : folders_) {
    if (const auto folder = weak.lock()) {
      folder->entries.clear();
      folder->flushed_entries.clear();
    }
  }
}

// Slashes are skipped one by one, so both "/" and the empty path give the root; FindParent relies
// on the latter for "/a". Anything but a folder in the middle of a path, a link included, gives
// -ENOTDIR. `inode` is set only on success.
int MemoryTree::Find(std::string_view path, InodePtr& inode) const {
  InodePtr current = root_;
  std::size_t start = 0;
  while (start < path.size()) {
    if (path[start] == '/') {
      ++start;
      continue;
    }
    // The last component has no slash after it, and the minimum turns npos into the path's end. In
    // "/a/b" the components are the ranges 1 to 2 and 3 to 4.
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (!current->IsFolder()) return -ENOTDIR;
    const auto entry = current->entries.find(path.substr(start, end - start));
    if (entry == current->entries.end()) return -ENOENT;
    current = entry->second;
    start = end;
  }
  inode = std::move(current);
  return 0;
}

// For "/a/b/" the trailing slash goes, the parent is "/a" and the name is "b". The name is a view
// into the caller's path and lives no longer than that does.
int MemoryTree::FindParent(std::string_view path, InodePtr& parent, std::string_view& name) const {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return -EINVAL;
  name = path.substr(slash + 1);
  if (name.empty()) return -EBUSY;  // the root itself
  if (const int error = Find(path.substr(0, slash), parent); error != 0) return error;
  return parent->IsFolder() ? 0 : -ENOTDIR;
}

void MemoryTree::Stat(const Inode& inode, struct stat& status) const {
  status = {};
  status.st_ino = inode.number;
  status.st_uid = inode.uid;
  status.st_gid = inode.gid;
  status.st_atim = inode.accessed;
  status.st_mtim = inode.modified;
  status.st_ctim = inode.changed;
  status.st_blksize = 4096;
  switch (inode.kind) {
    case Inode::Kind::kFile:
      status.st_mode = S_IFREG | inode.permissions;
      status.st_nlink = inode.names;
      status.st_size = static_cast<off_t>(inode.data.Size());
      break;
    case Inode::Kind::kSymlink:
      status.st_mode = S_IFLNK | inode.permissions;
      status.st_nlink = inode.names;
      status.st_size = static_cast<off_t>(inode.target.size());
      break;
    case Inode::Kind::kFolder:
      status.st_mode = S_IFDIR | inode.permissions;
      // A folder is linked by its own name, by its "." and by the ".." of each subfolder: one that
      // holds two folders and a file has 4 links.
      status.st_nlink =
          2 + std::count_if(inode.entries.begin(), inode.entries.end(),
                            [](const auto& entry) { return entry.second->IsFolder(); });
      status.st_size = 4096;
      break;
  }
  // Blocks are units of 512 bytes whatever st_blksize says, rounded up: 513 bytes take 2 blocks,
  // and a folder's 4096 take 8.
  status.st_blocks = (status.st_size + 511) / 512;
}

InodePtr MemoryTree::NewInode(Inode::Kind kind, mode_t mode, Owner owner) {
  auto inode = std::make_shared<Inode>();
  inode->kind = kind;
  inode->number = ++last_number_;
  inode->permissions = mode & 07777;
  inode->uid = owner.uid;
  inode->gid = owner.gid;
  inode->accessed = inode->modified = inode->changed = Now();
  // Only folders have entries and can form a circle, so only they are listed. The pointers are
  // weak, so that the list doesn't keep a removed folder alive.
  if (kind == Inode::Kind::kFolder) folders_.push_back(inode);
  return inode;
}

// Every check comes before the first change, so on an error the tree and the link count are as
// they were, and an inode just made for this entry goes away with its last pointer. Its number
// isn't given out again.
int MemoryTree::AddEntry(std::string_view path, const InodePtr& inode) {
  InodePtr parent;
  std::string_view name;
  if (const int error = FindParent(path, parent, name); error != 0) return error;
  if (parent->entries.contains(name)) return -EEXIST;
  parent->entries.emplace(std::string(name), inode);
  if (!inode->IsFolder()) ++inode->names;
  Touch(*parent);
  return 0;
}

int MemoryTree::CreateFile(std::string_view path, mode_t mode, Owner owner, InodePtr& file) {
  auto created = NewInode(Inode::Kind::kFile, mode, owner);
  if (const int error = AddEntry(path, created); error != 0) return error;
  file = std::move(created);
  return 0;
}

int MemoryTree::MakeFolder(std::string_view path, mode_t mode, Owner owner) {
  return AddEntry(path, NewInode(Inode::Kind::kFolder, mode, owner));
}

int MemoryTree::MakeSymlink(std::string_view target, std::string_view path, Owner owner) {
  auto link = NewInode(Inode::Kind::kSymlink, 0777, owner);
  link->target = target;
  return AddEntry(path, link);
}

int MemoryTree::Link(std::string_view existing, std::string_view path) {
  InodePtr inode;
  if (const int error = Find(existing, inode); error != 0) return error;
  // Folders get no second name: their entries aren't counted in `names`, and a folder linked below
  // itself would make the tree a circle.
  if (inode->IsFolder()) return -EPERM;
  if (const int error = AddEntry(path, inode); error != 0) return error;
  inode->changed = Now();
  return 0;
}

int MemoryTree::Unlink(std::string_view path) {
  InodePtr parent;
  std::string_view name;
  if (const int error = FindParent(path, parent, name); error != 0) return error;
  const auto entry = parent->entries.find(name);
  if (entry == parent->entries.end()) return -ENOENT;
  Inode& inode = *entry->second;
  if (inode.IsFolder()) return -EISDIR;
  // The count and the time are set before the entry is erased, because the entry may hold the last
  // pointer to the inode. An inode whose count falls to 0 lives on while a flushed entry or an
  // open handle has it.
  --inode.names;
  inode.changed = Now();
  parent->entries.erase(entry);
  Touch(*parent);
  return 0;
}

int MemoryTree::RemoveFolder(std::string_view path) {
  InodePtr parent;
  std::string_view name;
  if (const int error = FindParent(path, parent, name); error != 0) return error;
  const auto entry = parent->entries.find(name);
  if (entry == parent->entries.end()) return -ENOENT;
  if (!entry->second->IsFolder()) return -ENOTDIR;
  // Only the current entries count. A folder whose files were removed but which wasn't flushed
  // since can go, and a cut that drops names may bring it back with them.
  if (!entry->second->entries.empty()) return -ENOTEMPTY;
  parent->entries.erase(entry);
  Touch(*parent);
  return 0;
}

int MemoryTree::Rename(std::string_view from, std::string_view to, unsigned int flags) {
  // Swapping two names (RENAME_EXCHANGE) is not needed by anything that runs here.
  if ((flags & ~static_cast<unsigned int>(RENAME_NOREPLACE)) != 0) return -EINVAL;
  InodePtr from_parent;
  InodePtr to_parent;
  std::string_view from_name;
  std::string_view to_name;
  if (const int error = FindParent(from, from_parent, from_name); error != 0) return error;
  if (const int error = FindParent(to, to_parent, to_name); error != 0) return error;
  const auto source_entry = from_parent->entries.find(from_name);
  if (source_entry == from_parent->entries.end()) return -ENOENT;
  const InodePtr source = source_entry->second;
  // Moving "/a" to "/a/b" would cut the folder off from the root and make it its own descendant.
  // The slash is compared too, so that "/a" can still become "/ab".
  if (source->IsFolder() && to.size() > from.size() && to.starts_with(from) &&
      to[from.size()] == '/') {
    return -EINVAL;  // into itself
  }
  const auto target_entry = to_parent->entries.find(to_name);
  if (target_entry != to_parent->entries.end()) {
    const Inode& target = *target_entry->second;
    // Two names of one file: rename succeeds and leaves both in place, as POSIX wants.
    if (&target == source.get()) return 0;
    if ((flags & RENAME_NOREPLACE) != 0) return -EEXIST;
    if (source->IsFolder() && !target.IsFolder()) return -ENOTDIR;
    if (!source->IsFolder() && target.IsFolder()) return -EISDIR;
    if (target.IsFolder() && !target.entries.empty()) return -ENOTEMPTY;
    // The replaced file loses a name. The source's count stays as it is, since it gains one name
    // here and loses the old one below.
    if (!target.IsFolder()) --target_entry->second->names;
    target_entry->second = source;
  } else {
    to_parent->entries.emplace(std::string(to_name), source);
  }
  // Looked up again: the insertion above may have been into the same folder.
  from_parent->entries.erase(from_parent->entries.find(from_name));
  source->changed = Now();
  Touch(*from_parent);
  Touch(*to_parent);
  return 0;
}

std::size_t MemoryTree::Read(Inode& file, std::size_t offset, std::span<char> out) {
  return file.data.Read(offset, out);
}

int MemoryTree::Write(Inode& file, std::size_t offset, std::span<const char> bytes) {
  if (file.IsFolder()) return -EISDIR;
  file.data.Write(offset, bytes);
  file.modified = file.changed = Now();
  return 0;
}

int MemoryTree::Truncate(Inode& file, std::size_t size) {
  if (file.IsFolder()) return -EISDIR;
  if (file.kind != Inode::Kind::kFile) return -EINVAL;
  file.data.Resize(size);
  file.modified = file.changed = Now();
  return 0;
}

void MemoryTree::ChangeMode(Inode& inode, mode_t mode) {
  inode.permissions = mode & 07777;
  inode.changed = Now();
}

void MemoryTree::ChangeOwner(Inode& inode, uid_t uid, gid_t gid) {
  // An id of -1 means "leave it", as in chown; the change time is stamped even when both are -1.
  if (uid != static_cast<uid_t>(-1)) inode.uid = uid;
  if (gid != static_cast<gid_t>(-1)) inode.gid = gid;
  inode.changed = Now();
}

void MemoryTree::SetTimes(Inode& inode, const timespec times[2]) {
  const timespec now = Now();
  const auto pick = [&](const timespec& given, timespec& field) {
    // Each time is chosen by its nanoseconds field: UTIME_OMIT keeps the old value, UTIME_NOW
    // takes the one reading made above, so that both times and the change time agree.
    if (given.tv_nsec == UTIME_OMIT) return;
    field = given.tv_nsec == UTIME_NOW ? now : given;
  };
  if (times == nullptr) {
    inode.accessed = inode.modified = now;
  } else {
    pick(times[0], inode.accessed);
    pick(times[1], inode.modified);
  }
  inode.changed = now;
}

// Copying a folder's entries copies pointers, not what they point to. So flushing a folder secures
// its names but not the data of its files, and flushing a file secures its data but not its name.
void MemoryTree::Sync(Inode& inode) {
  if (inode.IsFolder()) {
    inode.flushed_entries = inode.entries;
  } else {
    inode.flushed_data = inode.data;
  }
}

void MemoryTree::Cut(Names names) {
  // A walk from the root over the entries that survive. Under kDrop that reaches what only a
  // flushed entry still names (a file replaced by a rename in a folder never flushed), and its
  // link counts are counted anew. Each inode is visited once, however many names it has.
  std::unordered_set<const Inode*> seen{root_.get()};
  std::vector<Inode*> folders{root_.get()};
  while (!folders.empty()) {
    Inode& folder = *folders.back();
    folders.pop_back();
    if (names == Names::kDrop) {
      // This has to come before the loop below, which must follow the surviving entries. From here
      // both sides of the folder hold its children, so the plain pointers kept for the walk stay
      // valid.
      folder.entries = folder.flushed_entries;
    } else {
      folder.flushed_entries = folder.entries;
    }
    for (const auto& [name, child] : folder.entries) {
      const bool first = seen.insert(child.get()).second;
      if (child->IsFolder()) {
        if (first) folders.push_back(child.get());
        continue;
      }
      if (first) {
        // Data goes back under both kinds of cut; with kKeep a new file that was never flushed
        // keeps its name but not what was written to it.
        child->data = child->flushed_data;
        // The count starts from 0 at the first visit and grows by one with each surviving name: a
        // file with two names, one of them in a folder never flushed, ends at 1. With kKeep no
        // name changes, so the old count still holds.
        if (names == Names::kDrop) child->names = 0;
      }
      if (names == Names::kDrop) ++child->names;
    }
  }
}

}  // namespace powercut
