#include "nlp/prodlm/internal/offline_lm_approx_map.h"

#include <utility>

#include "absl/base/const_init.h"
#include "absl/status/status.h"
#include "absl/synchronization/mutex.h"

namespace {

absl::Mutex seam_mutex(absl::kConstInit);
OfflineLMApproxMapOpener* lm_opener ABSL_GUARDED_BY(seam_mutex) = nullptr;

}  // namespace

void RegisterOfflineLMApproxMapOpener(OfflineLMApproxMapOpener opener) {
  absl::MutexLock lock(&seam_mutex);
  delete lm_opener;
  lm_opener = new OfflineLMApproxMapOpener(std::move(opener));
}

absl::StatusOr<std::unique_ptr<OfflineLMApproxMap>> OpenOfflineLMApproxMap(
    void* data, uint64_t size, int mode, uint64_t* used) {
  OfflineLMApproxMapOpener opener;
  {
    absl::MutexLock lock(&seam_mutex);
    if (lm_opener != nullptr) opener = *lm_opener;
  }
  if (!opener) {
    return absl::FailedPreconditionError("no language model is registered");
  }
  return opener(data, size, mode, used);
}
