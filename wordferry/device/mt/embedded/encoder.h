// The encoder half of the embedded translation model: turns a time-major
// batch into encodings [T, B, D] on the inference runtime. An id-embedding
// pipeline ("encoder_embed_ids_0") runs once per time step, then the layer
// pipelines ("encoder_swizzled_birnn_*", in byte-wise name order) run layer
// by layer, each over all time steps forward and backward at once.
#ifndef WORDFERRY_DEVICE_MT_EMBEDDED_ENCODER_H_
#define WORDFERRY_DEVICE_MT_EMBEDDED_ENCODER_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "wordferry/device/mt/embedded/batch.h"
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

// The encoder's result: owns the encodings.
struct EncodedBatch {
  EncodedBatch();
  ~EncodedBatch();
  EncodedBatch(EncodedBatch&&);
  EncodedBatch& operator=(EncodedBatch&&);

  std::unique_ptr<inference::Tensor> encodings;
};

class Encoder {
 public:
  // Both forms load the sessions; the model description's shape is checked
  // so that a run can never index outside its tensors (INVALID_ARGUMENT).
  static absl::StatusOr<std::unique_ptr<Encoder>> Create(
      std::shared_ptr<inference::Scheduler> scheduler,
      TranslationModelSpec spec, absl::string_view model_dir);
  static absl::StatusOr<std::unique_ptr<Encoder>> Create(
      std::shared_ptr<inference::Scheduler> scheduler,
      TranslationModelSpec spec, const ModelFileMap& files);

  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder();

  absl::Status Load();
  // An empty batch leaves `encoded` untouched. The batch must be time-major
  // and built with the model's max_batch_size.
  absl::Status Run(const Batch& batch, EncodedBatch* encoded);

  absl::StatusOr<std::unique_ptr<inference::Tensor>> EmbedIds(
      const Batch& batch);
  absl::StatusOr<std::unique_ptr<inference::Tensor>> EncodeSequences(
      const Batch& batch, const inference::Tensor& embeddings);

 private:
  Encoder(std::shared_ptr<inference::Scheduler> scheduler,
          TranslationModelSpec spec, std::string model_dir,
          ModelFileMap files);

  absl::Status CheckParams() const;
  absl::Status CheckLayers() const ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  int num_layers() const;

  std::shared_ptr<inference::Scheduler> scheduler_;
  TranslationModelSpec spec_;
  std::string model_dir_;
  ModelFileMap model_files_;
  // Made from a file map: a file missing from it is NOT_FOUND, never looked
  // for on disk.
  bool from_files_ = false;
  absl::Mutex mutex_;
  std::unique_ptr<inference::InferenceSessionEncoder> embed_session_
      ABSL_GUARDED_BY(mutex_);
  std::vector<std::unique_ptr<inference::InferenceSessionEncoder>>
      layer_sessions_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_MT_EMBEDDED_ENCODER_H_
