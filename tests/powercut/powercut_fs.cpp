// A file system in memory that can lose power: it keeps what was flushed (fsync, fsyncdir) apart
// from what was not, and a cut throws the latter away. Tests run an installer on it and check
// what a cut at any point leaves. See machine.h for the commands and memory_tree.h for the cut.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "command_line.h"
#include "fuse_binding.h"
#include "machine.h"

namespace {

using namespace powercut;

struct DestroyFuse {
  void operator()(fuse* fs) const { fuse_destroy(fs); }
};

// Undoes a step of setting up the mount when it goes out of scope.
template <typename Undo>
class Undoing {
 public:
  explicit Undoing(Undo undo) : undo_(std::move(undo)) {}
  ~Undoing() { undo_(); }
  Undoing(const Undoing&) = delete;
  Undoing& operator=(const Undoing&) = delete;

 private:
  Undo undo_;
};

// Mounts the file system and serves it on this one thread (the machine is held whole by each
// operation anyway) until it is unmounted or a signal ends it; true when it ended that way.
bool Serve(const Settings& settings, Machine& machine) {
  // Others may use the mount where root mounts it (a Wine prefix's user, say).
  std::string options = "fsname=powercut-fs,subtype=powercut";
  if (geteuid() == 0) options += ",allow_other";
  std::string program = "powercut-fs";
  std::string option_flag = "-o";
  std::array<char*, 3> argv = {program.data(), option_flag.data(), options.data()};
  fuse_args args = FUSE_ARGS_INIT(static_cast<int>(argv.size()), argv.data());
  const Undoing free_args([&args] { fuse_opt_free_args(&args); });

  const std::unique_ptr<fuse, DestroyFuse> fs(
      fuse_new(&args, &PowerCutOperations(), sizeof(fuse_operations), &machine));
  if (!fs) return false;
  if (fuse_mount(fs.get(), settings.mount_point.c_str()) != 0) return false;
  const Undoing unmount([&fs] { fuse_unmount(fs.get()); });
  fuse_session* session = fuse_get_session(fs.get());
  if (fuse_set_signal_handlers(session) != 0) return false;
  const Undoing remove_handlers([session] { fuse_remove_signal_handlers(session); });

  const int ended = fuse_loop(fs.get());
  return ended == 0 || ended == SIGTERM || ended == SIGINT || ended == SIGHUP;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string error;
  const auto settings = ParseCommandLine(argc, argv, error);
  if (!settings) {
    std::cerr << "powercut-fs: " << error << '\n' << kUsage << '\n';
    return 2;
  }
  std::optional<ControlFifo> control;
  if (!settings->control.empty()) {
    try {
      control.emplace(settings->control);
    } catch (const std::system_error& failure) {
      std::cerr << "powercut-fs: " << failure.what() << '\n';
      return 1;
    }
  }
  std::optional<StatusFile> status;
  if (!settings->status.empty()) status.emplace(settings->status);
  Machine machine(MemoryTree(Owner{getuid(), getgid()}), settings->automatic, std::move(control),
                  std::move(status));
  return Serve(*settings, machine) ? 0 : 1;
}
