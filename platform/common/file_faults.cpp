#include "platform/common/file_faults.h"

#include <atomic>
#include <mutex>

#include "platform/common/leftovers.h"

namespace platform {
namespace {

std::atomic<FileFaults*> standing{nullptr};
// Files are flushed from several threads at once; a test layer is asked by one at a time, in an
// order it can count.
std::mutex asking;

}  // namespace

void StandBeneathFiles(FileFaults* faults) {
  standing.store(faults);
  ForgetSweeps();
}

FaultAnswer FaultBefore(FileOperation operation, const FaultErrors& errors) {
  FileFaults* const faults = standing.load(std::memory_order_relaxed);
  std::optional<FileFault> fault;
  if (faults != nullptr) {
    const std::lock_guard lock(asking);
    fault = faults->Before(operation);
  }
  if (!fault) return {};
  switch (*fault) {
    case FileFault::kDiskFull:
      return {false, errors.disk_full};
    case FileFault::kAccessDenied:
      return {false, errors.access_denied};
    case FileFault::kEnded:
      return {false, errors.ended};
    case FileFault::kUnsupported:
      return {false, errors.unsupported};
    case FileFault::kAnsweredAtOnce:
      break;
  }
  return {operation != FileOperation::kFlush, std::nullopt};
}

unsigned long NewFileProcess(unsigned long real) {
  FileFaults* const faults = standing.load(std::memory_order_relaxed);
  if (faults == nullptr) return real;
  const std::lock_guard lock(asking);
  return faults->ProcessNumber(real);
}

}  // namespace platform
