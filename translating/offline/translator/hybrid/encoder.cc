#include "translating/offline/translator/hybrid/encoder.h"

#include <utility>

#include "platform/tflite/external_cpu_backend_context.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/interpreter_builder.h"
#include "platform/tflite/kernels/register.h"
#include "platform/tflite/model.h"
#include "translating/offline/stashbox/package_path.h"
#include "translating/offline/translator/hybrid/delegates.h"
#include "translating/offline/translator/hybrid/tensor_util.h"
#include "util/task/contrib/status_macros/ret_check.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {
namespace {

using ::wordferry::device::mt::embedded::Batch;

absl::Status VerifyModel(bool batch_major, tflite::Interpreter* interpreter) {
  bool has_signature = false;
  for (const std::string* key : interpreter->signature_keys()) {
    if (*key == kEncMethodName) has_signature = true;
  }
  if (!has_signature) {
    return util::InternalErrorBuilder()
           << "The interpreter does not have a signature definition named: "
           << kEncMethodName;
  }
  const auto& inputs = interpreter->signature_inputs(kEncMethodName);
  const auto& outputs = interpreter->signature_outputs(kEncMethodName);
  RETURN_IF_ERROR(internal::ContainsOrError(inputs, kInputIds));
  RETURN_IF_ERROR(internal::ContainsOrError(inputs, kInputPaddings));
  RETURN_IF_ERROR(internal::ContainsOrError(outputs, kOutputEncodings));
  if (!batch_major) {
    RETURN_IF_ERROR(internal::ContainsOrError(outputs, kOutputPaddings));
  }
  // The names alone do not make the block copies of Run safe.
  RETURN_IF_ERROR(internal::CheckInputType(
      interpreter->tensor(inputs.at(kInputIds)), kInputIds, kTfLiteInt32));
  RETURN_IF_ERROR(internal::CheckInputType(
      interpreter->tensor(inputs.at(kInputPaddings)), kInputPaddings,
      kTfLiteFloat32));
  return absl::OkStatus();
}

// Builds the interpreter over a built network and checks it.
absl::StatusOr<std::unique_ptr<Encoder>> CreateFromModel(
    std::unique_ptr<tflite::FlatBufferModel> enc_model,
    const HybridModelParams& params,
    tflite::ExternalCpuBackendContext* context) {
  tflite::ops::builtin::BuiltinOpResolver resolver;
  std::unique_ptr<tflite::Interpreter> interpreter;
  if (tflite::InterpreterBuilder(*enc_model, resolver)(&interpreter) !=
          kTfLiteOk ||
      interpreter == nullptr) {
    return util::InternalErrorBuilder()
           << "Could not build the interpreter for the tflite model";
  }
  const InferenceParams& inference_params = params.inference_params();
  RETURN_IF_ERROR(internal::ApplyNetworkOptions(
      inference_params.release_dynamic_tensors(), interpreter.get()));
  if (context != nullptr) {
    interpreter->SetExternalContext(kTfLiteCpuBackendContext, context);
  }
  RET_CHECK(interpreter->SetNumThreads(inference_params.num_threads()) ==
            kTfLiteOk);
  RETURN_IF_ERROR(VerifyModel(inference_params.batch_major(), interpreter.get()));
  if (inference_params.has_quellix_params()) {
    RETURN_IF_ERROR(
        DelegateToQuellix(interpreter.get(), inference_params.quellix_params()));
  }
  RET_CHECK(interpreter->AllocateTensors() == kTfLiteOk)
      << "Could not create allocations for the encoder.";
  return std::make_unique<Encoder>(inference_params.batch_major(),
                                   std::move(enc_model), std::move(interpreter));
}

absl::StatusOr<std::string> EncoderPath(const HybridModelParams& params) {
  const auto it = params.tflite_model_paths().find(kEncMethodName);
  if (it == params.tflite_model_paths().end()) {
    return util::InternalErrorBuilder()
           << "Could not find the path to " << kEncMethodName;
  }
  return it->second;
}

}  // namespace

absl::StatusOr<std::unique_ptr<Encoder>> Encoder::Create(
    const FileMap& files, const HybridModelParams& params,
    tflite::ExternalCpuBackendContext* context) {
  ASSIGN_OR_RETURN(const std::string path, EncoderPath(params));
  const auto file = files.find(path);
  if (file == files.end() || file->second == nullptr) {
    return util::InternalErrorBuilder()
           << "Could not find uri corresponding to file " << path;
  }
  std::unique_ptr<tflite::FlatBufferModel> enc_model =
      tflite::FlatBufferModel::VerifyAndBuildFromBuffer(
          static_cast<const char*>(file->second->data()),
          file->second->length());
  RET_CHECK(enc_model != nullptr)
      << "Could not read the FlatBufferModel from buffer.";
  ASSIGN_OR_RETURN(std::unique_ptr<Encoder> encoder,
                   CreateFromModel(std::move(enc_model), params, context));
  encoder->TakeOwnership(path, file->second);
  return encoder;
}

absl::StatusOr<std::unique_ptr<Encoder>> Encoder::Create(
    absl::string_view model_dir, const HybridModelParams& params,
    tflite::ExternalCpuBackendContext* context) {
  ASSIGN_OR_RETURN(const std::string relative_path, EncoderPath(params));
  ASSIGN_OR_RETURN(const std::string path,
                   stashbox::JoinPackageFilePath(model_dir, relative_path));
  std::unique_ptr<tflite::FlatBufferModel> enc_model =
      tflite::FlatBufferModel::VerifyAndBuildFromFile(path.c_str());
  RET_CHECK(enc_model != nullptr)
      << "Could not read the FlatBufferModel at " << path;
  return CreateFromModel(std::move(enc_model), params, context);
}

Encoder::Encoder(bool batch_major,
                 std::unique_ptr<tflite::FlatBufferModel> model,
                 std::unique_ptr<tflite::Interpreter> interpreter)
    : batch_major_(batch_major),
      model_(std::move(model)),
      interpreter_(std::move(interpreter)) {}

Encoder::~Encoder() = default;

void Encoder::TakeOwnership(
    const std::string& path,
    const std::shared_ptr<const wordferry::device::mt::embedded::FileHandle>&
        file) {
  owned_files_[path] = file;
}

absl::Status Encoder::MaybeResizeAndAllocateTensors(int batch_size,
                                                    int sequence_length) {
  const auto& input_map = interpreter_->signature_inputs(kEncMethodName);
  const int shape[] = {batch_size, sequence_length};
  const TfLiteTensor* paddings =
      interpreter_->input_tensor_by_signature(kInputPaddings, kEncMethodName);
  if (paddings != nullptr && TfLiteIntArrayEqualsArray(paddings->dims, 2, shape)) {
    return absl::OkStatus();
  }
  RET_CHECK(interpreter_->ResizeInputTensor(input_map.at(kInputIds),
                                            {batch_size, sequence_length}) ==
            kTfLiteOk);
  RET_CHECK(interpreter_->ResizeInputTensor(input_map.at(kInputPaddings),
                                            {batch_size, sequence_length}) ==
            kTfLiteOk);
  RET_CHECK(interpreter_->AllocateTensors() == kTfLiteOk);
  return absl::OkStatus();
}

absl::StatusOr<EncoderOutput> Encoder::Run(const Batch& batch) {
  if (batch.time_major()) {
    return util::InternalErrorBuilder()
           << "The batches should be batch major for hybrid models";
  }
  absl::MutexLock lock(&mutex_);
  RETURN_IF_ERROR(MaybeResizeAndAllocateTensors(batch.batch_size_ub(),
                                                batch.sequence_length_ub()));
  RETURN_IF_ERROR(internal::CopyIntoTensor(
      batch.ids().data(), static_cast<int64_t>(batch.ids().size()),
      kTfLiteInt32, kInputIds,
      interpreter_->input_tensor_by_signature(kInputIds, kEncMethodName)));
  RETURN_IF_ERROR(internal::CopyIntoTensor(
      batch.padding().data(), static_cast<int64_t>(batch.padding().size()),
      kTfLiteFloat32, kInputPaddings,
      interpreter_->input_tensor_by_signature(kInputPaddings, kEncMethodName)));
  RET_CHECK(interpreter_->Invoke() == kTfLiteOk);
  EncoderOutput output;
  output.encodings =
      interpreter_->output_tensor_by_signature(kOutputEncodings, kEncMethodName);
  RET_CHECK(output.encodings != nullptr);
  if (!batch_major_) {
    output.paddings =
        interpreter_->output_tensor_by_signature(kOutputPaddings, kEncMethodName);
    RET_CHECK(output.paddings != nullptr);
  }
  return output;
}

}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating
