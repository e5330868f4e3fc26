// Picks the best complete keys from two candidate tables of one request:
// the normalized table (full tokens) and the expanded table (their
// initials). A key takes one candidate per position; its leading positions
// may come from one table and the rest from the other. One n-best Viterbi
// search runs per split of the positions between the tables, the searches
// are merged best first, and at most kMaxKeys distinct keys come back,
// ordered by length and token ids.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_COMBINATION_GENERATOR_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_COMBINATION_GENERATOR_H_

#include <memory>
#include <set>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/key_generator.h"
#include "i18n/input/engine/lib/viterbi/node.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class CombinationGenerator {
 public:
  using ExpandedValue = KeyGenerator::ExpandedValue;
  using CandidateTable = KeyGenerator::CandidateTable;
  using ScoredKey = KeyGenerator::ScoredKey;
  using Path = lib::viterbi::Path<ExpandedValue>;

  // Keys per request, paths per search and nodes per vertex.
  static constexpr int kMaxKeys = 20;

  // Keys by length, then token ids; keys of the same token ids are equal
  // whatever their scores. A token id 0 on either side is logged.
  struct ScoredKeyComparator {
    bool operator()(const ScoredKey& lhs, const ScoredKey& rhs) const;
  };

  // The best paths of one search, handed out best first.
  class BestPathsGenerator {
   public:
    // Searches the lattice whose position p takes its candidates from
    // leading[p] when p < split, else from trailing[p]; it has
    // trailing.size() positions. The tables must outlive the paths.
    BestPathsGenerator(const CandidateTable& leading,
                       const CandidateTable& trailing, int split);

    bool Done() const { return cursor_ >= static_cast<int>(paths_.size()); }
    // Not Done().
    const Path& Current() const { return paths_[cursor_]; }
    void Next() { ++cursor_; }

   private:
    std::vector<Path> paths_;  // best first
    int cursor_ = 0;
  };

  // Neither table is owned; both must outlive Generate.
  CombinationGenerator(const CandidateTable& normalized,
                       const CandidateTable& expanded, int max_expanded_prefix,
                       int max_normalized_prefix);
  CombinationGenerator(const CombinationGenerator&) = delete;
  CombinationGenerator& operator=(const CombinationGenerator&) = delete;
  ~CombinationGenerator();

  // Replaces `*keys` by the best keys; leaves it untouched when the
  // normalized table has no positions. An expanded table of another length
  // than the normalized one is not used.
  void Generate(std::vector<ScoredKey>* keys);

 private:
  // Runs one search; with `take_first` its best path goes to the result at
  // once. Keeps the search while it has paths left.
  void CreateBestPathsGenerator(const CandidateTable& leading,
                                const CandidateTable& trailing, int split,
                                bool take_first);
  // Merges the searches best first until kMaxKeys keys are held.
  void FillResultSet();
  // A key already held (same token ids) keeps its place and score.
  void AddToResultSet(const Path& path);
  void Clear();

  const CandidateTable* const normalized_;
  const CandidateTable* const expanded_;
  const int max_expanded_prefix_;
  const int max_normalized_prefix_;
  std::vector<std::unique_ptr<BestPathsGenerator>> path_generators_;
  std::set<ScoredKey, ScoredKeyComparator> result_set_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_COMBINATION_GENERATOR_H_
