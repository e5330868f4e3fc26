// The compact backoff n-gram models of the input engine's decoders: every
// n-gram is a node of a LOUDS trie, its words from first to last along the
// path from the root. The root's children are the whole vocabulary in id
// order (the unigram of word w is node w + 1) and nodes are numbered level
// by level, so every node below the maximum order (up to
// last_history_node_id) precedes those of the maximum order. Each node has
// an 8-bit score code, each node up to last_history_node_id a backoff code,
// and a packed table links each node to the node of its n-gram without the
// first word. Codes c decode to c * 20 / 255; scores are their negatives.
//
// Stored form, each part at a multiple of 8: a uint32 length and the
// LoudsNGramModelMetadata; the score codes and the backoff codes, each
// behind a uint64 length; the trie; the backoff node table (FlatVector<32>);
// the word-id table to the end.
//
// Histories are node ids up to last_history_node_id; 0 is the null history.
// Three kinds, by the width of their labels (so of their word ids):
// "Louds8NgramModelReader", "Louds16NgramModelReader" and
// "CompactLoudsNgramModelReader" (bit-packed 32 bits). Loaded once, then
// read-only: threads may share a reader.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_NGRAM_MODEL_READER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_NGRAM_MODEL_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/louds_trie.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/hmm/internal/storage/word_id_table.h"
#include "i18n/input/engine/hmm/internal/storage/word_id_table_language_model.h"
#include "i18n/input/engine/hmm/proto/louds_ngram_model_metadata.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace louds_ngram {

// The score of a word outside the model.
inline constexpr float kOutOfVocabularyScore = -50.0f;

// The best k next words by score, each label offered once: later offers of
// a label already seen (under a longer context) are ignored.
class NextWordSelection {
 public:
  explicit NextWordSelection(int k);

  // Offers a label not seen before; false when it was seen.
  bool Offer(uint32_t label, float score, int order);
  // Whether k labels have been seen.
  bool full() const { return seen_.size() >= static_cast<size_t>(k_); }
  // The kept entries in buffer order; `orders` may be null.
  int Write(std::vector<uint32_t>* labels, std::vector<float>* scores,
            std::vector<int>* orders) const;

 private:
  using Entry = std::tuple<float, uint32_t, int>;

  const size_t k_;
  absl::flat_hash_set<uint32_t> seen_;
  std::vector<Entry> buffer_;
};

}  // namespace louds_ngram

// What the forward and reverse readers share: the metadata, the quantizer,
// the word-id table and its special ids, the operations they do not keep.
class LoudsNgramModelBase : public WordIdTableLanguageModel {
 public:
  uint32_t MaxTermID() const override { return max_term_id_; }
  uint32_t UnkID() const override { return unk_id_; }
  uint32_t NoneID() const override { return none_id_; }
  uint64_t NullHistory() const override { return 0; }
  uint64_t SentenceStartHistory() const override {
    return sentence_start_history_;
  }
  // Not kept: these log and answer false, 0 and nothing.
  bool FindHistory(const uint64_t& history, uint32_t* words,
                   int* nwords) const override;
  uint64_t GetHistoryFromNGram(const uint32_t* words, int nwords) override;
  void SetMaxOrder(int order) override;
  int StoredMaxOrder() const override { return metadata_.max_order(); }
  int UsedMaxOrder() const override { return StoredMaxOrder(); }
  bool has_lookup_nextwords() const override { return true; }
  bool IsHistorySupported() const override { return true; }
  bool IsValidWordId(uint32_t id) const override {
    return none_id_ == WordIDTable::kUnsetId || id != none_id_;
  }
  // Maps the file and loads it.
  absl::Status LoadFromFile(const std::string& path,
                            const std::string& load_option) override;

 protected:
  // `error_prefix` opens every load message, e.g. "[LoudsNgramModelReader]".
  explicit LoudsNgramModelBase(const char* error_prefix);

  absl::Status LoadError(absl::string_view message) const;
  // The metadata that starts every model, its message read into
  // `metadata`.
  absl::Status ReadMetadata(const MemoryChunk& chunk, uint64_t* position,
                            proto::LoudsNGramModelMetadata* metadata) const;
  // A uint64 length and that many codes, padded to 8.
  static bool ReadCodeChunk(const MemoryChunk& chunk, uint64_t* position,
                            MemoryChunk* codes);
  // The word-id table from `position` to the end; null when none loads.
  static std::unique_ptr<WordIDTable> ReadWordIdTable(const MemoryChunk& chunk,
                                                      uint64_t* position);
  // Takes the table and its special ids.
  void InstallWordIdTable(std::unique_ptr<WordIDTable> table);
  float CodeScore(unsigned code) const { return -quantizer_.Decode(code); }

  Quantizer quantizer_;
  proto::LoudsNGramModelMetadata metadata_;
  uint64_t sentence_start_history_ = 0;

 private:
  const char* const error_prefix_;
  uint32_t max_term_id_ = WordIDTable::kUnsetId;
  uint32_t none_id_ = WordIDTable::kUnsetId;
  uint32_t unk_id_ = WordIDTable::kUnsetId;
};

template <typename EdgeArray>
class LoudsNgramModelReader : public LoudsNgramModelBase {
 public:
  using Trie = LoudsTrie<EdgeArray>;
  using Label = typename Trie::Label;

  LoudsNgramModelReader();
  ~LoudsNgramModelReader() override;

  // "Louds8NgramModel", "Louds16NgramModel" or "CompactLoudsNgramModel".
  std::string LMType() const override;
  // The last max_order words count.
  float LookupNGram(const uint32_t* words, int nwords, uint64_t* new_history,
                    int* nwords_found) override;
  // A word outside the vocabulary scores the backoff weights passed minus
  // 50 and leads to the null history. `nwords_found` is not written.
  float Lookup(const uint64_t& history, uint32_t word, uint64_t* new_history,
               int* nwords_found) override;
  // The best `max_results` words after the words, each under its longest
  // context; unigrams are never listed. `orders` is not written.
  void LookupNGramNextWordsContinuedBackoff(const uint32_t* words, int nwords,
                                            int max_results, int* num_results,
                                            std::vector<uint32_t>* next_words,
                                            std::vector<float>* scores,
                                            std::vector<int>* orders) override;

  // INTERNAL "[LoudsNgramModelReader] ..." naming the part that is short
  // or does not cover the ids lookups reach; the reader is then unchanged.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;

 private:
  // The node of the history without its first word; the root for entries
  // that are not smaller than the node, which a sound model never has.
  uint32_t ShorterHistory(uint32_t node) const;
  // One step towards the root, adding the node's backoff weight.
  uint32_t Backoff(uint32_t node, float* score) const;
  // The node of `word` after `node`, backing off as needed; 0 outside the
  // vocabulary.
  uint32_t FindWordWithBackoff(uint32_t node, uint32_t word,
                               float* score) const;

  MemoryChunk ngram_codes_chunk_;
  const uint8_t* ngram_codes_ = nullptr;
  MemoryChunk backoff_codes_chunk_;
  const uint8_t* backoff_codes_ = nullptr;
  std::unique_ptr<Trie> trie_;
  std::unique_ptr<FlatVector<32>> backoff_nodes_;
  uint32_t node_count_ = 0;
  // Words 0 to max term id; none when that id is unset.
  uint64_t vocabulary_size_ = 0;
};

using Louds8NgramModelReader = LoudsNgramModelReader<SimpleArray<uint8_t>>;
using Louds16NgramModelReader = LoudsNgramModelReader<SimpleArray<uint16_t>>;
using CompactLoudsNgramModelReader = LoudsNgramModelReader<FlatVector<32>>;

extern template class LoudsNgramModelReader<SimpleArray<uint8_t>>;
extern template class LoudsNgramModelReader<SimpleArray<uint16_t>>;
extern template class LoudsNgramModelReader<FlatVector<32>>;

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_NGRAM_MODEL_READER_H_
