#include "wordferry/device/mt/embedded/encoder.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "absl/strings/match.h"
#include "absl/types/span.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/command_encoder.h"
#include "wordferry/device/inference/inference_session_encoder.h"
#include "wordferry/device/inference/scheduler.h"
#include "wordferry/device/inference/tensor.h"
#include "wordferry/device/mt/embedded/model_files.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {
namespace {

using inference::CommandEncoder;
using inference::InferenceSessionEncoder;
using inference::Shape;
using inference::Tensor;
using inference::TensorAttr;

constexpr char kEmbedPipeline[] = "encoder_embed_ids_0";
constexpr char kLayerPrefix[] = "encoder_swizzled_birnn_";

Shape MakeShape(std::initializer_list<int> dims) {
  return Shape(dims.begin(), static_cast<int>(dims.size()));
}

}  // namespace

EncodedBatch::EncodedBatch() = default;
EncodedBatch::~EncodedBatch() = default;
EncodedBatch::EncodedBatch(EncodedBatch&&) = default;
EncodedBatch& EncodedBatch::operator=(EncodedBatch&&) = default;

Encoder::Encoder(std::shared_ptr<inference::Scheduler> scheduler,
                 TranslationModelSpec spec, std::string model_dir,
                 ModelFileMap files)
    : scheduler_(std::move(scheduler)),
      spec_(std::move(spec)),
      model_dir_(std::move(model_dir)),
      model_files_(std::move(files)) {}

Encoder::~Encoder() = default;

absl::StatusOr<std::unique_ptr<Encoder>> Encoder::Create(
    std::shared_ptr<inference::Scheduler> scheduler, TranslationModelSpec spec,
    absl::string_view model_dir) {
  std::unique_ptr<Encoder> encoder(new Encoder(
      std::move(scheduler), std::move(spec), std::string(model_dir), {}));
  RETURN_IF_ERROR(encoder->Load());
  return encoder;
}

absl::StatusOr<std::unique_ptr<Encoder>> Encoder::Create(
    std::shared_ptr<inference::Scheduler> scheduler, TranslationModelSpec spec,
    const ModelFileMap& files) {
  ModelFileMap own_files = FilesOfPipelines(spec, "encoder_", files);
  std::unique_ptr<Encoder> encoder(new Encoder(
      std::move(scheduler), std::move(spec), "", std::move(own_files)));
  encoder->from_files_ = true;
  RETURN_IF_ERROR(encoder->Load());
  return encoder;
}

int Encoder::num_layers() const {
  return spec_.model_params().encoder_params().num_layers();
}

absl::Status Encoder::CheckParams() const {
  const TranslationModelParams& params = spec_.model_params();
  if (params.max_batch_size() < 1) {
    return util::InvalidArgumentErrorBuilder()
           << "max_batch_size must be at least 1, not "
           << params.max_batch_size();
  }
  if (num_layers() < 0) {
    return util::InvalidArgumentErrorBuilder()
           << "num_layers must not be negative, not " << num_layers();
  }
  return absl::OkStatus();
}

absl::Status Encoder::CheckLayers() const {
  const int layers = num_layers();
  if (layer_sessions_.size() < static_cast<size_t>(layers) + 1) {
    return util::InvalidArgumentErrorBuilder()
           << "num_layers " << layers << " needs " << layers + 1
           << " layer pipelines (" << kLayerPrefix << "*) but the model has "
           << layer_sessions_.size();
  }
  bool residual_input = false;
  bool residual_tensor = false;
  for (int i = 0; i <= layers; ++i) {
    const InferenceSessionEncoder& layer = *layer_sessions_[i];
    residual_input |= layer.HasFeed("input_residual_fwd");
    residual_tensor |= layer.HasFeed("input_residual_fwd") ||
                       layer.HasFeed("input_residual_bak") ||
                       layer.HasFetch("output_residual_fwd") ||
                       layer.HasFetch("output_residual_bak");
    if ((layer.HasFeed("padding_fwd") || layer.HasFeed("padding_bak")) &&
        !layer_sessions_[0]->HasFeed("padding_fwd")) {
      return util::InvalidArgumentErrorBuilder()
             << "Encoder layer " << i
             << " takes padding but layer 0 has no feed 'padding_fwd'";
    }
  }
  if (residual_tensor && !residual_input) {
    return util::InvalidArgumentErrorBuilder()
           << "Encoder layers pass residuals but no layer 0 to " << layers
           << " has the feed 'input_residual_fwd'";
  }
  // Layer 0 would have to hand on its own input, which only layers above it
  // can.
  if (layers >= 2 && !layer_sessions_[0]->HasFetch("output_residual_fwd") &&
      layer_sessions_[1]->HasFeed("input_residual_fwd")) {
    return util::InvalidArgumentErrorBuilder()
           << "Encoder layer 1 takes residuals that layer 0 does not make "
              "(layer > 0)";
  }
  return absl::OkStatus();
}

absl::Status Encoder::Load() {
  absl::MutexLock lock(&mutex_);
  RETURN_IF_ERROR(CheckParams());
  inference::PipelineSessionRequests requests;
  requests.emplace_back(kEmbedPipeline, &embed_session_);
  std::set<std::string> layer_names;
  for (const inference::PipelineRef& ref : spec_.pipeline_refs()) {
    if (absl::StartsWith(ref.name(), kLayerPrefix)) {
      layer_names.insert(ref.name());
    }
  }
  layer_sessions_.clear();
  layer_sessions_.resize(layer_names.size());
  size_t slot = 0;
  for (const std::string& name : layer_names) {
    requests.emplace_back(name, &layer_sessions_[slot++]);
  }
  RETURN_IF_ERROR(CreateModelSessions(scheduler_->device_manager(), spec_,
                                      from_files_, model_dir_, model_files_,
                                      &requests));
  return CheckLayers();
}

absl::Status Encoder::Run(const Batch& batch, EncodedBatch* encoded) {
  if (batch.size() == 0 || batch.max_length() == 0) return absl::OkStatus();
  const int32_t max_batch_size = spec_.model_params().max_batch_size();
  if (batch.batch_size_ub() != max_batch_size) {
    return util::InvalidArgumentErrorBuilder()
           << "Max batch size does not match: " << batch.batch_size_ub()
           << " in batch but " << max_batch_size << " in model.";
  }
  encoded->encodings.reset();
  absl::MutexLock lock(&mutex_);
  ASSIGN_OR_RETURN(std::unique_ptr<Tensor> embeddings, EmbedIds(batch));
  ASSIGN_OR_RETURN(encoded->encodings, EncodeSequences(batch, *embeddings));
  return absl::OkStatus();
}

absl::StatusOr<std::unique_ptr<Tensor>> Encoder::EmbedIds(const Batch& batch) {
  const int t_bound = batch.sequence_length_ub();
  const int b = batch.batch_size_ub();
  auto encoder = std::make_unique<CommandEncoder>();
  ASSIGN_OR_RETURN(const Tensor* output, embed_session_->LookupFetch("output"));
  const TensorAttr& output_attr = output->attributes();
  if (output_attr.shape.rank() < 1) {
    return util::InvalidArgumentErrorBuilder()
           << "Fetch 'output' of pipeline " << kEmbedPipeline
           << " has no dimensions";
  }
  const int d = output_attr.shape[output_attr.shape.rank() - 1];
  ASSIGN_OR_RETURN(std::unique_ptr<Tensor> embeddings,
                   embed_session_->AllocateTensor(
                       TensorAttr(output_attr.data_type,
                                  MakeShape({t_bound, b, d}),
                                  output_attr.qparams)));
  const std::vector<int32_t>& ids = batch.ids();
  for (int t = 0; t < batch.max_length(); ++t) {
    RETURN_IF_ERROR(embed_session_->EncodeWriteFeedTensor(
        encoder.get(), "input", MakeShape({1, b}),
        absl::MakeConstSpan(ids.data() + static_cast<size_t>(t) * b, b)));
    RETURN_IF_ERROR(embed_session_->EncodeRun(encoder.get()));
    const int index[] = {t};
    RETURN_IF_ERROR(encoder->Copy(*output, {}, *embeddings, index));
  }
  RETURN_IF_ERROR(scheduler_->Execute(std::move(encoder)));
  return embeddings;
}

absl::StatusOr<std::unique_ptr<Tensor>> Encoder::EncodeSequences(
    const Batch& batch, const Tensor& embeddings) {
  const int layers = num_layers();
  const int n = batch.max_length();
  const int t_bound = batch.sequence_length_ub();
  const int b = batch.batch_size_ub();
  const TensorAttr& embedding_attr = embeddings.attributes();
  const int d = embedding_attr.shape[embedding_attr.shape.rank() - 1];

  std::vector<std::unique_ptr<Tensor>> layer_outputs;
  for (int k = 0; k <= layers; ++k) {
    ASSIGN_OR_RETURN(std::unique_ptr<Tensor> output,
                     layer_sessions_[k]->AllocateTensor(TensorAttr(
                         embedding_attr.data_type,
                         MakeShape({t_bound, b, 2 * d}),
                         embedding_attr.qparams)));
    layer_outputs.push_back(std::move(output));
  }
  ASSIGN_OR_RETURN(std::unique_ptr<Tensor> encodings,
                   layer_sessions_.back()->AllocateTensor(TensorAttr(
                       embedding_attr.data_type, MakeShape({t_bound, b, d}),
                       embedding_attr.qparams)));

  InferenceSessionEncoder& layer0 = *layer_sessions_[0];
  std::vector<std::unique_ptr<Tensor>> residual_fwd, residual_bak;
  for (int k = 0; k <= layers; ++k) {
    if (!layer_sessions_[k]->HasFeed("input_residual_fwd")) continue;
    ASSIGN_OR_RETURN(const Tensor* feed,
                     layer_sessions_[k]->LookupFeed("input_residual_fwd"));
    for (int j = 0; j < n; ++j) {
      ASSIGN_OR_RETURN(std::unique_ptr<Tensor> fwd,
                       layer0.AllocateTensor(feed->attributes()));
      ASSIGN_OR_RETURN(std::unique_ptr<Tensor> bak,
                       layer0.AllocateTensor(feed->attributes()));
      residual_fwd.push_back(std::move(fwd));
      residual_bak.push_back(std::move(bak));
    }
    break;
  }
  std::vector<std::unique_ptr<Tensor>> padding_fwd, padding_bak;
  if (layer0.HasFeed("padding_fwd")) {
    ASSIGN_OR_RETURN(const Tensor* feed, layer0.LookupFeed("padding_fwd"));
    for (int j = 0; j < n; ++j) {
      ASSIGN_OR_RETURN(std::unique_ptr<Tensor> fwd,
                       layer0.AllocateTensor(feed->attributes()));
      ASSIGN_OR_RETURN(std::unique_ptr<Tensor> bak,
                       layer0.AllocateTensor(feed->attributes()));
      padding_fwd.push_back(std::move(fwd));
      padding_bak.push_back(std::move(bak));
    }
  }
  const std::vector<float>& padding = batch.padding();
  auto padding_row = [&padding, b](int row) {
    return absl::MakeConstSpan(padding.data() + static_cast<size_t>(row) * b,
                               b);
  };

  for (int i = 0; i <= layers; ++i) {
    InferenceSessionEncoder& session = *layer_sessions_[i];
    const Tensor& in = i == 0 ? embeddings : *layer_outputs[i - 1];
    Tensor& out = *layer_outputs[i];
    auto encoder = std::make_unique<CommandEncoder>();
    const bool has_output_residual = session.HasFetch("output_residual_fwd");
    const bool has_output_bak = session.HasFetch("output_bak");
    const bool next_takes_residuals =
        i < layers - 1 &&
        layer_sessions_[i + 1]->HasFeed("input_residual_fwd");
    const bool top = i == layers;
    if (top) {
      RETURN_IF_ERROR(encoder->StoreZeros(*encodings));
    }
    RETURN_IF_ERROR(session.EncodeBegin(encoder.get()));
    ASSIGN_OR_RETURN(Tensor * input_fwd, session.LookupFeed("input_fwd"));
    ASSIGN_OR_RETURN(const Tensor* output_fwd, session.LookupFetch("output_fwd"));
    for (int j = 0; j < n; ++j) {
      const int r = n - 1 - j;
      const int row_j[] = {j};
      const int row_r[] = {r};
      RETURN_IF_ERROR(encoder->Copy(in, row_j, *input_fwd, {}));
      if (session.HasFeed("input_bak")) {
        ASSIGN_OR_RETURN(Tensor * input_bak, session.LookupFeed("input_bak"));
        RETURN_IF_ERROR(encoder->Copy(in, row_r, *input_bak, {}));
      }
      if (session.HasFeed("input_residual_fwd")) {
        RETURN_IF_ERROR(session.EncodeWriteFeedTensor(
            encoder.get(), "input_residual_fwd", *residual_fwd[j]));
      }
      if (session.HasFeed("input_residual_bak")) {
        RETURN_IF_ERROR(session.EncodeWriteFeedTensor(
            encoder.get(), "input_residual_bak", *residual_bak[r]));
      }
      if (session.HasFeed("padding_fwd")) {
        RETURN_IF_ERROR(padding_fwd[j]->WriteQuantized(padding_row(j)));
        RETURN_IF_ERROR(session.EncodeWriteFeedTensor(
            encoder.get(), "padding_fwd", *padding_fwd[j]));
      }
      if (session.HasFeed("padding_bak")) {
        RETURN_IF_ERROR(padding_bak[r]->WriteQuantized(padding_row(r)));
        RETURN_IF_ERROR(session.EncodeWriteFeedTensor(
            encoder.get(), "padding_bak", *padding_bak[r]));
      }
      RETURN_IF_ERROR(session.EncodeStep(encoder.get()));
      for (int k = 0; k < b; ++k) {
        const int source[] = {0, k};
        const int target[] = {j, k};
        RETURN_IF_ERROR(encoder->Copy(*output_fwd, source, out, target));
        if (top) {
          RETURN_IF_ERROR(encoder->Copy(*output_fwd, source, *encodings, target));
        }
      }
      if (has_output_bak) {
        ASSIGN_OR_RETURN(const Tensor* output_bak,
                         session.LookupFetch("output_bak"));
        for (int k = 0; k < b; ++k) {
          const int source[] = {0, k};
          const int target[] = {r, k, d};
          RETURN_IF_ERROR(encoder->Copy(*output_bak, source, out, target));
        }
      }
      if (has_output_residual) {
        RETURN_IF_ERROR(session.EncodeReadFetchTensor(
            encoder.get(), "output_residual_fwd", residual_fwd[j].get()));
        RETURN_IF_ERROR(session.EncodeReadFetchTensor(
            encoder.get(), "output_residual_bak", residual_bak[r].get()));
      } else if (next_takes_residuals) {
        // Creation refuses a layer 0 that would have to get here.
        RETURN_IF_ERROR(encoder->Copy(in, row_j, *residual_fwd[j], {}));
        RETURN_IF_ERROR(encoder->Copy(in, row_r, *residual_bak[r], {}));
      }
    }
    RETURN_IF_ERROR(session.EncodeEnd(encoder.get()));
    RETURN_IF_ERROR(scheduler_->Execute(std::move(encoder)));
  }
  return encodings;
}

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
