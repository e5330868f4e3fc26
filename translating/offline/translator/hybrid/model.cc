#include "translating/offline/translator/hybrid/model.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/tflite/external_cpu_backend_context.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/model.h"
#include "translating/offline/stashbox/file_handle.h"
#include "translating/offline/stashbox/package_path.h"
#include "util/task/contrib/status_macros/ret_check.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {
namespace {

using ::wordferry::device::mt::embedded::Batch;
using ::wordferry::device::mt::embedded::DecodedSequence;

bool IsSupported(const std::vector<int32_t>& supported, int value) {
  if (supported.empty()) return true;
  const auto it = std::lower_bound(supported.begin(), supported.end(), value);
  return it != supported.end() && *it == value;
}

absl::Status CheckSizes(const google::protobuf::RepeatedField<int32_t>& sizes,
                        absl::string_view field) {
  for (int32_t size : sizes) {
    if (size < 1) {
      return util::InvalidArgumentErrorBuilder()
             << "InferenceParams " << field << " must all be at least 1; got "
             << size;
    }
  }
  return absl::OkStatus();
}

}  // namespace

absl::StatusOr<std::unique_ptr<Model>> Model::Create(
    absl::string_view model_dir, const HybridModelParams& params) {
  FileMap files;
  for (const auto& [name, relative_path] : params.tflite_model_paths()) {
    ASSIGN_OR_RETURN(const std::string path,
                     stashbox::JoinPackageFilePath(model_dir, relative_path));
    ASSIGN_OR_RETURN(files[relative_path], stashbox::FileHandle::Create(path));
  }
  return Create(files, params);
}

absl::StatusOr<std::unique_ptr<Model>> Model::Create(
    const FileMap& files, const HybridModelParams& params) {
  const InferenceParams& inference_params = params.inference_params();
  RETURN_IF_ERROR(CheckSizes(inference_params.batch_sizes(), "batch_sizes"));
  RETURN_IF_ERROR(
      CheckSizes(inference_params.sequence_lengths(), "sequence_lengths"));
  RETURN_IF_ERROR(Decoder::CheckParams(params.decoder_params()));

  auto context = std::make_unique<tflite::ExternalCpuBackendContext>();
  ASSIGN_OR_RETURN(std::unique_ptr<Encoder> encoder,
                   Encoder::Create(files, params, context.get()));
  ASSIGN_OR_RETURN(std::unique_ptr<Decoder> decoder,
                   Decoder::Create(files, params, context.get()));
  return std::make_unique<Model>(
      absl::MakeConstSpan(inference_params.batch_sizes().data(),
                          inference_params.batch_sizes().size()),
      absl::MakeConstSpan(inference_params.sequence_lengths().data(),
                          inference_params.sequence_lengths().size()),
      std::move(context), std::move(encoder), std::move(decoder));
}

Model::Model(absl::Span<const int> batch_sizes,
             absl::Span<const int> sequence_lengths,
             std::unique_ptr<tflite::ExternalCpuBackendContext> context,
             std::unique_ptr<Encoder> encoder, std::unique_ptr<Decoder> decoder)
    : batch_sizes_(batch_sizes.begin(), batch_sizes.end()),
      sequence_lengths_(sequence_lengths.begin(), sequence_lengths.end()),
      context_(std::move(context)),
      encoder_(std::move(encoder)),
      decoder_(std::move(decoder)) {}

Model::~Model() = default;

bool Model::IsSupportedBatchAndSeqLen(int batch_size,
                                      int sequence_length) const {
  return IsSupported(batch_sizes_, batch_size) &&
         IsSupported(sequence_lengths_, sequence_length);
}

absl::Status Model::Run(const Batch& batch,
                        std::vector<std::vector<DecodedSequence>>* results) {
  absl::MutexLock lock(&mutex_);
  const int batch_size = batch.batch_size_ub();
  const int sequence_length = batch.sequence_length_ub();
  RET_CHECK(IsSupportedBatchAndSeqLen(batch_size, sequence_length))
      << "Batch size of " << batch_size << " and sequence length of "
      << sequence_length << "is not supported by this model.";
  ASSIGN_OR_RETURN(const EncoderOutput encoded, encoder_->Run(batch));
  absl::Span<const float> paddings = absl::MakeConstSpan(batch.padding());
  if (encoded.paddings != nullptr) {
    if (encoded.paddings->type != kTfLiteFloat32 ||
        (encoded.paddings->bytes > 0 && encoded.paddings->data.f == nullptr)) {
      return util::InternalErrorBuilder()
             << "The encoder returned " << kOutputPaddings << " as "
             << TfLiteTypeGetName(encoded.paddings->type)
             << " instead of float32 values";
    }
    int64_t count = 1;
    for (int i = 0; i < encoded.paddings->dims->size; ++i) {
      count *= encoded.paddings->dims->data[i];
    }
    if (static_cast<size_t>(count) * sizeof(float) > encoded.paddings->bytes) {
      return util::InternalErrorBuilder()
             << "The encoder's " << kOutputPaddings << " holds fewer than "
             << count << " floats";
    }
    paddings = absl::Span<const float>(encoded.paddings->data.f,
                                       static_cast<size_t>(count));
  }
  return decoder_->Run(batch, *encoded.encodings, paddings, results);
}

void ProcessInferenceParams(InferenceParams* params) {
  if (!params->dynamic_shapes() && params->batch_sizes().empty() &&
      params->sequence_lengths().empty()) {
    params->add_batch_sizes(params->max_batch_size());
    params->add_sequence_lengths(params->max_sequence_length());
  }
  std::sort(params->mutable_batch_sizes()->begin(),
            params->mutable_batch_sizes()->end());
  std::sort(params->mutable_sequence_lengths()->begin(),
            params->mutable_sequence_lengths()->end());
  params->set_release_dynamic_tensors(true);
}

}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating
