#include "translating/offline/translator/hybrid/decoder.h"

#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#include "absl/strings/match.h"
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
#include "wordferry/device/ops/beam_search/beam_search.h"

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {
namespace {

using ::wordferry::device::mt::embedded::Batch;
using ::wordferry::device::mt::embedded::DecodedSequence;
using ::wordferry::device::ops::BeamSearch;
using ::wordferry::device::ops::BeamSearchParams;

using ModelAndInterpreter = std::tuple<std::unique_ptr<tflite::FlatBufferModel>,
                                       std::unique_ptr<tflite::Interpreter>>;

absl::StatusOr<ModelAndInterpreter> CreateModelFromFlatBuffer(
    const HybridModelParams& params, tflite::ExternalCpuBackendContext* context,
    std::unique_ptr<tflite::FlatBufferModel> model) {
  if (model == nullptr) {
    return util::InternalErrorBuilder()
           << "Could not initialize the flat buffer model from nullptr";
  }
  tflite::ops::builtin::BuiltinOpResolver resolver;
  std::unique_ptr<tflite::Interpreter> interpreter;
  if (tflite::InterpreterBuilder(*model, resolver)(&interpreter) != kTfLiteOk ||
      interpreter == nullptr) {
    return util::InternalErrorBuilder()
           << "Could not build the interpreter for the tflite model";
  }
  RETURN_IF_ERROR(internal::ApplyNetworkOptions(false, interpreter.get()));
  if (context != nullptr) {
    interpreter->SetExternalContext(kTfLiteCpuBackendContext, context);
  }
  if (params.inference_params().has_quellix_params()) {
    RETURN_IF_ERROR(DelegateToQuellix(
        interpreter.get(), params.inference_params().quellix_params()));
  }
  RET_CHECK(interpreter->AllocateTensors() == kTfLiteOk)
      << "Could not allocate tensors for the tflite model.";
  return ModelAndInterpreter(std::move(model), std::move(interpreter));
}

absl::StatusOr<ModelAndInterpreter> CreateModelFromBuffer(
    const HybridModelParams& params, absl::Span<const char> bytes,
    tflite::ExternalCpuBackendContext* context) {
  std::unique_ptr<tflite::FlatBufferModel> model_fb =
      tflite::FlatBufferModel::VerifyAndBuildFromBuffer(bytes.data(),
                                                        bytes.size());
  RET_CHECK(model_fb != nullptr)
      << "Could not read the FlatBufferModel from buffer";
  return CreateModelFromFlatBuffer(params, context, std::move(model_fb));
}

absl::StatusOr<ModelAndInterpreter> CreateModelFromPath(
    const HybridModelParams& params, const std::string& path,
    tflite::ExternalCpuBackendContext* context) {
  std::unique_ptr<tflite::FlatBufferModel> model_fb =
      tflite::FlatBufferModel::VerifyAndBuildFromFile(path.c_str());
  RET_CHECK(model_fb != nullptr)
      << "Could not read the FlatBufferModel from " << path;
  return CreateModelFromFlatBuffer(params, context, std::move(model_fb));
}

absl::Status HasSignature(const tflite::Interpreter& interpreter,
                          absl::string_view key) {
  for (const std::string* name : interpreter.signature_keys()) {
    if (*name == key) return absl::OkStatus();
  }
  return util::InternalErrorBuilder()
         << "The interpreter does not have a signature definition named: "
         << key;
}

absl::Status VerifyInitModel(tflite::Interpreter* init_interpreter,
                             bool batch_major) {
  RETURN_IF_ERROR(HasSignature(*init_interpreter, kInitMethod));
  const auto& inputs = init_interpreter->signature_inputs(kInitMethod);
  const auto& outputs = init_interpreter->signature_outputs(kInitMethod);
  for (const char* name : {kInitEncodings, kInitPaddings, kInitNumHyps}) {
    RETURN_IF_ERROR(internal::ContainsOrError(inputs, name));
  }
  if (!batch_major) {
    RETURN_IF_ERROR(internal::ContainsOrError(outputs, kSourceContext));
  }
  RETURN_IF_ERROR(internal::ContainsOrError(outputs, kSourceVecs));
  RETURN_IF_ERROR(internal::ContainsOrError(outputs, kAttenContext));
  // Run copies the paddings in as one block of floats.
  return internal::CheckInputType(
      init_interpreter->tensor(inputs.at(kInitPaddings)), kInitPaddings,
      kTfLiteFloat32);
}

absl::Status VerifyStepModel(tflite::Interpreter* step_interpreter,
                             const std::vector<std::string>& state_names) {
  RETURN_IF_ERROR(HasSignature(*step_interpreter, kStepMethod));
  const auto& inputs = step_interpreter->signature_inputs(kStepMethod);
  const auto& outputs = step_interpreter->signature_outputs(kStepMethod);
  for (const char* name : {kAttenContext, kStepIds, kSourcePaddings,
                           kSourceVecs, kSourceContext}) {
    RETURN_IF_ERROR(internal::ContainsOrError(inputs, name));
  }
  RETURN_IF_ERROR(internal::ContainsOrError(outputs, kAttenProbs));
  RETURN_IF_ERROR(internal::ContainsOrError(outputs, kLogProbs));
  for (const std::string& name : state_names) {
    RETURN_IF_ERROR(internal::ContainsOrError(outputs, name));
  }
  // Run copies tokens, paddings and state rows as blocks of these types.
  RETURN_IF_ERROR(internal::CheckInputType(
      step_interpreter->tensor(inputs.at(kStepIds)), kStepIds, kTfLiteInt32));
  RETURN_IF_ERROR(internal::CheckInputType(
      step_interpreter->tensor(inputs.at(kSourcePaddings)), kSourcePaddings,
      kTfLiteFloat32));
  for (const std::string& name : state_names) {
    RETURN_IF_ERROR(internal::CheckInputType(
        step_interpreter->tensor(inputs.at(name)), name, kTfLiteFloat32));
  }
  return absl::OkStatus();
}

absl::StatusOr<int> GetEncoderModelDim(tflite::Interpreter* init_interpreter) {
  const TfLiteTensor* encodings =
      init_interpreter->input_tensor_by_signature(kInitEncodings, kInitMethod);
  RET_CHECK(encodings != nullptr);
  const TfLiteIntArray* dims = encodings->dims;
  RET_CHECK(dims->size == 3) << "Encoding output should have dimension of size 3";
  return dims->data[2];
}

absl::StatusOr<int> GetDecoderModelDim(tflite::Interpreter* step_interpreter) {
  RETURN_IF_ERROR(internal::ContainsOrError(
      step_interpreter->signature_inputs(kStepMethod), kRnnCState0));
  const TfLiteTensor* state =
      step_interpreter->input_tensor_by_signature(kRnnCState0, kStepMethod);
  RET_CHECK(state != nullptr);
  const TfLiteIntArray* dims = state->dims;
  RET_CHECK(dims->size == 2);
  return dims->data[1];
}

absl::StatusOr<std::string> NetworkPath(const HybridModelParams& params,
                                        const char* method) {
  const auto it = params.tflite_model_paths().find(method);
  if (it == params.tflite_model_paths().end()) {
    return util::InternalErrorBuilder() << "Could not find the path to "
                                        << method;
  }
  return it->second;
}

absl::StatusOr<std::shared_ptr<const wordferry::device::mt::embedded::FileHandle>>
FindFile(const FileMap& files, const std::string& path) {
  const auto it = files.find(path);
  if (it == files.end() || it->second == nullptr) {
    return util::InternalErrorBuilder() << "Could not find the uri of " << path;
  }
  return it->second;
}

absl::Span<const char> Bytes(
    const wordferry::device::mt::embedded::FileHandle& file) {
  return absl::Span<const char>(static_cast<const char*>(file.data()),
                                file.length());
}

// Names, in name order, of the step inputs that carry state between steps.
std::vector<std::string> StateNames(tflite::Interpreter* step_interpreter) {
  std::vector<std::string> names;
  for (const auto& [name, index] :
       step_interpreter->signature_inputs(kStepMethod)) {
    if (absl::StartsWith(name, kStatePrefix)) names.push_back(name);
  }
  return names;
}

// The parts of creation the two overloads share once the networks are built.
absl::StatusOr<std::unique_ptr<Decoder>> CreateFromNetworks(
    const HybridModelParams& params, ModelAndInterpreter init,
    ModelAndInterpreter step) {
  const bool batch_major = params.inference_params().batch_major();
  tflite::Interpreter* init_interpreter = std::get<1>(init).get();
  tflite::Interpreter* step_interpreter = std::get<1>(step).get();
  const std::vector<std::string> state_names = StateNames(step_interpreter);
  RETURN_IF_ERROR(VerifyStepModel(step_interpreter, state_names));
  ASSIGN_OR_RETURN(const int encoder_model_dim,
                   GetEncoderModelDim(init_interpreter));
  ASSIGN_OR_RETURN(const int decoder_model_dim,
                   GetDecoderModelDim(step_interpreter));
  return std::make_unique<Decoder>(
      encoder_model_dim, decoder_model_dim, batch_major, state_names,
      params.decoder_params(), std::move(std::get<0>(init)),
      std::move(std::get<0>(step)), std::move(std::get<1>(init)),
      std::move(std::get<1>(step)));
}

absl::Status RequireTensor(const TfLiteTensor* tensor, absl::string_view name) {
  if (tensor == nullptr) {
    return util::InternalErrorBuilder() << "The network has no tensor " << name;
  }
  return absl::OkStatus();
}

}  // namespace

absl::Status Decoder::CheckParams(const DecoderParams& params) {
  // The batch size is set per batch; 1 stands for any here.
  BeamSearchParams search_params = params.beam_search_params();
  search_params.set_batch_size(1);
  RETURN_IF_ERROR(BeamSearch::CheckSettings(1, 0, search_params));
  switch (params.target_seq_len_param_case()) {
    case DecoderParams::kMaxLength:
      if (params.max_length() < 1) {
        return util::InvalidArgumentErrorBuilder()
               << "DecoderParams max_length must be at least 1; got "
               << params.max_length();
      }
      break;
    case DecoderParams::kMaxLengthMultiplier:
      if (params.max_length_multiplier() < 1) {
        return util::InvalidArgumentErrorBuilder()
               << "DecoderParams max_length_multiplier must be at least 1; got "
               << params.max_length_multiplier();
      }
      break;
    case DecoderParams::TARGET_SEQ_LEN_PARAM_NOT_SET:
      return util::InvalidArgumentErrorBuilder()
             << "DecoderParams sets neither max_length nor "
                "max_length_multiplier, so no step could run";
  }
  if (!(search_params.eos_score_margin() > 0)) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search eos_score_margin must be above 0, else no "
              "hypothesis can finish; got "
           << search_params.eos_score_margin();
  }
  return absl::OkStatus();
}

absl::StatusOr<std::unique_ptr<Decoder>> Decoder::Create(
    const FileMap& files, const HybridModelParams& params,
    tflite::ExternalCpuBackendContext* context) {
  RETURN_IF_ERROR(CheckParams(params.decoder_params()));
  ASSIGN_OR_RETURN(const std::string init_path,
                   NetworkPath(params, kInitMethod));
  ASSIGN_OR_RETURN(const auto init_file, FindFile(files, init_path));
  ASSIGN_OR_RETURN(ModelAndInterpreter init,
                   CreateModelFromBuffer(params, Bytes(*init_file), context));
  RETURN_IF_ERROR(VerifyInitModel(std::get<1>(init).get(),
                                  params.inference_params().batch_major()));
  ASSIGN_OR_RETURN(const std::string step_path,
                   NetworkPath(params, kStepMethod));
  ASSIGN_OR_RETURN(const auto step_file, FindFile(files, step_path));
  ASSIGN_OR_RETURN(ModelAndInterpreter step,
                   CreateModelFromBuffer(params, Bytes(*step_file), context));
  ASSIGN_OR_RETURN(std::unique_ptr<Decoder> decoder,
                   CreateFromNetworks(params, std::move(init), std::move(step)));
  decoder->TakeOwnership(init_path, init_file);
  decoder->TakeOwnership(step_path, step_file);
  return decoder;
}

absl::StatusOr<std::unique_ptr<Decoder>> Decoder::Create(
    absl::string_view model_dir, const HybridModelParams& params,
    tflite::ExternalCpuBackendContext* context) {
  RETURN_IF_ERROR(CheckParams(params.decoder_params()));
  ASSIGN_OR_RETURN(const std::string init_relative,
                   NetworkPath(params, kInitMethod));
  ASSIGN_OR_RETURN(const std::string init_path,
                   stashbox::JoinPackageFilePath(model_dir, init_relative));
  ASSIGN_OR_RETURN(ModelAndInterpreter init,
                   CreateModelFromPath(params, init_path, context));
  RETURN_IF_ERROR(VerifyInitModel(std::get<1>(init).get(),
                                  params.inference_params().batch_major()));
  ASSIGN_OR_RETURN(const std::string step_relative,
                   NetworkPath(params, kStepMethod));
  ASSIGN_OR_RETURN(const std::string step_path,
                   stashbox::JoinPackageFilePath(model_dir, step_relative));
  ASSIGN_OR_RETURN(ModelAndInterpreter step,
                   CreateModelFromPath(params, step_path, context));
  return CreateFromNetworks(params, std::move(init), std::move(step));
}

Decoder::Decoder(int encoder_model_dim, int decoder_model_dim, bool batch_major,
                 const std::vector<std::string>& state_names,
                 DecoderParams decoder_params,
                 std::unique_ptr<tflite::FlatBufferModel> init_model,
                 std::unique_ptr<tflite::FlatBufferModel> step_model,
                 std::unique_ptr<tflite::Interpreter> init_interpreter,
                 std::unique_ptr<tflite::Interpreter> step_interpreter)
    : encoder_model_dim_(encoder_model_dim),
      decoder_model_dim_(decoder_model_dim),
      batch_major_(batch_major),
      state_names_(state_names),
      decoder_params_(std::move(decoder_params)),
      init_model_(std::move(init_model)),
      step_model_(std::move(step_model)),
      init_interpreter_(std::move(init_interpreter)),
      step_interpreter_(std::move(step_interpreter)) {}

Decoder::~Decoder() = default;

void Decoder::TakeOwnership(
    const std::string& path,
    const std::shared_ptr<const wordferry::device::mt::embedded::FileHandle>&
        file) {
  owned_files_[path] = file;
}

int Decoder::StateWidth(const std::string& state_name) const {
  return state_name == kAttenContext ? encoder_model_dim_ : decoder_model_dim_;
}

absl::Status Decoder::MaybeResizeAndAllocateTensors(int batch_size,
                                                    int num_hyps_per_beam,
                                                    int source_length) {
  const std::vector<int> paddings_shape =
      batch_major_ ? std::vector<int>{batch_size, source_length}
                   : std::vector<int>{source_length, batch_size};
  const TfLiteTensor* init_paddings =
      init_interpreter_->input_tensor_by_signature(kInitPaddings, kInitMethod);
  const TfLiteTensor* step_context =
      step_interpreter_->input_tensor_by_signature(kAttenContext, kStepMethod);
  if (init_paddings != nullptr && step_context != nullptr &&
      TfLiteIntArrayEqualsArray(init_paddings->dims, 2, paddings_shape.data()) &&
      step_context->dims->size > 0 &&
      step_context->dims->data[0] == num_hyps_per_beam * batch_size) {
    return absl::OkStatus();
  }

  const auto& init_input_map = init_interpreter_->signature_inputs(kInitMethod);
  const int encoder_model_dim = encoder_model_dim_;
  const int decoder_model_dim = decoder_model_dim_;
  const std::vector<int> encodings_shape =
      batch_major_
          ? std::vector<int>{batch_size, source_length, encoder_model_dim}
          : std::vector<int>{source_length, batch_size, encoder_model_dim};
  RET_CHECK(init_interpreter_->ResizeInputTensor(
                init_input_map.at(kInitNumHyps),
                {num_hyps_per_beam * batch_size}) == kTfLiteOk);
  RET_CHECK(init_interpreter_->ResizeInputTensor(
                init_input_map.at(kInitEncodings), encodings_shape) ==
            kTfLiteOk);
  RET_CHECK(init_interpreter_->ResizeInputTensor(
                init_input_map.at(kInitPaddings), paddings_shape) == kTfLiteOk);
  RET_CHECK(init_interpreter_->AllocateTensors() == kTfLiteOk);

  const auto& step_input_map = step_interpreter_->signature_inputs(kStepMethod);
  const std::vector<int> source_vecs_shape =
      batch_major_
          ? std::vector<int>{batch_size, source_length, decoder_model_dim}
          : std::vector<int>{source_length, batch_size, decoder_model_dim};
  RET_CHECK(step_interpreter_->ResizeInputTensor(
                step_input_map.at(kSourceContext),
                {batch_size, source_length, encoder_model_dim}) == kTfLiteOk);
  RET_CHECK(step_interpreter_->ResizeInputTensor(
                step_input_map.at(kStepIds),
                {num_hyps_per_beam * batch_size, 1}) == kTfLiteOk);
  RET_CHECK(step_interpreter_->ResizeInputTensor(
                step_input_map.at(kSourcePaddings), paddings_shape) ==
            kTfLiteOk);
  RET_CHECK(step_interpreter_->ResizeInputTensor(
                step_input_map.at(kSourceVecs), source_vecs_shape) ==
            kTfLiteOk);
  for (const std::string& state_name : state_names_) {
    const int model_dim = StateWidth(state_name);
    RET_CHECK(step_interpreter_->ResizeInputTensor(
                  step_input_map.at(state_name),
                  {num_hyps_per_beam * batch_size, model_dim}) == kTfLiteOk);
  }
  RET_CHECK(step_interpreter_->AllocateTensors() == kTfLiteOk);
  return absl::OkStatus();
}

absl::Status Decoder::ResetStates() {
  for (const std::string& state_name : state_names_) {
    TfLiteTensor* state =
        step_interpreter_->input_tensor_by_signature(state_name.c_str(),
                                                     kStepMethod);
    RETURN_IF_ERROR(RequireTensor(state, state_name));
    const size_t bytes = state->bytes / sizeof(float) * sizeof(float);
    if (bytes > 0 && state->data.raw != nullptr) {
      std::memset(state->data.raw, 0, bytes);
    }
  }
  return absl::OkStatus();
}

absl::Status Decoder::ShuffleAndCopyStates(const std::vector<int>& parent_ids) {
  const int64_t rows = static_cast<int64_t>(parent_ids.size());
  for (int parent : parent_ids) {
    if (parent < 0 || parent >= rows) {
      return util::InvalidArgumentErrorBuilder()
             << "Parent row " << parent << " is outside the " << rows
             << " rows";
    }
  }
  std::vector<float> snapshot;
  for (const std::string& state_name : state_names_) {
    const int64_t width = StateWidth(state_name);
    TfLiteTensor* input = step_interpreter_->input_tensor_by_signature(
        state_name.c_str(), kStepMethod);
    RETURN_IF_ERROR(RequireTensor(input, state_name));
    const int output_index =
        step_interpreter_->signature_outputs(kStepMethod).at(state_name);
    const absl::Span<const float> output =
        internal::AsSpan(*step_interpreter_, output_index);
    if (static_cast<int64_t>(output.size()) != rows * width) {
      return util::InternalErrorBuilder()
             << "The step network returned " << output.size()
             << " floats for " << state_name << " instead of " << rows
             << " rows of " << width;
    }
    if (input->type != kTfLiteFloat32 ||
        internal::ElementCount(*input) != rows * width ||
        input->bytes != static_cast<size_t>(rows * width) * sizeof(float) ||
        (rows * width > 0 && input->data.f == nullptr)) {
      return util::InvalidArgumentErrorBuilder()
             << "The state input " << state_name << " does not hold " << rows
             << " rows of " << width << " floats";
    }
    // A network may return a state in its own input tensor.
    const float* source = output.data();
    if (source == input->data.f) {
      snapshot.assign(output.begin(), output.end());
      source = snapshot.data();
    }
    for (int64_t r = 0; r < rows; ++r) {
      std::memcpy(input->data.f + r * width, source + parent_ids[r] * width,
                  width * sizeof(float));
    }
  }
  return absl::OkStatus();
}

absl::Status Decoder::Run(const Batch& batch, const TfLiteTensor& encodings,
                          absl::Span<const float> paddings,
                          std::vector<std::vector<DecodedSequence>>* results) {
  absl::MutexLock lock(&mutex_);
  const int batch_size = batch.batch_size_ub();
  const int source_length = batch.sequence_length_ub();

  int64_t max_steps = 0;
  switch (decoder_params_.target_seq_len_param_case()) {
    case DecoderParams::kMaxLength:
      max_steps = decoder_params_.max_length();
      break;
    case DecoderParams::kMaxLengthMultiplier:
      max_steps = static_cast<int64_t>(decoder_params_.max_length_multiplier()) *
                  source_length;
      break;
    case DecoderParams::TARGET_SEQ_LEN_PARAM_NOT_SET:
      break;
  }
  if (max_steps > std::numeric_limits<int32_t>::max()) {
    return util::InvalidArgumentErrorBuilder()
           << "The step bound " << max_steps << " is too large";
  }
  BeamSearchParams search_params = decoder_params_.beam_search_params();
  search_params.set_batch_size(batch_size);
  BeamSearch search;
  RETURN_IF_ERROR(search.Initialize(source_length, static_cast<int>(max_steps),
                                    search_params));
  const int num_hyps_per_beam = search_params.num_hyps_per_beam();
  const int rows = num_hyps_per_beam * batch_size;
  if (static_cast<int64_t>(paddings.size()) !=
      static_cast<int64_t>(batch_size) * source_length) {
    return util::InvalidArgumentErrorBuilder()
           << "The source paddings hold " << paddings.size()
           << " values instead of " << batch_size << " x " << source_length;
  }

  RETURN_IF_ERROR(MaybeResizeAndAllocateTensors(batch_size, num_hyps_per_beam,
                                                source_length));
  TfLiteTensor* init_encodings =
      init_interpreter_->input_tensor_by_signature(kInitEncodings, kInitMethod);
  RETURN_IF_ERROR(RequireTensor(init_encodings, kInitEncodings));
  RETURN_IF_ERROR(internal::CopyTensor(encodings, init_encodings));
  RETURN_IF_ERROR(internal::CopyIntoTensor(
      paddings.data(), static_cast<int64_t>(paddings.size()), kTfLiteFloat32,
      kInitPaddings,
      init_interpreter_->input_tensor_by_signature(kInitPaddings, kInitMethod)));
  RET_CHECK(init_interpreter_->Invoke() == kTfLiteOk);

  RETURN_IF_ERROR(ResetStates());
  auto step_input = [this](const char* name) {
    return step_interpreter_->input_tensor_by_signature(name, kStepMethod);
  };
  auto init_output = [this](const char* name) {
    return init_interpreter_->output_tensor_by_signature(name, kInitMethod);
  };
  TfLiteTensor* step_contexts = step_input(kSourceContext);
  RETURN_IF_ERROR(RequireTensor(step_contexts, kSourceContext));
  if (batch_major_) {
    RETURN_IF_ERROR(internal::CopyTensor(encodings, step_contexts));
  } else {
    const TfLiteTensor* contexts = init_output(kSourceContext);
    RETURN_IF_ERROR(RequireTensor(contexts, kSourceContext));
    RETURN_IF_ERROR(internal::CopyTensor(*contexts, step_contexts));
  }
  for (const char* name : {kSourceVecs, kAttenContext}) {
    const TfLiteTensor* from = init_output(name);
    TfLiteTensor* to = step_input(name);
    RETURN_IF_ERROR(RequireTensor(from, name));
    RETURN_IF_ERROR(RequireTensor(to, name));
    RETURN_IF_ERROR(internal::CopyTensor(*from, to));
  }
  RETURN_IF_ERROR(internal::CopyIntoTensor(
      paddings.data(), static_cast<int64_t>(paddings.size()), kTfLiteFloat32,
      kSourcePaddings, step_input(kSourcePaddings)));

  std::vector<int> next_ids(rows, search_params.start_id());
  std::vector<int> parent_ids(rows, 0);
  const std::vector<bool> end_allowed(rows, false);
  const auto& output_map = step_interpreter_->signature_outputs(kStepMethod);
  const int atten_probs_index = output_map.at(kAttenProbs);
  const int log_probs_index = output_map.at(kLogProbs);
  for (int step = 0; step < max_steps; ++step) {
    RETURN_IF_ERROR(internal::CopyIntoTensor(next_ids.data(), rows,
                                             kTfLiteInt32, kStepIds,
                                             step_input(kStepIds)));
    RET_CHECK(step_interpreter_->Invoke() == kTfLiteOk);
    const absl::Span<const float> atten_probs =
        internal::AsSpan(*step_interpreter_, atten_probs_index);
    const absl::Span<const float> log_probs =
        internal::AsSpan(*step_interpreter_, log_probs_index);
    if (log_probs.empty() || log_probs.size() % rows != 0) {
      return util::InternalErrorBuilder()
             << "The step network returned " << log_probs.size() << " "
             << kLogProbs << " floats, not a positive multiple of " << rows
             << " rows";
    }
    if (static_cast<int64_t>(atten_probs.size()) !=
        static_cast<int64_t>(rows) * source_length) {
      return util::InternalErrorBuilder()
             << "The step network returned " << atten_probs.size() << " "
             << kAttenProbs << " floats instead of " << rows << " x "
             << source_length;
    }
    ASSIGN_OR_RETURN(const bool done,
                     search.Step(step, batch.lengths(), end_allowed, log_probs,
                                 atten_probs, &next_ids, &parent_ids));
    if (done) break;
    RETURN_IF_ERROR(ShuffleAndCopyStates(parent_ids));
  }

  std::vector<std::vector<BeamSearch::Hypothesis>> hypotheses =
      search.GetTopHypotheses();
  std::vector<std::vector<DecodedSequence>> decoded(batch.size());
  for (int slot = 0; slot < batch.size(); ++slot) {
    for (BeamSearch::Hypothesis& hypothesis : hypotheses[slot]) {
      DecodedSequence sequence;
      sequence.score = hypothesis.normalized_score;
      sequence.ids = std::move(hypothesis.seq_ids);
      sequence.atten_probs = std::move(hypothesis.atten_probs);
      decoded[slot].push_back(std::move(sequence));
    }
  }
  for (auto& entry : decoded) results->push_back(std::move(entry));
  return absl::OkStatus();
}

}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating
