#include "platform/common/file_faults.h"

#include <atomic>

#include "platform/common/leftovers.h"

namespace platform {
namespace {

std::atomic<FileFaults*> standing{nullptr};

}  // namespace

void StandBeneathFiles(FileFaults* faults) {
  standing.store(faults);
  ForgetSweeps();
}

std::optional<unsigned long> FaultBefore(FileOperation operation, const FaultErrors& errors) {
  FileFaults* const faults = standing.load(std::memory_order_relaxed);
  const std::optional<FileFault> fault =
      faults != nullptr ? faults->Before(operation) : std::nullopt;
  if (!fault) return std::nullopt;
  switch (*fault) {
    case FileFault::kDiskFull:
      return errors.disk_full;
    case FileFault::kAccessDenied:
      return errors.access_denied;
    case FileFault::kEnded:
      break;
  }
  return errors.ended;
}

unsigned long NewFileProcess(unsigned long real) {
  FileFaults* const faults = standing.load(std::memory_order_relaxed);
  return faults == nullptr ? real : faults->ProcessNumber(real);
}

}  // namespace platform
