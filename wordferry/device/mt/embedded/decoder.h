// The decoder half of the embedded translation model. Per batch it runs
// "decoder_init_0" on the encodings, then step by step the target-id
// embedding ("decoder_step_embed_ids_0") and the step pipeline
// ("decoder_step_0") for all beam rows, with the CPU beam search choosing
// the next ids in between; the step pipeline's state is reordered on the
// device by the search's parent rows.
#ifndef WORDFERRY_DEVICE_MT_EMBEDDED_DECODER_H_
#define WORDFERRY_DEVICE_MT_EMBEDDED_DECODER_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/tensor_attr.h"
#include "wordferry/device/mt/embedded/batch.h"
#include "wordferry/device/mt/embedded/decoded_sequence.h"
#include "wordferry/device/mt/embedded/model_files.h"
#include "wordferry/device/mt/embedded/translation_model.pb.h"

namespace wordferry {
namespace device {
namespace inference {
class InferenceSessionEncoder;
class Scheduler;
class Tensor;
}  // namespace inference

namespace mt {
namespace embedded {

class Decoder {
 public:
  // Both forms check the decoding parameters (INVALID_ARGUMENT) and load
  // the three sessions.
  static absl::StatusOr<std::unique_ptr<Decoder>> Create(
      std::shared_ptr<inference::Scheduler> scheduler,
      TranslationModelSpec spec, absl::string_view model_dir);
  static absl::StatusOr<std::unique_ptr<Decoder>> Create(
      std::shared_ptr<inference::Scheduler> scheduler,
      TranslationModelSpec spec, const ModelFileMap& files);

  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder();

  absl::Status Load();
  // One entry of `out` per sentence, hypotheses best first. An empty batch
  // leaves `out` untouched; any later error leaves it empty.
  absl::Status Run(const Batch& batch, const inference::Tensor& encodings,
                   std::vector<std::vector<DecodedSequence>>* out);

  // The attributes of the init pipeline's feed "src_enc".
  absl::StatusOr<inference::TensorAttr> DescribeProjectedEncodingsTensor();
  // A tensor of those attributes holding `values` (exactly its element
  // count).
  absl::StatusOr<std::unique_ptr<inference::Tensor>>
  CreateProjectedEncodingsTensor(absl::Span<const float> values);

 private:
  Decoder(std::shared_ptr<inference::Scheduler> scheduler,
          TranslationModelSpec spec, std::string model_dir,
          ModelFileMap files);

  absl::Status CheckParams() const;

  std::shared_ptr<inference::Scheduler> scheduler_;
  TranslationModelSpec spec_;
  std::string model_dir_;
  ModelFileMap model_files_;
  // Made from a file map: a file missing from it is NOT_FOUND, never looked
  // for on disk.
  bool from_files_ = false;
  absl::Mutex mutex_;
  std::unique_ptr<inference::InferenceSessionEncoder> init_session_
      ABSL_GUARDED_BY(mutex_);
  std::unique_ptr<inference::InferenceSessionEncoder> step_embed_session_
      ABSL_GUARDED_BY(mutex_);
  std::unique_ptr<inference::InferenceSessionEncoder> step_session_
      ABSL_GUARDED_BY(mutex_);
};

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_MT_EMBEDDED_DECODER_H_
