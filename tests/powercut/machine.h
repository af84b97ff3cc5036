#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "control_fifo.h"
#include "memory_tree.h"
#include "status_file.h"

namespace powercut {

// A cut that comes by itself: at the `at`-th change (1-based; 0 for none).
struct AutomaticCut {
  std::uint64_t at = 0;
  Names names = Names::kDrop;
};

enum class Operation { kLook, kChange };

// The machine that the file system runs on: its tree, whether it is on, the changes counted so
// far, and the open handles. A cut turns it off, and every operation fails with EIO until a
// `resume` turns it on again, with the state the cut left and no handle from before it.
//
// Commands come through the control pipe. Every operation takes what the pipe holds before it is
// served, so a command written before an operation starts has taken effect by then; a thread
// takes them too when no operation comes.
class Machine {
 public:
  Machine(MemoryTree tree, AutomaticCut automatic, std::optional<ControlFifo> control,
          std::optional<StatusFile> status);

  // Holds the machine for one operation.
  std::unique_lock<std::mutex> Hold();
  // Under Hold: 0 when the operation may go on, -EIO when the machine is off or the operation is
  // the one the automatic cut refuses. A change is counted, even when refused.
  int Admit(Operation operation);

  MemoryTree& Tree() { return tree_; }
  std::uint64_t OpenHandle(InodePtr inode);
  // Null for a handle closed or from before a cut.
  InodePtr Handle(std::uint64_t handle) const;
  void CloseHandle(std::uint64_t handle);

 private:
  void TakeCommands();
  void Execute(std::string_view command);
  void CutPower(Names names);
  void WriteStatus() const;
  void WatchControl(std::stop_token stop);

  std::mutex mutex_;
  MemoryTree tree_;
  AutomaticCut automatic_;
  std::optional<ControlFifo> control_;
  std::optional<StatusFile> status_;
  bool on_ = true;
  std::uint64_t changes_ = 0;
  std::map<std::uint64_t, InodePtr> handles_;
  std::uint64_t last_handle_ = 0;
  std::jthread watcher_;  // last: stopped and joined before the rest goes
};

}  // namespace powercut
