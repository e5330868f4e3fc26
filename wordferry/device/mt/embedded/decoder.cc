#include "wordferry/device/mt/embedded/decoder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "absl/log/log.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/command_encoder.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/inference_session_encoder.h"
#include "wordferry/device/inference/scheduler.h"
#include "wordferry/device/inference/tensor.h"
#include "wordferry/device/ops/beam_search/beam_search.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {
namespace {

using inference::CommandEncoder;
using inference::InferenceSessionEncoder;
using inference::Shape;
using inference::Tensor;
using inference::TensorRef;
using ops::BeamSearch;

Shape MakeShape(std::initializer_list<int> dims) {
  return Shape(dims.begin(), static_cast<int>(dims.size()));
}

// Undoes the batch's reversal of all source ids but the last.
void RestoreSourceOrder(std::vector<float>* row) {
  if (row->size() > 1) std::reverse(row->begin(), row->end() - 1);
}

}  // namespace

Decoder::Decoder(std::shared_ptr<inference::Scheduler> scheduler,
                 TranslationModelSpec spec, std::string model_dir,
                 ModelFileMap files)
    : scheduler_(std::move(scheduler)),
      spec_(std::move(spec)),
      model_dir_(std::move(model_dir)),
      model_files_(std::move(files)) {}

Decoder::~Decoder() = default;

absl::StatusOr<std::unique_ptr<Decoder>> Decoder::Create(
    std::shared_ptr<inference::Scheduler> scheduler, TranslationModelSpec spec,
    absl::string_view model_dir) {
  std::unique_ptr<Decoder> decoder(new Decoder(
      std::move(scheduler), std::move(spec), std::string(model_dir), {}));
  RETURN_IF_ERROR(decoder->Load());
  return decoder;
}

absl::StatusOr<std::unique_ptr<Decoder>> Decoder::Create(
    std::shared_ptr<inference::Scheduler> scheduler, TranslationModelSpec spec,
    const ModelFileMap& files) {
  ModelFileMap own_files = FilesOfPipelines(spec, "decoder_", files);
  std::unique_ptr<Decoder> decoder(new Decoder(
      std::move(scheduler), std::move(spec), "", std::move(own_files)));
  decoder->from_files_ = true;
  RETURN_IF_ERROR(decoder->Load());
  return decoder;
}

absl::Status Decoder::CheckParams() const {
  const TranslationModelParams& params = spec_.model_params();
  const ops::BeamSearchParams& beam = params.beam_search_params();
  if (params.max_batch_size() < 1) {
    return util::InvalidArgumentErrorBuilder()
           << "max_batch_size must be at least 1, not "
           << params.max_batch_size();
  }
  if (params.max_sequence_length() < 1) {
    return util::InvalidArgumentErrorBuilder()
           << "max_sequence_length must be at least 1, not "
           << params.max_sequence_length();
  }
  // The search reads one length per beam from the batch's B lengths.
  if (beam.batch_size() != params.max_batch_size()) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search batch_size " << beam.batch_size()
           << " does not match max_batch_size " << params.max_batch_size();
  }
  const int32_t multiplier = params.decoder_params().max_length_multiplier();
  if (multiplier < 0) {
    return util::InvalidArgumentErrorBuilder()
           << "max_length_multiplier must not be negative, not " << multiplier;
  }
  const int64_t max_steps =
      static_cast<int64_t>(params.max_sequence_length()) * multiplier;
  if (max_steps > std::numeric_limits<int32_t>::max()) {
    return util::InvalidArgumentErrorBuilder()
           << "max_sequence_length " << params.max_sequence_length()
           << " x max_length_multiplier " << multiplier << " is too large";
  }
  return BeamSearch::CheckSettings(params.max_sequence_length(),
                                   static_cast<int>(max_steps), beam);
}

absl::Status Decoder::Load() {
  absl::MutexLock lock(&mutex_);
  RETURN_IF_ERROR(CheckParams());
  inference::PipelineSessionRequests requests = {
      {"decoder_init_0", &init_session_},
      {"decoder_step_embed_ids_0", &step_embed_session_},
      {"decoder_step_0", &step_session_}};
  if (from_files_) LOG(INFO) << "Creating decoder";
  return CreateModelSessions(scheduler_->device_manager(), spec_, from_files_,
                             model_dir_, model_files_, &requests);
}

absl::Status Decoder::Run(const Batch& batch, const Tensor& encodings,
                          std::vector<std::vector<DecodedSequence>>* out) {
  const int n = batch.max_length();
  if (batch.size() == 0 || n == 0) return absl::OkStatus();
  const TranslationModelParams& params = spec_.model_params();
  if (batch.batch_size_ub() != params.max_batch_size()) {
    return util::InvalidArgumentErrorBuilder()
           << "Max batch size does not match: " << batch.batch_size_ub()
           << " in batch but " << params.max_batch_size() << " in model.";
  }
  out->clear();
  absl::MutexLock lock(&mutex_);
  const ops::BeamSearchParams& beam_params = params.beam_search_params();
  const int batch_size = beam_params.batch_size();
  const int rows = batch_size * beam_params.num_hyps_per_beam();
  const int64_t step_bound =
      static_cast<int64_t>(n) * params.decoder_params().max_length_multiplier();
  if (step_bound > std::numeric_limits<int32_t>::max()) {
    return util::InvalidArgumentErrorBuilder()
           << "Step bound " << n << " x max_length_multiplier is too large";
  }
  const int max_steps = static_cast<int>(step_bound);

  BeamSearch search;
  RETURN_IF_ERROR(search.Initialize(params.max_sequence_length(), max_steps,
                                    beam_params));
  std::vector<int> step_ids(rows, beam_params.start_id());
  std::vector<int> parent_ids(rows);

  auto encoder = std::make_unique<CommandEncoder>();
  RETURN_IF_ERROR(init_session_->WriteFeedTensor("src_enc", encodings));
  ASSIGN_OR_RETURN(Tensor * padding_feed,
                   init_session_->LookupFeed("src_enc_padding"));
  RETURN_IF_ERROR(padding_feed->WriteQuantized(batch.padding()));
  RETURN_IF_ERROR(init_session_->EncodeRun(encoder.get()));
  for (int r = 0; r < rows; ++r) parent_ids[r] = r % batch_size;
  RETURN_IF_ERROR(
      step_session_->EncodeBeginWithStateCopy(encoder.get(), *init_session_));

  // Reorders each state row by the parent rows the search chose last; the
  // state the previous step left is not discarded.
  auto reorder_state = [&parent_ids](CommandEncoder* command_encoder,
                                     const inference::ExecutableStateEdge&,
                                     const Tensor& source,
                                     Tensor* target) -> absl::Status {
    ASSIGN_OR_RETURN(TensorRef state, command_encoder->Load(source));
    ASSIGN_OR_RETURN(TensorRef reordered,
                     command_encoder->Gather(
                         state, absl::MakeConstSpan(parent_ids), 0));
    return command_encoder->Store(reordered, *target);
  };

  const std::vector<bool> end_allowed(rows, false);
  std::vector<float> log_probs;
  std::vector<float> atten_probs;
  // Tensors are looked up within the loop, so that a run without steps
  // needs none of them.
  for (int step = 0; step < max_steps; ++step) {
    RETURN_IF_ERROR(step_embed_session_->EncodeWriteFeedTensor(
        encoder.get(), "step_ids", MakeShape({rows, 1}),
        absl::MakeConstSpan(step_ids)));
    RETURN_IF_ERROR(step_embed_session_->EncodeRun(encoder.get()));
    ASSIGN_OR_RETURN(const Tensor* step_embeddings,
                     step_embed_session_->LookupFetch("embs"));
    RETURN_IF_ERROR(step_session_->EncodeWriteFeedTensor(
        encoder.get(), "embs", *step_embeddings));
    RETURN_IF_ERROR(step_session_->EncodeStep(encoder.get(), reorder_state));
    RETURN_IF_ERROR(scheduler_->Execute(std::move(encoder)));
    encoder = std::make_unique<CommandEncoder>();
    ASSIGN_OR_RETURN(const Tensor* log_probs_fetch,
                     step_session_->LookupFetch("log_probs"));
    ASSIGN_OR_RETURN(const Tensor* atten_probs_fetch,
                     step_session_->LookupFetch("atten_probs"));
    RETURN_IF_ERROR(log_probs_fetch->ReadDequantized(&log_probs, 0));
    RETURN_IF_ERROR(atten_probs_fetch->ReadDequantized(&atten_probs, 0));
    ASSIGN_OR_RETURN(
        const bool done,
        search.Step(step, absl::MakeConstSpan(batch.lengths()), end_allowed,
                    log_probs, atten_probs, &step_ids, &parent_ids));
    if (done) break;
  }
  RETURN_IF_ERROR(step_session_->EncodeEnd(encoder.get()));
  RETURN_IF_ERROR(scheduler_->Execute(std::move(encoder)));

  std::vector<std::vector<BeamSearch::Hypothesis>> hypotheses =
      search.GetTopHypotheses();
  const bool restore_order = !params.keep_source_order();
  for (int b = 0; b < batch.size(); ++b) {
    std::vector<DecodedSequence> sequences;
    for (BeamSearch::Hypothesis& hypothesis : hypotheses[b]) {
      DecodedSequence sequence;
      sequence.score = hypothesis.normalized_score;
      sequence.ids = std::move(hypothesis.seq_ids);
      sequence.atten_probs = std::move(hypothesis.atten_probs);
      if (restore_order) {
        for (std::vector<float>& row : sequence.atten_probs) {
          RestoreSourceOrder(&row);
        }
      }
      sequences.push_back(std::move(sequence));
    }
    out->push_back(std::move(sequences));
  }
  return absl::OkStatus();
}

absl::StatusOr<inference::TensorAttr>
Decoder::DescribeProjectedEncodingsTensor() {
  absl::MutexLock lock(&mutex_);
  ASSIGN_OR_RETURN(const Tensor* feed, init_session_->LookupFeed("src_enc"));
  return feed->attributes();
}

absl::StatusOr<std::unique_ptr<Tensor>> Decoder::CreateProjectedEncodingsTensor(
    absl::Span<const float> values) {
  ASSIGN_OR_RETURN(const inference::TensorAttr attr,
                   DescribeProjectedEncodingsTensor());
  std::unique_ptr<Tensor> tensor;
  {
    absl::MutexLock lock(&mutex_);
    ASSIGN_OR_RETURN(tensor, init_session_->AllocateTensor(attr));
  }
  RETURN_IF_ERROR(tensor->WriteQuantized(values));
  return tensor;
}

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
