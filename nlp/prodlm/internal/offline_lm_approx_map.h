// The compact n-gram language model over approximate maps, as the package
// engine sees it. The model's library registers its opener at start-up.
#ifndef NLP_PRODLM_INTERNAL_OFFLINE_LM_APPROX_MAP_H_
#define NLP_PRODLM_INTERNAL_OFFLINE_LM_APPROX_MAP_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "absl/status/statusor.h"

class OfflineLMApproxMap {
 public:
  virtual ~OfflineLMApproxMap() = default;
  // Name of the vocabulary fingerprint function; empty when unreadable.
  virtual std::string GetVocabFingerprintingName() const = 0;
};

// Opens the model stored in place in data (mode 1 for segment version 1.0,
// 8 for 1.1); *used receives the bytes it consumed.
using OfflineLMApproxMapOpener =
    std::function<absl::StatusOr<std::unique_ptr<OfflineLMApproxMap>>(
        void* data, uint64_t size, int mode, uint64_t* used)>;
void RegisterOfflineLMApproxMapOpener(OfflineLMApproxMapOpener opener);
// FailedPrecondition when no model library is registered.
absl::StatusOr<std::unique_ptr<OfflineLMApproxMap>> OpenOfflineLMApproxMap(
    void* data, uint64_t size, int mode, uint64_t* used);

#endif  // NLP_PRODLM_INTERNAL_OFFLINE_LM_APPROX_MAP_H_
