#pragma once

#include <optional>

// A test layer can stand beneath the file layer: each operation that changes what is on the disk
// asks it first, and it may refuse the operation as the system would (a full disk, access denied)
// or end the process's effect on the disk at that moment (everything after it refused, as when
// the process is killed: only closing still happens, as the system closes a killed process's
// files). Without such a layer every operation simply runs.
namespace platform {

enum class FileOperation {
  kCreate,         // a new file made (opened for writing)
  kWrite,          // data written to a file
  kFlush,          // a file's or a folder's data sent to the disk
  kRename,         // a file put at a name
  kRemove,         // a name removed
  kCreateFolder,   // a folder made
  kSetTimes,       // a file's times set
  kSetAttributes,  // a file's attributes or delete disposition set
  kLock,           // a lock taken on a file (Linux): a refusal is one for another reason than a
                   // holder, as NFS refuses an exclusive lock on a file open for reading
};

enum class FileFault {
  kDiskFull,
  kAccessDenied,
  kEnded,  // the process was ended: this and every later operation never happen
  // The file system has no such operation at all (Linux: EINVAL, as for a flush where the file
  // system offers none).
  kUnsupported,
  // A flush reported done at once, without waiting for the disk: for tests of what the files hold
  // rather than of what survives a power cut (the archive fuzzer). Only flushes are answered so;
  // any other operation runs.
  kAnsweredAtOnce,
};

class FileFaults {
 public:
  virtual ~FileFaults() = default;
  // Asked before `operation` runs: nothing lets it run.
  virtual std::optional<FileFault> Before(FileOperation operation) = 0;
  // The process number that names the files this process makes beside others: a test that ended
  // a run in process gives the next run another, as a new process would have.
  virtual unsigned long ProcessNumber(unsigned long real) { return real; }
};

// Stands `faults` beneath the file layer (nullptr: none), and forgets which folders were swept of
// leftovers, so that the next run sweeps again as a new process would. For tests only.
void StandBeneathFiles(FileFaults* faults);

// Each system's own error codes for the faults.
struct FaultErrors {
  unsigned long disk_full;
  unsigned long access_denied;
  unsigned long ended;
  unsigned long unsupported;
};

// What the layer asks before an operation: whether it runs, and the error the system would give
// for the fault the test layer chose (none, with `run` false: it is done without reaching the
// disk).
struct FaultAnswer {
  bool run = true;
  std::optional<unsigned long> error;
};
FaultAnswer FaultBefore(FileOperation operation, const FaultErrors& errors);

// The number that names this process's new files.
unsigned long NewFileProcess(unsigned long real);

}  // namespace platform
