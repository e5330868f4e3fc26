#include "nlp/pagelight/nmt_decoder/offline_batch_decoder.h"

#include <utility>

#include "absl/base/const_init.h"
#include "absl/status/status.h"
#include "absl/synchronization/mutex.h"

namespace corvin_nmt {
namespace {

absl::Mutex seam_mutex(absl::kConstInit);
OfflineBatchDecoderFactory* decoder_factory ABSL_GUARDED_BY(seam_mutex) =
    nullptr;

}  // namespace

void RegisterOfflineBatchDecoderFactory(OfflineBatchDecoderFactory factory) {
  absl::MutexLock lock(&seam_mutex);
  delete decoder_factory;
  decoder_factory = new OfflineBatchDecoderFactory(std::move(factory));
}

absl::StatusOr<std::unique_ptr<OfflineBatchDecoderEigen>>
CreateOfflineBatchDecoder(const OfflineBatchDecoderSpec& spec) {
  OfflineBatchDecoderFactory factory;
  {
    absl::MutexLock lock(&seam_mutex);
    if (decoder_factory != nullptr) factory = *decoder_factory;
  }
  if (!factory) {
    return absl::FailedPreconditionError(
        "no recurrent neural decoder is registered");
  }
  return factory(spec);
}

}  // namespace corvin_nmt
