// The model interface that both neural model families implement; the
// translator runs one batch per call.
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_BASE_MT_MODEL_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_BASE_MT_MODEL_H_

#include <vector>

#include "absl/status/status.h"
#include "wordferry/device/mt/embedded/batch.h"
#include "wordferry/device/mt/embedded/decoded_sequence.h"

namespace translating {
namespace offline {
namespace translator {
namespace base {

class MTModel {
 public:
  virtual ~MTModel() = default;

  // Decodes every sequence of the batch; `out` gets one list of hypotheses
  // per batch row, best first.
  virtual absl::Status Run(
      const wordferry::device::mt::embedded::Batch& batch,
      std::vector<std::vector<wordferry::device::mt::embedded::DecodedSequence>>*
          out) = 0;
};

}  // namespace base
}  // namespace translator
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_BASE_MT_MODEL_H_
