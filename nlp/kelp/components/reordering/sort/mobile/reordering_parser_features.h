// The feature functions the sort reorderer describes its states with:
// locators that move a token focus along the sort state's spans and input,
// and values of the focus token (swapped or not, hashed word, tag, word
// cluster).
#ifndef NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_REORDERING_PARSER_FEATURES_H_
#define NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_REORDERING_PARSER_FEATURES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "nlp/kelp/components/dependencies/mobile/parser_features.h"

namespace nlp {
template <typename K, typename V, typename Hash>
class ApproxMap;
struct StringApproxMapHash;
}  // namespace nlp

namespace nlp_kelp {
namespace mobile {

// "span-rightmost": the last token of the span the focus heads.
class SpanRightmostFeatureLocator
    : public FeatureLocator<SpanRightmostFeatureLocator, ParserState, int> {
 public:
  static void RegisterClass();
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state,
               int focus) const;
};

// "precedes": the token before the focus in its span, or -2.
class PrecedesFeatureLocator
    : public FeatureLocator<PrecedesFeatureLocator, ParserState, int> {
 public:
  static void RegisterClass();
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state,
               int focus) const;
};

// "follows": the token after the focus in its span, or -2.
class FollowsFeatureLocator
    : public FeatureLocator<FollowsFeatureLocator, ParserState, int> {
 public:
  static void RegisterClass();
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state,
               int focus) const;
};

// "has-swapped-while-sorting": 1 once a swap has sent the focus token back
// to the input, else 0; no feature outside the sentence.
class HasSwappedWhileSortingFeatureFunction
    : public ParserIndexFeatureFunction {
 public:
  static void RegisterClass();
  bool Init(TaskContext* context) override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int focus) const override;
};

// "sort-input": the focus is the sort input's entry `argument` (0 = next).
class SortInputFeatureLocator
    : public FeatureAddFocusLocator<SortInputFeatureLocator, ParserState, int> {
 public:
  static void RegisterClass();
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state) const;
};

// "hashed-word": Hash32 of the focus word modulo "hashed_word_dimension";
// no feature outside the sentence. Init fails without a positive dimension.
class ParserHashedWordFeatureFunction : public ParserIndexFeatureFunction {
 public:
  static void RegisterClass();
  bool Init(TaskContext* context) override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int focus) const override;

 private:
  uint32_t dimension_ = 100000;
};

// "no-lexifuse-tag": the index of the focus token's tag in the "tag-map"
// input, T (the number of tags) for an unknown tag and T + 1 outside the
// sentence. Init fails when the tag map is missing or unreadable.
class ParserTagFeatureFunction : public ParserIndexFeatureFunction {
 public:
  static void RegisterClass();
  bool Init(TaskContext* context) override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int focus) const override;

 private:
  std::unordered_map<std::string, int> tag_map_;
  int unknown_id_ = 0;
  int outside_id_ = 1;
};

// "approx-map-cluster": the cluster the "approx-map-clusters" input stores
// for the focus word, V (the number of values) for a word it does not hold
// and V + 1 outside the sentence. Init fails when the map does not load.
class ApproxMapClusterFeatureFunction : public ParserIndexFeatureFunction {
 public:
  using ClusterMap = nlp::ApproxMap<std::string, int64_t, nlp::StringApproxMapHash>;

  ApproxMapClusterFeatureFunction();
  ~ApproxMapClusterFeatureFunction() override;

  static void RegisterClass();
  bool Init(TaskContext* context) override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int focus) const override;

 private:
  std::unique_ptr<ClusterMap> clusters_;
  int64_t unknown_id_ = 0;
  int64_t outside_id_ = 1;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_REORDERING_PARSER_FEATURES_H_
