#include "i18n/input/engine/hmm/internal/storage/louds_reverse_ngram_model_reader.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

template <typename LastWordArray>
struct LoudsReverseNgramKind;
template <>
struct LoudsReverseNgramKind<SimpleArray<uint8_t>> {
  static constexpr char kName[] = "LoudsReverse8NgramModelReader";
  static constexpr char kAlias[] = "LoudsReverse8NgramModel";
};
template <>
struct LoudsReverseNgramKind<SimpleArray<uint16_t>> {
  static constexpr char kName[] = "LoudsReverse16NgramModelReader";
  static constexpr char kAlias[] = "LoudsReverse16NgramModel";
};
template <>
struct LoudsReverseNgramKind<FlatVector<32>> {
  static constexpr char kName[] = "CompactLoudsReverseNgramModelReader";
  static constexpr char kAlias[] = "CompactLoudsReverseNgramModel";
};

template <typename Reader, typename LastWordArray>
auto RegisterLoudsReverseNgramModel() {
  return RegisterDataModel<Reader>(
      LoudsReverseNgramKind<LastWordArray>::kName,
      {LoudsReverseNgramKind<LastWordArray>::kAlias}, __FILE__);
}

const auto kLoudsReverse8NgramModelRegistration =
    RegisterLoudsReverseNgramModel<LoudsReverse8NgramModelReader,
                                   SimpleArray<uint8_t>>();
const auto kLoudsReverse16NgramModelRegistration =
    RegisterLoudsReverseNgramModel<LoudsReverse16NgramModelReader,
                                   SimpleArray<uint16_t>>();
const auto kCompactLoudsReverseNgramModelRegistration =
    RegisterLoudsReverseNgramModel<CompactLoudsReverseNgramModelReader,
                                   FlatVector<32>>();

uint32_t LastWordAt(const SimpleArray<uint8_t>& words, uint64_t i) {
  return words[i];
}
uint32_t LastWordAt(const SimpleArray<uint16_t>& words, uint64_t i) {
  return words[i];
}
uint32_t LastWordAt(const FlatVector<32>& words, uint64_t i) {
  return words.at(i);
}

// Working lists of the queries, reused call after call on each thread so
// that lookups allocate nothing once they have grown.
struct ReverseLookupScratch {
  std::vector<uint32_t> parents;
  std::vector<uint32_t> history_context;
  std::vector<uint32_t> history_parents;
};
thread_local ReverseLookupScratch reverse_lookup_scratch;

}  // namespace

template <typename LastWordArray, typename EdgeArray>
LoudsReverseNgramModelReader<LastWordArray,
                             EdgeArray>::LoudsReverseNgramModelReader()
    : LoudsNgramModelBase("[LoudsReverseNgramModelReader]") {}

template <typename LastWordArray, typename EdgeArray>
LoudsReverseNgramModelReader<
    LastWordArray, EdgeArray>::~LoudsReverseNgramModelReader() = default;

template <typename LastWordArray, typename EdgeArray>
std::string LoudsReverseNgramModelReader<LastWordArray, EdgeArray>::LMType()
    const {
  return LoudsReverseNgramKind<LastWordArray>::kAlias;
}

template <typename LastWordArray, typename EdgeArray>
void LoudsReverseNgramModelReader<LastWordArray, EdgeArray>::FindParentNodes(
    const uint32_t* words, int nwords, std::vector<uint32_t>* parents) const {
  parents->assign(1, 0);
  int node = 0;
  for (int i = nwords - 1; i >= 0; --i) {
    node = trie_->FindChildNode(node, static_cast<Label>(words[i]));
    if (node == -1) return;
    parents->push_back(static_cast<uint32_t>(node));
  }
}

template <typename LastWordArray, typename EdgeArray>
void LoudsReverseNgramModelReader<LastWordArray, EdgeArray>::GetParentNodes(
    uint64_t history, std::vector<uint32_t>* parents) const {
  parents->assign(1, 0);
  for (; history != 0; history >>= 32) {
    const uint32_t node = static_cast<uint32_t>(history);
    // A value that names no node ends the context.
    if (node >= node_count_) return;
    parents->push_back(node);
  }
}

template <typename LastWordArray, typename EdgeArray>
bool LoudsReverseNgramModelReader<LastWordArray, EdgeArray>::FindLastWord(
    uint32_t node, uint32_t word, float* score) const {
  uint64_t low = RunStart(node);
  const uint64_t end = run_ends_->at(node);
  if (low >= end) return false;
  uint64_t high = end;
  while (low < high) {
    const uint64_t middle = low + (high - low) / 2;
    if (LastWordAt(*last_words_, middle) < word) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low >= end || LastWordAt(*last_words_, low) != word) return false;
  *score = CodeScore(ngram_codes_[low]);
  return true;
}

template <typename LastWordArray, typename EdgeArray>
float LoudsReverseNgramModelReader<LastWordArray, EdgeArray>::LookupWithBackoff(
    std::vector<uint32_t>* parents, uint32_t word, uint64_t* new_history,
    int* nwords_found) const {
  if (nwords_found != nullptr)
    *nwords_found = static_cast<int>(parents->size());
  float score = 0.0f;
  float value = louds_ngram::kOutOfVocabularyScore;
  uint32_t node = parents->back();
  bool found = FindLastWord(node, word, &value);
  while (!found && parents->size() >= 2) {
    score += CodeScore(backoff_codes_[node]);
    parents->pop_back();
    if (nwords_found != nullptr) --*nwords_found;
    node = parents->back();
    found = FindLastWord(node, word, &value);
  }
  score += value;
  if (word == UnkID()) score += metadata_.unk_penalty();
  if (new_history != nullptr) *new_history = UpdateHistory(word, *parents);
  return score;
}

template <typename LastWordArray, typename EdgeArray>
uint64_t LoudsReverseNgramModelReader<LastWordArray, EdgeArray>::UpdateHistory(
    uint32_t word, const std::vector<uint32_t>& parents) const {
  const int count = static_cast<int>(parents.size());
  // At most max_order - 1 context words remain.
  const int kept = count == metadata_.max_order() ? count - 2 : count - 1;
  std::vector<uint32_t>& context = reverse_lookup_scratch.history_context;
  context.clear();
  for (int i = kept; i >= 1; --i) context.push_back(trie_->label(parents[i]));
  context.push_back(word);
  std::vector<uint32_t>& context_parents =
      reverse_lookup_scratch.history_parents;
  FindParentNodes(context.data(), static_cast<int>(context.size()),
                  &context_parents);
  uint64_t history = 0;
  if (context_parents.size() > 1) history = context_parents[1];
  if (context_parents.size() > 2) {
    history |= uint64_t{context_parents[2]} << 32;
  }
  return history;
}

template <typename LastWordArray, typename EdgeArray>
float LoudsReverseNgramModelReader<LastWordArray, EdgeArray>::Lookup(
    const uint64_t& history, uint32_t word, uint64_t* new_history,
    int* nwords_found) {
  std::vector<uint32_t>& parents = reverse_lookup_scratch.parents;
  GetParentNodes(history, &parents);
  return LookupWithBackoff(&parents, word, new_history, nwords_found);
}

template <typename LastWordArray, typename EdgeArray>
float LoudsReverseNgramModelReader<LastWordArray, EdgeArray>::LookupNGram(
    const uint32_t* words, int nwords, uint64_t* new_history,
    int* nwords_found) {
  if (nwords < 1) return 0.0f;
  std::vector<uint32_t>& parents = reverse_lookup_scratch.parents;
  FindParentNodes(words, nwords - 1, &parents);
  return LookupWithBackoff(&parents, words[nwords - 1], new_history,
                           nwords_found);
}

template <typename LastWordArray, typename EdgeArray>
void LoudsReverseNgramModelReader<LastWordArray, EdgeArray>::
    LookupNGramNextWordsContinuedBackoff(const uint32_t* words, int nwords,
                                         int max_results, int* num_results,
                                         std::vector<uint32_t>* next_words,
                                         std::vector<float>* scores,
                                         std::vector<int>* orders) {
  if (num_results != nullptr) *num_results = 0;
  if (next_words != nullptr) next_words->clear();
  if (scores != nullptr) scores->clear();
  if (orders != nullptr) orders->clear();
  if (max_results <= 0) return;
  std::vector<uint32_t>& parents = reverse_lookup_scratch.parents;
  FindParentNodes(words, std::max(nwords, 0), &parents);
  int order = static_cast<int>(parents.size());
  uint32_t node = parents.back();
  parents.pop_back();
  float sum = 0.0f;
  louds_ngram::NextWordSelection selection(max_results);
  // The root (its unigrams) is never listed and ends the walk.
  while (node != 0 && !selection.full()) {
    for (uint64_t i = RunStart(node); i < run_ends_->at(node); ++i) {
      selection.Offer(LastWordAt(*last_words_, i),
                      sum + CodeScore(ngram_codes_[i]), order);
    }
    if (selection.full()) break;
    sum += CodeScore(backoff_codes_[node]);
    node = parents.back();
    parents.pop_back();
    --order;
  }
  const int count = selection.Write(next_words, scores, orders);
  if (num_results != nullptr) *num_results = count;
}

template <typename LastWordArray, typename EdgeArray>
absl::StatusOr<size_t>
LoudsReverseNgramModelReader<LastWordArray, EdgeArray>::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  uint64_t position = 0;
  proto::LoudsNGramModelMetadata metadata;
  const absl::Status read = ReadMetadata(chunk, &position, &metadata);
  if (!read.ok()) return read;
  // Histories need room for the context and the new word.
  if (metadata.max_order() < 2) return LoadError("Parse meta data failed.");
  MemoryChunk backoff_codes;
  if (!ReadCodeChunk(chunk, &position, &backoff_codes)) {
    return LoadError("Failed to read backoff score chunk.");
  }
  FlatVector<32> run_lengths;
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, 8, &position, &run_lengths) == 0 ||
      run_lengths.size() == 0) {
    return LoadError("Failed to read index number vector.");
  }
  auto last_words = std::make_unique<LastWordArray>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, 8, &position, last_words.get()) == 0) {
    return LoadError("Failed to read last word index array.");
  }
  MemoryChunk ngram_codes;
  if (!ReadCodeChunk(chunk, &position, &ngram_codes) ||
      ngram_codes.GetSize() < last_words->size()) {
    return LoadError("Failed to read ngram score chunk.");
  }
  auto trie = std::make_unique<Trie>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, 8, &position, trie.get()) == 0) {
    return LoadError("Failed to read louds trie.");
  }
  std::unique_ptr<WordIDTable> word_ids = ReadWordIdTable(chunk, &position);
  if (word_ids == nullptr) return LoadError("Failed to read word id table.");
  // Every node reached has its run and its backoff code. Zero-width run
  // lengths take no bytes, so only the trie bounds their count: it is
  // checked before the running ends are allocated.
  const uint64_t node_count = static_cast<uint64_t>(trie->num_nodes());
  if (run_lengths.size() != node_count) {
    return LoadError("Failed to read index number vector.");
  }
  std::vector<uint32_t> ends(run_lengths.size());
  uint64_t total = 0;
  for (uint32_t i = 0; i < run_lengths.size(); ++i) {
    total += run_lengths.at(i);
    if (total > std::numeric_limits<uint32_t>::max()) {
      return LoadError("Failed to read index number vector.");
    }
    ends[i] = static_cast<uint32_t>(total);
  }
  auto run_ends = std::make_unique<FlatVector<32>>();
  if (!run_ends->Build(ends)) {
    return LoadError("Failed to read index number vector.");
  }
  if (total > last_words->size()) {
    return LoadError("Failed to read ngram score chunk.");
  }
  if (backoff_codes.GetSize() < node_count) {
    return LoadError("Failed to read backoff score chunk.");
  }

  metadata_ = std::move(metadata);
  backoff_codes_chunk_ = backoff_codes;
  backoff_codes_ = reinterpret_cast<const uint8_t*>(
      backoff_codes_chunk_.GetConstBasePointer());
  run_ends_ = std::move(run_ends);
  last_words_ = std::move(last_words);
  ngram_codes_chunk_ = ngram_codes;
  ngram_codes_ = reinterpret_cast<const uint8_t*>(
      ngram_codes_chunk_.GetConstBasePointer());
  trie_ = std::move(trie);
  node_count_ = static_cast<uint32_t>(node_count);
  InstallWordIdTable(std::move(word_ids));
  const uint32_t sentence_start = SentenceStartID();
  std::vector<uint32_t>& parents = reverse_lookup_scratch.parents;
  FindParentNodes(&sentence_start, 1, &parents);
  sentence_start_history_ = parents.size() > 1 ? parents[1] : 0;
  return position;
}

template class LoudsReverseNgramModelReader<SimpleArray<uint8_t>,
                                            SimpleArray<uint8_t>>;
template class LoudsReverseNgramModelReader<SimpleArray<uint16_t>,
                                            SimpleArray<uint16_t>>;
template class LoudsReverseNgramModelReader<FlatVector<32>, FlatVector<32>>;

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
