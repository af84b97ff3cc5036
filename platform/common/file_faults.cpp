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

std::optional<FileFault> FaultBefore(FileOperation operation) {
  FileFaults* const faults = standing.load(std::memory_order_relaxed);
  if (faults == nullptr) return std::nullopt;
  return faults->Before(operation);
}

unsigned long NewFileProcess(unsigned long real) {
  FileFaults* const faults = standing.load(std::memory_order_relaxed);
  return faults == nullptr ? real : faults->ProcessNumber(real);
}

}  // namespace platform
