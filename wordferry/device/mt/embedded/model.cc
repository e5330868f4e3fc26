#include "wordferry/device/mt/embedded/model.h"

#include <utility>

#include "util/task/status_macros.h"
#include "wordferry/device/inference/scheduler.h"
#include "wordferry/device/inference/tensor.h"
#include "wordferry/device/mt/embedded/decoder.h"
#include "wordferry/device/mt/embedded/encoder.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {

Model::Model(std::shared_ptr<inference::Scheduler> scheduler,
             TranslationModelSpec spec, std::string model_dir,
             ModelFileMap files)
    : scheduler_(std::move(scheduler)),
      spec_(std::move(spec)),
      model_dir_(std::move(model_dir)),
      model_files_(std::move(files)) {}

Model::~Model() {
  encoder_.reset();
  decoder_.reset();
}

absl::StatusOr<std::unique_ptr<Model>> Model::Create(
    std::shared_ptr<inference::Scheduler> scheduler, TranslationModelSpec spec,
    absl::string_view model_dir) {
  std::unique_ptr<Model> model(new Model(std::move(scheduler), std::move(spec),
                                         std::string(model_dir), {}));
  RETURN_IF_ERROR(model->Load());
  return model;
}

absl::StatusOr<std::unique_ptr<Model>> Model::Create(
    std::shared_ptr<inference::Scheduler> scheduler, TranslationModelSpec spec,
    const ModelFileMap& files) {
  std::unique_ptr<Model> model(
      new Model(std::move(scheduler), std::move(spec), "", files));
  model->from_files_ = true;
  RETURN_IF_ERROR(model->Load());
  return model;
}

absl::Status Model::Load() {
  if (from_files_) {
    ASSIGN_OR_RETURN(encoder_, Encoder::Create(scheduler_, spec_, model_files_));
    ASSIGN_OR_RETURN(decoder_, Decoder::Create(scheduler_, spec_, model_files_));
  } else {
    ASSIGN_OR_RETURN(encoder_, Encoder::Create(scheduler_, spec_, model_dir_));
    ASSIGN_OR_RETURN(decoder_, Decoder::Create(scheduler_, spec_, model_dir_));
  }
  return absl::OkStatus();
}

absl::Status Model::Run(const Batch& batch,
                        std::vector<std::vector<DecodedSequence>>* out) {
  EncodedBatch encoded;
  RETURN_IF_ERROR(encoder_->Run(batch, &encoded));
  // No encodings: the batch had nothing to encode, and the decoder would
  // not read them.
  if (encoded.encodings == nullptr) return absl::OkStatus();
  RETURN_IF_ERROR(decoder_->Run(batch, *encoded.encodings, out));
  encoded.encodings.reset();
  return absl::OkStatus();
}

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
