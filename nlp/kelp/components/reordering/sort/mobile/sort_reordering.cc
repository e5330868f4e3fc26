#include "nlp/kelp/components/reordering/sort/mobile/sort_reordering.h"

#include <limits>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "nlp/kelp/components/common/mobile/embedding_feature_extractor.h"
#include "nlp/kelp/components/common/mobile/embedding_network.h"
#include "nlp/kelp/components/common/mobile/embedding_network.pb.h"
#include "nlp/kelp/components/common/mobile/embedding_network_params_from_proto.h"
#include "nlp/kelp/components/common/mobile/in_memory_model.h"
#include "nlp/kelp/components/common/mobile/lite_logging.h"
#include "nlp/kelp/components/common/mobile/workspace.h"
#include "nlp/kelp/components/dependencies/mobile/parser_features.h"
#include "nlp/kelp/components/dependencies/mobile/parser_state.h"
#include "nlp/kelp/components/postags/mobile/pos_tagger.h"
#include "nlp/kelp/components/reordering/sort/mobile/sort_state.h"
#include "nlp/kelp/mobile/reordering.pb.h"
#include "nlp/kelp/mobile/sentence.pb.h"
#include "nlp/kelp/mobile/simple_ptoa.h"

namespace nlp_kelp {
namespace mobile {

class ReorderingFeatureExtractor
    : public EmbeddingFeatureExtractor<ParserFeatureExtractor, ParserState> {
 public:
  ReorderingFeatureExtractor()
      : EmbeddingFeatureExtractor<ParserFeatureExtractor, ParserState>(
            "tovan_parser") {}
};

namespace {

// The tokens joined by single spaces, with the identity ordering.
std::string IdentityOrder(const std::vector<absl::string_view>& tokens,
                          std::vector<std::vector<int>>* orders,
                          std::vector<double>* scores) {
  std::vector<int>& order = orders->emplace_back(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) order[i] = i;
  scores->push_back(0.0);
  return absl::StrJoin(tokens, " ");
}

}  // namespace

absl::Status ParseSortReorderingOptions(const SortReorderingOptions& options,
                                        const void** model_data_address,
                                        uint64_t* model_data_size) {
  void* address = nullptr;
  uint64_t size = 0;
  for (const auto& [name, value] : options) {
    if (name == "model_data_address") {
      if (!SimpleAtop(value, &address)) {
        return absl::InvalidArgumentError(absl::StrCat(
            "Unable to parse model_data_address from \"", value, "\""));
      }
    } else if (name == "model_data_size") {
      if (!absl::SimpleAtoi(value, &size)) {
        return absl::InvalidArgumentError(absl::StrCat(
            "Unable to parse model_data_size from \"", value, "\""));
      }
    } else {
      return absl::InvalidArgumentError(absl::StrCat("Unknown option: ", name));
    }
  }
  if (address == nullptr) {
    return absl::InvalidArgumentError("No model_data_address");
  }
  if (size == 0) {
    return absl::InvalidArgumentError(
        absl::StrCat("Missing / incorrect model_data_size: ", size));
  }
  *model_data_address = address;
  *model_data_size = size;
  return absl::OkStatus();
}

SortReordering::SortReordering(const SortReorderingOptions& options)
    : feature_extractor_(std::make_unique<ReorderingFeatureExtractor>()),
      workspace_registry_(std::make_unique<WorkspaceRegistry>()) {
  const void* address = nullptr;
  uint64_t size = 0;
  options_status_ = ParseSortReorderingOptions(options, &address, &size);
  if (!options_status_.ok()) {
    KELPM_LOG(ERROR) << options_status_.message();
    return;
  }
  valid_ = Load(address, size);
  if (valid_) {
    KELPM_LOG(INFO) << "Successfully constructed valid SortReordering object";
  }
}

SortReordering::~SortReordering() {
  // Members go in reverse order; the features may hold model bytes, so the
  // model registration ends last.
  workspace_registry_.reset();
  transition_system_.reset();
  feature_extractor_.reset();
  network_.reset();
  params_.reset();
  tagger_.reset();
  model_.reset();
}

bool SortReordering::Load(const void* model_data_address,
                          uint64_t model_data_size) {
  model_ = std::make_unique<ScopedInMemoryModel>(
      "sort-reordering",
      absl::string_view(static_cast<const char*>(model_data_address),
                        model_data_size));
  tagger_ = std::make_unique<SimplePOSTagger>(model_.get());
  const DataBlobView network_bytes = GetBytesForInput(model_.get(), "network");
  if (network_bytes.data() == nullptr) {
    KELPM_LOG(ERROR) << "Unable to find network TaskInput bytes";
    return false;
  }
  auto proto = std::make_unique<EmbeddingNetworkProto>();
  if (network_bytes.size() > static_cast<uint64_t>(
                                 std::numeric_limits<int>::max()) ||
      !proto->ParseFromArray(network_bytes.data(),
                             static_cast<int>(network_bytes.size()))) {
    KELPM_LOG(ERROR) << "Unable to parse EmbeddingNetworkProto for network.";
    return false;
  }
  auto params = std::make_unique<EmbeddingNetworkParamsFromProto>(
      std::move(proto));
  if (!params->is_valid()) {
    KELPM_LOG(ERROR) << "Unable to create EmbeddingNetworkParamsFromProto "
                     << "for reordering";
    return false;
  }
  params_ = std::move(params);
  transition_system_.reset(ParserTransitionSystem::Create("sort"));
  if (transition_system_ == nullptr) return false;
  if (!feature_extractor_->Setup(model_.get())) {
    KELPM_LOG(ERROR) << "Unable to Setup()";
    return false;
  }
  if (!feature_extractor_->Init(model_.get())) {
    KELPM_LOG(ERROR) << "Unable to Init()";
    return false;
  }
  // PredictAction fills one feature vector per dimension entry, and the
  // extractor writes one per feature specification.
  if (feature_extractor_->embedding_dims().size() <
      static_cast<size_t>(feature_extractor_->NumEmbeddings())) {
    KELPM_LOG(ERROR) << "Fewer embedding dimensions than feature "
                        "specifications for reordering";
    return false;
  }
  // The network's own checks end the process; a package model is checked
  // first.
  const absl::Status network_status = CheckEmbeddingNetworkModel(
      *params_, feature_extractor_->FeatureTypesPerSpace());
  if (!network_status.ok()) {
    KELPM_LOG(ERROR) << "Unusable reordering network: "
                     << network_status.message();
    return false;
  }
  network_ = std::make_unique<EmbeddingNetwork>(params_.get());
  feature_extractor_->RequestWorkspaces(workspace_registry_.get());
  return true;
}

std::string SortReordering::Reorder(
    int nbest, const std::vector<absl::string_view>& tokens,
    std::vector<std::vector<int>>* orders, std::vector<double>* scores) const {
  orders->clear();
  scores->clear();
  if (!valid_) return IdentityOrder(tokens, orders, scores);

  Sentence sentence;
  for (const absl::string_view token : tokens) {
    sentence.add_token()->set_word(std::string(token));
  }
  tagger_->Analyze(&sentence);
  WorkspaceSet workspaces;
  workspaces.Reset(*workspace_registry_);
  ParserState state(&sentence, new SortState(false));
  feature_extractor_->Preprocess(&workspaces, &state);
  while (!transition_system_->IsFinalState(state)) {
    const int action = transition_system_->IsDeterministicState(state)
                           ? transition_system_->GetDefaultAction(state)
                           : PredictAction(workspaces, state);
    if (action < 0) {
      // Nothing allowed scores: performing no action would never end.
      LOG(WARNING) << "No reordering action allowed; keeping the source order";
      return IdentityOrder(tokens, orders, scores);
    }
    transition_system_->PerformAction(action, &state);
  }
  state.AddParseToDocument(&sentence, false);
  const ReorderingForSentence& reordering =
      sentence.GetExtension(reordering_for_sentence);
  orders->emplace_back(reordering.reordered_token_index().begin(),
                       reordering.reordered_token_index().end());
  scores->push_back(0.0);
  CHECK(reordering.predicted_reordered_text_size() >= 1);
  return reordering.predicted_reordered_text(0);
}

int SortReordering::PredictAction(const WorkspaceSet& workspaces,
                                  const ParserState& state) const {
  std::vector<FeatureVector> features(
      feature_extractor_->embedding_dims().size());
  feature_extractor_->ExtractFeatures(workspaces, state, &features);
  std::vector<float> action_scores;
  network_->ComputeFinalScores(features, &action_scores);
  int best = -1;
  float best_score = -std::numeric_limits<float>::infinity();
  for (int action = 0; action < static_cast<int>(action_scores.size());
       ++action) {
    // A NaN never compares greater, so it is never chosen.
    if (action_scores[action] > best_score &&
        transition_system_->IsAllowedAction(action, state)) {
      best = action;
      best_score = action_scores[action];
    }
  }
  return best;
}

}  // namespace mobile
}  // namespace nlp_kelp
