/*
 * Connects libfuse's callbacks to the machine and its in-memory tree. Most callbacks go through
 * Serve, which holds the machine, asks it to admit the operation as a look or a change, and only
 * then runs the body on the tree. Results follow libfuse's convention: zero or a byte count for
 * success, a negative errno for failure. Opening or creating stores a handle in `info->fh`; later
 * calls turn it back into an inode through Resolve, until Release closes it.
 */
#include "fuse_binding.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <span>
#include <string_view>

#include "machine.h"

namespace powercut {
namespace {

Machine& TheMachine() {
  // The context belongs to the request being served, so this works only inside a callback.
  return *static_cast<Machine*>(fuse_get_context()->private_data);
}

// The process that made the request becomes the owner of what it creates.
Owner Caller() {
  return {fuse_get_context()->uid, fuse_get_context()->gid};
}

// Runs `body` on the tree once the machine admits the operation.
template <typename Body>
int Serve(Operation operation, Body body) {
  Machine& machine = TheMachine();
  // Named so that it lives until Serve returns and spans both the admission and the body; a
  // temporary would be gone before Admit is called.
  const auto held = machine.Hold();
  // A refused operation returns here, before the body can touch the tree.
  if (const int refused = machine.Admit(operation); refused != 0) return refused;
  return body(machine);
}

// The inode an operation is about: its open handle's when it has one (the path is then null for
// a file already unlinked), else the one at `path`.
int Resolve(Machine& machine, const char* path, const fuse_file_info* info, InodePtr& inode) {
  if (info != nullptr) {
    inode = machine.Handle(info->fh);
    return inode ? 0 : -EIO;  // a handle from before a cut
  }
  return machine.Tree().Find(path, inode);
}

void* Init(fuse_conn_info* connection, fuse_config* config) {
  // Inode numbers come from the tree's own Stat instead of being made up by libfuse.
  config->use_ino = 1;
  // Lets libfuse pass a null path where a handle is given, which is why Read, Write and the other
  // handle callbacks ignore theirs.
  config->nullpath_ok = 1;
  // An unlinked file that is still open is removed at once, not renamed to a hidden file, which
  // would add a rename to the operations the tree sees. The open handle still leads to the inode.
  config->hard_remove = 1;
  // With no time to live, names and attributes are asked for again instead of being answered from
  // what the kernel remembered before a cut.
  config->entry_timeout = 0;
  config->attr_timeout = 0;
  config->negative_timeout = 0;
  // Writes must reach the tree when they are made, not when the kernel's cache lets them go.
  connection->want &= ~FUSE_CAP_WRITEBACK_CACHE;
  // libfuse makes this the private data of later calls; returning anything else would break
  // TheMachine.
  return fuse_get_context()->private_data;
}

int GetAttributes(const char* path, struct stat* status, fuse_file_info* info) {
  return Serve(Operation::kLook, [&](Machine& machine) {
    InodePtr inode;
    if (const int error = Resolve(machine, path, info, inode); error != 0) return error;
    machine.Tree().Stat(*inode, *status);
    return 0;
  });
}

// Only existence is checked; the requested permissions are ignored.
int Access(const char* path, int) {
  return Serve(Operation::kLook, [&](Machine& machine) {
    InodePtr inode;
    return machine.Tree().Find(path, inode);
  });
}

int ReadLink(const char* path, char* buffer, size_t size) {
  return Serve(Operation::kLook, [&](Machine& machine) {
    InodePtr inode;
    if (const int error = machine.Tree().Find(path, inode); error != 0) return error;
    if (inode->kind != Inode::Kind::kSymlink) return -EINVAL;
    // Without this, `size - 1` below would wrap around to a huge number.
    if (size == 0) return -EINVAL;
    // The buffer's size includes the terminating null, and a longer target is cut: with size 5,
    // "abcdef" becomes "abcd".
    const std::size_t length = std::min(size - 1, inode->target.size());
    memcpy(buffer, inode->target.data(), length);
    buffer[length] = '\0';
    return 0;
  });
}

int MakeNode(const char* path, mode_t mode, dev_t) {
  return Serve(Operation::kChange, [&](Machine& machine) {
    if (!S_ISREG(mode)) return -EPERM;  // no devices, pipes or sockets here
    // CreateFile hands back the inode, but mknod opens nothing, so it is dropped here; Create is
    // the variant that keeps it.
    InodePtr file;
    return machine.Tree().CreateFile(path, mode, Caller(), file);
  });
}

int MakeFolder(const char* path, mode_t mode) {
  return Serve(Operation::kChange,
               [&](Machine& machine) { return machine.Tree().MakeFolder(path, mode, Caller()); });
}

int Unlink(const char* path) {
  return Serve(Operation::kChange, [&](Machine& machine) { return machine.Tree().Unlink(path); });
}

int RemoveFolder(const char* path) {
  return Serve(Operation::kChange,
               [&](Machine& machine) { return machine.Tree().RemoveFolder(path); });
}

int MakeSymlink(const char* target, const char* path) {
  return Serve(Operation::kChange, [&](Machine& machine) {
    return machine.Tree().MakeSymlink(target, path, Caller());
  });
}

int Rename(const char* from, const char* to, unsigned int flags) {
  // The flags go on unchanged, so the tree decides what to do about cases such as an existing
  // target that must not be replaced.
  return Serve(Operation::kChange,
               [&](Machine& machine) { return machine.Tree().Rename(from, to, flags); });
}

int Link(const char* existing, const char* path) {
  return Serve(Operation::kChange,
               [&](Machine& machine) { return machine.Tree().Link(existing, path); });
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info* info) {
  return Serve(Operation::kChange, [&](Machine& machine) {
    InodePtr inode;
    if (const int error = Resolve(machine, path, info, inode); error != 0) return error;
    MemoryTree::ChangeMode(*inode, mode);
    return 0;
  });
}

// Not one of the counted changes: nothing that runs here depends on owners.
int ChangeOwner(const char* path, uid_t uid, gid_t gid, fuse_file_info* info) {
  return Serve(Operation::kLook, [&](Machine& machine) {
    InodePtr inode;
    if (const int error = Resolve(machine, path, info, inode); error != 0) return error;
    MemoryTree::ChangeOwner(*inode, uid, gid);
    return 0;
  });
}

int Truncate(const char* path, off_t size, fuse_file_info* info) {
  return Serve(Operation::kChange, [&](Machine& machine) {
    InodePtr inode;
    if (const int error = Resolve(machine, path, info, inode); error != 0) return error;
    // Tested before the cast, which would turn -1 into the largest possible size.
    if (size < 0) return -EINVAL;
    return MemoryTree::Truncate(*inode, static_cast<std::size_t>(size));
  });
}

int SetTimes(const char* path, const timespec times[2], fuse_file_info* info) {
  return Serve(Operation::kChange, [&](Machine& machine) {
    InodePtr inode;
    if (const int error = Resolve(machine, path, info, inode); error != 0) return error;
    MemoryTree::SetTimes(*inode, times);
    return 0;
  });
}

// Every read and write goes to the tree (direct I/O): the kernel's page cache would keep data
// the tree has lost in a cut, and send writes at times of its own choosing.
void UseDirectIo(fuse_file_info& info) {
  info.direct_io = 1;
  info.keep_cache = 0;
}

int Open(const char* path, fuse_file_info* info) {
  // The kernel hands O_TRUNC to open (atomic_o_trunc) instead of a truncate before it.
  const bool truncates = (info->flags & O_TRUNC) != 0;
  // An open that empties the file alters the tree, so it has to be admitted as a change; a plain
  // open is only a look.
  return Serve(truncates ? Operation::kChange : Operation::kLook, [&](Machine& machine) {
    InodePtr inode;
    if (const int error = machine.Tree().Find(path, inode); error != 0) return error;
    if (inode->IsFolder()) return -EISDIR;
    // Done before a handle exists, so a failure leaves no handle behind that no release would ever
    // close.
    if (truncates) {
      if (const int error = MemoryTree::Truncate(*inode, 0); error != 0) return error;
    }
    // The inode is moved into the handle, so `inode` must not be used after this line.
    info->fh = machine.OpenHandle(std::move(inode));
    UseDirectIo(*info);
    return 0;
  });
}

int Create(const char* path, mode_t mode, fuse_file_info* info) {
  // Creating and opening share one admission, so the machine can't refuse the open after the file
  // has been made.
  return Serve(Operation::kChange, [&](Machine& machine) {
    InodePtr file;
    if (const int error = machine.Tree().CreateFile(path, mode, Caller(), file); error != 0) {
      return error;
    }
    info->fh = machine.OpenHandle(std::move(file));
    UseDirectIo(*info);
    return 0;
  });
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
  return Serve(Operation::kLook, [&](Machine& machine) {
    InodePtr inode;
    if (const int error = Resolve(machine, nullptr, info, inode); error != 0) return error;
    if (offset < 0) return -EINVAL;
    // The count may be less than `size`, and zero at the end of the file; with direct I/O the
    // reader gets that count as it is.
    return static_cast<int>(
        MemoryTree::Read(*inode, static_cast<std::size_t>(offset), std::span(buffer, size)));
  });
}

int Write(const char*, const char* bytes, size_t size, off_t offset, fuse_file_info* info) {
  return Serve(Operation::kChange, [&](Machine& machine) {
    InodePtr inode;
    if (const int error = Resolve(machine, nullptr, info, inode); error != 0) return error;
    if (offset < 0) return -EINVAL;
    if (const int error =
            MemoryTree::Write(*inode, static_cast<std::size_t>(offset), std::span(bytes, size));
        error != 0) {
      return error;
    }
    // There are no partial writes: either all the bytes were taken or an error was returned above.
    return static_cast<int>(size);
  });
}

// A disk with plenty of room, whatever is written.
int StatFileSystem(const char*, struct statvfs* status) {
  return Serve(Operation::kLook, [&](Machine&) {
    constexpr unsigned long kBlockSize = 4096;
    // 2^30 / 4096 = 262144 blocks to a GiB, so the disk shows 1048576 blocks, 4 GiB, with half of
    // them free.
    constexpr fsblkcnt_t kGiB = (1u << 30) / kBlockSize;
    *status = {};
    status->f_bsize = kBlockSize;
    status->f_frsize = kBlockSize;
    status->f_blocks = 4 * kGiB;
    status->f_bfree = 2 * kGiB;
    status->f_bavail = 2 * kGiB;
    status->f_files = 1 << 20;
    status->f_ffree = 1 << 19;
    status->f_favail = 1 << 19;
    status->f_namemax = 255;
    return 0;
  });
}

// A close: nothing is cached, so there is nothing to send; it fails like anything else while
// the machine is off.
int Flush(const char*, fuse_file_info* info) {
  // Runs at each close of a descriptor, so one handle may be flushed several times before its
  // single release.
  return Serve(Operation::kLook, [&](Machine& machine) {
    InodePtr inode;
    return Resolve(machine, nullptr, info, inode);
  });
}

// The kernel ignores what a release returns; a handle from before a cut is already gone.
int Release(const char*, fuse_file_info* info) {
  // Serve is bypassed on purpose of order: the machine is held but not asked, so a handle is given
  // up even while operations are being refused.
  Machine& machine = TheMachine();
  const auto held = machine.Hold();
  machine.CloseHandle(info->fh);
  return 0;
}

// The ignored argument tells fdatasync from fsync; both flush the inode in the same way. Being a
// change, a sync is put to the machine for admission like a write.
int Sync(const char*, int, fuse_file_info* info) {
  return Serve(Operation::kChange, [&](Machine& machine) {
    InodePtr inode;
    if (const int error = Resolve(machine, nullptr, info, inode); error != 0) return error;
    MemoryTree::Sync(*inode);
    return 0;
  });
}

int OpenFolder(const char* path, fuse_file_info* info) {
  return Serve(Operation::kLook, [&](Machine& machine) {
    InodePtr inode;
    if (const int error = machine.Tree().Find(path, inode); error != 0) return error;
    if (!inode->IsFolder()) return -ENOTDIR;
    info->fh = machine.OpenHandle(std::move(inode));
    return 0;
  });
}

int ReadFolder(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* info,
               fuse_readdir_flags) {
  return Serve(Operation::kLook, [&](Machine& machine) {
    InodePtr folder;
    if (const int error = Resolve(machine, nullptr, info, folder); error != 0) return error;
    struct stat status {};
    machine.Tree().Stat(*folder, status);
    // Offset 0 tells libfuse that the whole listing comes in one call, which is why the offset
    // parameter is ignored.
    fill(buffer, ".", &status, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    for (const auto& [name, inode] : folder->entries) {
      machine.Tree().Stat(*inode, status);
      // In this mode libfuse enlarges its buffer as needed, so a nonzero result means it couldn't,
      // not that the listing should go on later.
      if (fill(buffer, name.c_str(), &status, 0, fuse_fill_dir_flags{}) != 0) return -ENOMEM;
    }
    return 0;
  });
}

int SyncFolder(const char*, int, fuse_file_info* info) {
  // Folder handles come from OpenHandle just as file handles do, so the same resolving and
  // flushing serves both.
  return Sync(nullptr, 0, info);
}

}  // namespace

const fuse_operations& PowerCutOperations() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. Entries not set below remain null, which tells libfuse that the operation isn't
  // provided.
  static const fuse_operations operations = [] {
    fuse_operations table{};
    table.getattr = GetAttributes;
    table.readlink = ReadLink;
    table.mknod = MakeNode;
    table.mkdir = MakeFolder;
    table.unlink = Unlink;
    table.rmdir = RemoveFolder;
    table.symlink = MakeSymlink;
    table.rename = Rename;
    table.link = Link;
    table.chmod = ChangeMode;
    table.chown = ChangeOwner;
    table.truncate = Truncate;
    table.open = Open;
    table.read = Read;
    table.write = Write;
    table.statfs = StatFileSystem;
    table.flush = Flush;
    table.release = Release;
    table.fsync = Sync;
    table.opendir = OpenFolder;
    table.readdir = ReadFolder;
    // Files and folders share Release, since it needs nothing but the handle.
    table.releasedir = Release;
    table.fsyncdir = SyncFolder;
    table.init = Init;
    table.access = Access;
    table.create = Create;
    table.utimens = SetTimes;
    return table;
  }();
  return operations;
}

}  // namespace powercut
