// Backoff n-gram models that keep only the contexts in a LOUDS trie, read
// backwards from the most recent word, with a sorted run of the words that
// follow each context and their 8-bit score codes. The root's run holds the
// unigrams. A history is the pair of context nodes of the last word (low 32
// bits) and of the last two words (high 32 bits); lookups also report the
// order of the n-gram that matched.
//
// Stored form, each part at a multiple of 8: a uint32 length and the
// LoudsNGramModelMetadata (max_order at least 2); one backoff code per node
// behind a uint64 length; the run length of every node (FlatVector<32>);
// the runs' words (the last-word array); one score code per run word behind
// a uint64 length; the trie; the word-id table to the end.
//
// Three kinds, by the width of labels and words: "LoudsReverse8NgramModel",
// "LoudsReverse16NgramModel" and "CompactLoudsReverseNgramModel" (names
// with "Reader" appended are the registered classes). Queries keep their
// working lists in thread-local vectors: threads may share a loaded reader.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_REVERSE_NGRAM_MODEL_READER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_REVERSE_NGRAM_MODEL_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/louds_ngram_model_reader.h"
#include "i18n/input/engine/hmm/internal/storage/louds_trie.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

template <typename LastWordArray, typename EdgeArray>
class LoudsReverseNgramModelReader : public LoudsNgramModelBase {
 public:
  using Trie = LoudsTrie<EdgeArray>;
  using Label = typename Trie::Label;

  LoudsReverseNgramModelReader();
  ~LoudsReverseNgramModelReader() override;

  std::string LMType() const override;
  // Every context word the trie holds counts; `nwords_found` receives the
  // matched order.
  float LookupNGram(const uint32_t* words, int nwords, uint64_t* new_history,
                    int* nwords_found) override;
  // A word in no run scores the backoff weights passed minus 50 with order
  // 1; the unk word always gets the unk penalty.
  float Lookup(const uint64_t& history, uint32_t word, uint64_t* new_history,
               int* nwords_found) override;
  // Each word under its longest context with that context's order;
  // unigrams are never listed.
  void LookupNGramNextWordsContinuedBackoff(const uint32_t* words, int nwords,
                                            int max_results, int* num_results,
                                            std::vector<uint32_t>* next_words,
                                            std::vector<float>* scores,
                                            std::vector<int>* orders) override;

  // INTERNAL "[LoudsReverseNgramModelReader] ..." naming the part that is
  // short, empty or inconsistent; the reader is then unchanged.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;

 private:
  // [0, node of the last word, node of the last two words, ...].
  void FindParentNodes(const uint32_t* words, int nwords,
                       std::vector<uint32_t>* parents) const;
  void GetParentNodes(uint64_t history, std::vector<uint32_t>* parents) const;
  bool FindLastWord(uint32_t node, uint32_t word, float* score) const;
  // Shortens `parents` to the context the word was found under.
  float LookupWithBackoff(std::vector<uint32_t>* parents, uint32_t word,
                          uint64_t* new_history, int* nwords_found) const;
  uint64_t UpdateHistory(uint32_t word,
                         const std::vector<uint32_t>& parents) const;
  uint64_t RunStart(uint32_t node) const {
    return node == 0 ? 0 : run_ends_->at(node - 1);
  }

  MemoryChunk backoff_codes_chunk_;
  const uint8_t* backoff_codes_ = nullptr;
  std::unique_ptr<FlatVector<32>> run_ends_;
  std::unique_ptr<LastWordArray> last_words_;
  MemoryChunk ngram_codes_chunk_;
  const uint8_t* ngram_codes_ = nullptr;
  std::unique_ptr<Trie> trie_;
  uint32_t node_count_ = 0;
};

using LoudsReverse8NgramModelReader =
    LoudsReverseNgramModelReader<SimpleArray<uint8_t>, SimpleArray<uint8_t>>;
using LoudsReverse16NgramModelReader =
    LoudsReverseNgramModelReader<SimpleArray<uint16_t>, SimpleArray<uint16_t>>;
using CompactLoudsReverseNgramModelReader =
    LoudsReverseNgramModelReader<FlatVector<32>, FlatVector<32>>;

extern template class LoudsReverseNgramModelReader<SimpleArray<uint8_t>,
                                                   SimpleArray<uint8_t>>;
extern template class LoudsReverseNgramModelReader<SimpleArray<uint16_t>,
                                                   SimpleArray<uint16_t>>;
extern template class LoudsReverseNgramModelReader<FlatVector<32>,
                                                   FlatVector<32>>;

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_REVERSE_NGRAM_MODEL_READER_H_
