// The hybrid neural model: an encoder and a decoder whose three networks run
// in interpreters on the calling thread, sharing one CPU back-end context,
// with the CPU beam search between decoder steps. The translator creates one
// per worker.
//
//   ProcessInferenceParams(params.mutable_inference_params());
//   ASSIGN_OR_RETURN(std::unique_ptr<Model> model, Model::Create(files, params));
//   RETURN_IF_ERROR(model->Run(batch, &results));
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_MODEL_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_MODEL_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/span.h"
#include "translating/offline/translator/base/mt_model.h"
#include "translating/offline/translator/hybrid/decoder.h"
#include "translating/offline/translator/hybrid/encoder.h"
#include "translating/offline/translator/hybrid/hybrid_model_params.pb.h"

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {

class Model : public base::MTModel {
 public:
  // Opens every file `tflite_model_paths` names under the directory (names
  // reaching outside it are refused), then continues as below.
  static absl::StatusOr<std::unique_ptr<Model>> Create(
      absl::string_view model_dir, const HybridModelParams& params);
  // `files` holds an open handle for every path in `tflite_model_paths`.
  // Parameters under which nothing could be decoded are INVALID_ARGUMENT.
  static absl::StatusOr<std::unique_ptr<Model>> Create(
      const FileMap& files, const HybridModelParams& params);

  // The lists must be sorted ascending; empty means any value.
  Model(absl::Span<const int> batch_sizes, absl::Span<const int> sequence_lengths,
        std::unique_ptr<tflite::ExternalCpuBackendContext> context,
        std::unique_ptr<Encoder> encoder, std::unique_ptr<Decoder> decoder);
  ~Model() override;

  bool IsSupportedBatchAndSeqLen(int batch_size, int sequence_length) const;

  absl::Status Run(
      const wordferry::device::mt::embedded::Batch& batch,
      std::vector<std::vector<wordferry::device::mt::embedded::DecodedSequence>>*
          results) override;

 private:
  const std::vector<int32_t> batch_sizes_;
  const std::vector<int32_t> sequence_lengths_;
  std::unique_ptr<tflite::ExternalCpuBackendContext> context_;
  std::unique_ptr<Encoder> encoder_;
  std::unique_ptr<Decoder> decoder_;
  absl::Mutex mutex_;
};

// Pins fixed shapes to the single sizes of `max_batch_size` and
// `max_sequence_length`, sorts the lists and asks for dynamic tensors to be
// released. Idempotent.
void ProcessInferenceParams(InferenceParams* params);

}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_MODEL_H_
