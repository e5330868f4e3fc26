#include "nlp/kelp/components/reordering/sort/mobile/reordering_parser_features.h"

#include <vector>

#include "nlp/approx_map/public/approx_map.h"
#include "nlp/approx_map/public/value_table.h"
#include "nlp/kelp/components/common/mobile/feature_types.h"
#include "nlp/kelp/components/common/mobile/hash.h"
#include "nlp/kelp/components/common/mobile/in_memory_model.h"
#include "nlp/kelp/components/common/mobile/lite_logging.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/common/mobile/term_frequency_map.h"
#include "nlp/kelp/components/reordering/sort/mobile/sort_state.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

constexpr uint32_t kHashedWordSeed = 0xBEEF;

bool IsToken(const ParserState& state, int focus) {
  return focus >= 0 && focus < state.num_tokens();
}

// Null when the parser state is not driven by the sort system.
const SortState* SortStateOf(const ParserState& state) {
  return static_cast<const SortState*>(state.transition_state());
}

// The sort state's `link` entry of a token focus; -2 for any other focus.
int FollowLink(const ParserState& state, int focus,
               int (SortState::*link)(int) const) {
  const SortState* sort_state = SortStateOf(state);
  if (!IsToken(state, focus) || sort_state == nullptr) {
    return SortState::kNullToken;
  }
  return (sort_state->*link)(focus);
}

}  // namespace

// Registered in this order at start-up.
KELPM_REGISTER_CLASS(ParserIndexFeatureFunction, "span-rightmost",
                     SpanRightmostFeatureLocator);
KELPM_REGISTER_CLASS(ParserIndexFeatureFunction, "precedes",
                     PrecedesFeatureLocator);
KELPM_REGISTER_CLASS(ParserIndexFeatureFunction, "follows",
                     FollowsFeatureLocator);
KELPM_REGISTER_CLASS(ParserIndexFeatureFunction, "has-swapped-while-sorting",
                     HasSwappedWhileSortingFeatureFunction);
KELPM_REGISTER_CLASS(ParserFeatureFunction, "sort-input",
                     SortInputFeatureLocator);
KELPM_REGISTER_CLASS(ParserIndexFeatureFunction, "hashed-word",
                     ParserHashedWordFeatureFunction);
KELPM_REGISTER_CLASS(ParserIndexFeatureFunction, "no-lexifuse-tag",
                     ParserTagFeatureFunction);
KELPM_REGISTER_CLASS(ParserIndexFeatureFunction, "approx-map-cluster",
                     ApproxMapClusterFeatureFunction);

int SpanRightmostFeatureLocator::GetFocus(const WorkspaceSet& workspaces,
                                          const ParserState& state,
                                          int focus) const {
  return FollowLink(state, focus, &SortState::rightmost);
}

int PrecedesFeatureLocator::GetFocus(const WorkspaceSet& workspaces,
                                     const ParserState& state,
                                     int focus) const {
  return FollowLink(state, focus, &SortState::left_neighbour);
}

int FollowsFeatureLocator::GetFocus(const WorkspaceSet& workspaces,
                                    const ParserState& state,
                                    int focus) const {
  return FollowLink(state, focus, &SortState::right_neighbour);
}

bool HasSwappedWhileSortingFeatureFunction::Init(TaskContext* context) {
  set_feature_type(new BinaryFeatureType(name(), "FALSE", "TRUE"));
  return true;
}

FeatureValue HasSwappedWhileSortingFeatureFunction::Compute(
    const WorkspaceSet& workspaces, const ParserState& state,
    int focus) const {
  const SortState* sort_state = SortStateOf(state);
  if (!IsToken(state, focus) || sort_state == nullptr) return -1;
  return sort_state->Swapped(focus) ? 1 : 0;
}

int SortInputFeatureLocator::GetFocus(const WorkspaceSet& workspaces,
                                      const ParserState& state) const {
  const SortState* sort_state = SortStateOf(state);
  if (sort_state == nullptr) {
    KELPM_LOG(ERROR) << "No transition_state set in the parser state";
    return SortState::kNullToken;
  }
  return sort_state->Input(descriptor()->argument());
}

bool ParserHashedWordFeatureFunction::Init(TaskContext* context) {
  const int dimension = context->Get("hashed_word_dimension", 0);
  if (dimension <= 0) {
    KELPM_LOG(ERROR) << "hashed-word needs a positive hashed_word_dimension";
    return false;
  }
  dimension_ = dimension;
  set_feature_type(new NumericFeatureType(name(), dimension_));
  return true;
}

FeatureValue ParserHashedWordFeatureFunction::Compute(
    const WorkspaceSet& workspaces, const ParserState& state,
    int focus) const {
  if (!IsToken(state, focus)) return -1;
  const std::string& word = state.sentence()->token(focus).word();
  return utils::Hash32(word.data(), word.size(), kHashedWordSeed) % dimension_;
}

bool ParserTagFeatureFunction::Init(TaskContext* context) {
  const DataBlobView tag_map_bytes = GetBytesForInput(context, "tag-map");
  if (tag_map_bytes.data() == nullptr) {
    KELPM_LOG(ERROR) << "Unable to find tag-map TaskInput data";
    return false;
  }
  std::vector<std::string> pos_tags;
  if (!ReadTermsFromTermFrequencyMap(
          absl::string_view(static_cast<const char*>(tag_map_bytes.data()),
                            tag_map_bytes.size()),
          &pos_tags)) {
    KELPM_LOG(ERROR) << "Problem parsing term frequency map for tags";
    return false;
  }
  // A repeated tag keeps its later index.
  for (int i = 0; i < static_cast<int>(pos_tags.size()); ++i) {
    tag_map_[pos_tags[i]] = i;
  }
  unknown_id_ = tag_map_.size();
  outside_id_ = unknown_id_ + 1;
  set_feature_type(new NumericFeatureType(name(), unknown_id_ + 2));
  return true;
}

FeatureValue ParserTagFeatureFunction::Compute(const WorkspaceSet& workspaces,
                                               const ParserState& state,
                                               int focus) const {
  if (!IsToken(state, focus)) return outside_id_;
  const auto it = tag_map_.find(state.sentence()->token(focus).tag());
  return it == tag_map_.end() ? unknown_id_ : it->second;
}

ApproxMapClusterFeatureFunction::ApproxMapClusterFeatureFunction() = default;
ApproxMapClusterFeatureFunction::~ApproxMapClusterFeatureFunction() = default;

bool ApproxMapClusterFeatureFunction::Init(TaskContext* context) {
  const int padding_factor = context->Get("approx_map_padding_factor", 1);
  const DataBlobView bytes = GetBytesForInput(context, "approx-map-clusters");
  uint64_t bytes_loaded = 0;
  clusters_ = ClusterMap::GetApproxMap(bytes.data(), bytes.size(),
                                       &bytes_loaded, padding_factor);
  if (clusters_ == nullptr) {
    KELPM_LOG(ERROR) << "Unable to load the approx-map-clusters word clusters";
    return false;
  }
  unknown_id_ = clusters_->value_table().num_values();
  outside_id_ = unknown_id_ + 1;
  set_feature_type(new NumericFeatureType(name(), unknown_id_ + 2));
  return true;
}

FeatureValue ApproxMapClusterFeatureFunction::Compute(
    const WorkspaceSet& workspaces, const ParserState& state,
    int focus) const {
  if (!IsToken(state, focus)) return outside_id_;
  int64_t cluster = 0;
  if (!clusters_->GetValue(state.sentence()->token(focus).word(), &cluster)) {
    return unknown_id_;
  }
  return static_cast<int>(cluster);
}

}  // namespace mobile
}  // namespace nlp_kelp
