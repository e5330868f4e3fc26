// Puts the tokens of a source sentence into the target language's order
// with a greedy transition-based sorter: the "sort" transition system,
// driven by a small embedding network over the reordering features, all
// read from one toolkit memory image held in memory by the caller.
#ifndef NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_SORT_REORDERING_H_
#define NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_SORT_REORDERING_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"

namespace nlp_kelp {

class EmbeddingNetworkParams;

namespace mobile {

class EmbeddingNetwork;
class ParserState;
class ParserTransitionSystem;
class ReorderingFeatureExtractor;
class ScopedInMemoryModel;
class SimplePOSTagger;
class WorkspaceRegistry;
class WorkspaceSet;

using SortReorderingOptions = std::vector<std::pair<std::string, std::string>>;

// Reads "model_data_address" (SimpleAtop hexadecimal) and "model_data_size"
// (unsigned decimal); an option given twice takes its last value.
// INVALID_ARGUMENT for an unknown name, a value that does not parse, a null
// or missing address and a size of 0.
absl::Status ParseSortReorderingOptions(const SortReorderingOptions& options,
                                        const void** model_data_address,
                                        uint64_t* model_data_size);

class SortReordering {
 public:
  // Loads everything from the model at the options' address, which must
  // stay alive and unchanged for the object's life. Bad options or a model
  // that does not load leave the object invalid (one ERROR); it then gives
  // every sentence its own order.
  explicit SortReordering(const SortReorderingOptions& options);
  ~SortReordering();
  SortReordering(const SortReordering&) = delete;
  SortReordering& operator=(const SortReordering&) = delete;

  bool is_valid() const { return valid_; }
  // Why the options were refused; OK when they were accepted.
  const absl::Status& options_status() const { return options_status_; }

  // Empties `orders` and `scores`, then adds exactly one ordering (the
  // source token at each output position) and one score 0.0; returns the
  // tokens in that order joined by single spaces. `nbest` is not read.
  std::string Reorder(int nbest, const std::vector<absl::string_view>& tokens,
                      std::vector<std::vector<int>>* orders,
                      std::vector<double>* scores) const;

  // The allowed action with the strictly highest score (the lower number
  // among equals), or -1 when none scores above -infinity.
  int PredictAction(const WorkspaceSet& workspaces,
                    const ParserState& state) const;

 private:
  // The construction's steps after the options; false leaves it invalid.
  bool Load(const void* model_data_address, uint64_t model_data_size);

  bool valid_ = false;
  absl::Status options_status_;
  std::unique_ptr<ScopedInMemoryModel> model_;
  std::unique_ptr<SimplePOSTagger> tagger_;
  std::unique_ptr<EmbeddingNetworkParams> params_;
  std::unique_ptr<EmbeddingNetwork> network_;
  std::unique_ptr<ReorderingFeatureExtractor> feature_extractor_;
  std::unique_ptr<ParserTransitionSystem> transition_system_;
  std::unique_ptr<WorkspaceRegistry> workspace_registry_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_SORT_REORDERING_H_
