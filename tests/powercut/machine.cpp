/*
 * Serves two threads under one mutex: the one that calls Hold for each operation, and the watcher,
 * which calls it when the control pipe becomes readable. Hold runs the waiting commands before it
 * hands over the lock, and Admit then counts a change and may set off the automatic cut. Both
 * kinds of cut end in CutPower, which alone turns the machine off. The status file is written at
 * the start and again after each counted change and each known command.
 */
#include "machine.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>

#include <iostream>

namespace powercut {

Machine::Machine(MemoryTree tree, AutomaticCut automatic, std::optional<ControlFifo> control,
                 std::optional<StatusFile> status)
    : tree_(std::move(tree)),
      automatic_(automatic),
      control_(std::move(control)),
      status_(std::move(status)) {
  WriteStatus();
  if (!control_) return;
  // The watcher takes no signal: one that ends the file system must reach the thread that serves
  // it, which is interrupted in its wait for the kernel.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  // A new thread inherits its creator's signal mask, so the signals are blocked before this line
  // and the old mask is put back only after it.
  watcher_ = std::jthread([this](std::stop_token stop) { WatchControl(stop); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

std::unique_lock<std::mutex> Machine::Hold() {
  std::unique_lock lock(mutex_);
  TakeCommands();
  return lock;
}

int Machine::Admit(Operation operation) {
  if (!on_) return -EIO;
  if (operation == Operation::kLook) return 0;
  ++changes_;
  // The count goes up first: with `at` 3, two changes are served and the third cuts the power and
  // is refused. An `at` of 0 matches none, as the count is at least 1 here.
  if (changes_ == automatic_.at) {
    CutPower(automatic_.names);
  }
  WriteStatus();
  return on_ ? 0 : -EIO;
}

std::uint64_t Machine::OpenHandle(InodePtr inode) {
  handles_.emplace(++last_handle_, std::move(inode));
  return last_handle_;
}

InodePtr Machine::Handle(std::uint64_t handle) const {
  const auto found = handles_.find(handle);
  return found == handles_.end() ? nullptr : found->second;
}

void Machine::CloseHandle(std::uint64_t handle) {
  handles_.erase(handle);
}

void Machine::TakeCommands() {
  if (!control_) return;
  for (const auto& line : control_->TakeLines()) Execute(line);
}

void Machine::Execute(std::string_view command) {
  while (!command.empty() && (command.back() == '\r' || command.back() == ' ')) {
    command.remove_suffix(1);
  }
  if (command == "cut keep-names" || command == "cut drop-names") {
    if (on_) CutPower(command == "cut keep-names" ? Names::kKeep : Names::kDrop);
  } else if (command == "resume") {
    if (!on_) std::cerr << "powercut-fs: resumed\n";
    on_ = true;
  } else {
    std::cerr << "powercut-fs: unknown command \"" << command << "\"\n";
    return;
  }
  WriteStatus();
}

void Machine::CutPower(Names names) {
  tree_.Cut(names);
  // last_handle_ isn't reset, so a handle from before the cut can't come to name a file opened
  // later.
  handles_.clear();
  on_ = false;
  std::cerr << "powercut-fs: power cut (" << (names == Names::kKeep ? "keep" : "drop")
            << "-names) after " << changes_ << " changes\n";
}

void Machine::WriteStatus() const {
  if (status_) status_->Write(changes_, on_);
}

void Machine::WatchControl(std::stop_token stop) {
  while (!stop.stop_requested()) {
    // The returned lock is a temporary and is released at once; running the commands inside Hold
    // is all that is wanted.
    if (control_->WaitReadable(100)) Hold();
  }
}

}  // namespace powercut
