#include "i18n/input/engine/hmm/internal/storage/louds_ngram_model_reader.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace louds_ngram {
namespace {

bool LowerScore(const std::tuple<float, uint32_t, int>& a,
                const std::tuple<float, uint32_t, int>& b) {
  // Reversed for a heap with the smallest score on top.
  return std::get<0>(a) > std::get<0>(b);
}

}  // namespace

NextWordSelection::NextWordSelection(int k) : k_(std::max(k, 0)) {
  buffer_.reserve(k_ + 1);
}

bool NextWordSelection::Offer(uint32_t label, float score, int order) {
  if (!seen_.insert(label).second) return false;
  if (seen_.size() <= k_) {
    buffer_.emplace_back(score, label, order);
    if (seen_.size() == k_) {
      std::make_heap(buffer_.begin(), buffer_.end(), LowerScore);
    }
    return true;
  }
  // Replaces the smallest, unless it is smaller still.
  if (k_ == 0 || score < std::get<0>(buffer_.front())) return true;
  std::pop_heap(buffer_.begin(), buffer_.end(), LowerScore);
  buffer_.back() = Entry(score, label, order);
  std::push_heap(buffer_.begin(), buffer_.end(), LowerScore);
  return true;
}

int NextWordSelection::Write(std::vector<uint32_t>* labels,
                             std::vector<float>* scores,
                             std::vector<int>* orders) const {
  for (const auto& [score, label, order] : buffer_) {
    if (labels != nullptr) labels->push_back(label);
    if (scores != nullptr) scores->push_back(score);
    if (orders != nullptr) orders->push_back(order);
  }
  return static_cast<int>(buffer_.size());
}

}  // namespace louds_ngram

namespace {

template <typename EdgeArray>
struct LoudsNgramKind;
template <>
struct LoudsNgramKind<SimpleArray<uint8_t>> {
  static constexpr char kName[] = "Louds8NgramModelReader";
  static constexpr char kAlias[] = "Louds8NgramModel";
};
template <>
struct LoudsNgramKind<SimpleArray<uint16_t>> {
  static constexpr char kName[] = "Louds16NgramModelReader";
  static constexpr char kAlias[] = "Louds16NgramModel";
};
template <>
struct LoudsNgramKind<FlatVector<32>> {
  static constexpr char kName[] = "CompactLoudsNgramModelReader";
  static constexpr char kAlias[] = "CompactLoudsNgramModel";
};

template <typename Reader, typename EdgeArray>
auto RegisterLoudsNgramModel() {
  return RegisterDataModel<Reader>(LoudsNgramKind<EdgeArray>::kName,
                                   {LoudsNgramKind<EdgeArray>::kAlias},
                                   __FILE__);
}

const auto kLouds8NgramModelRegistration =
    RegisterLoudsNgramModel<Louds8NgramModelReader, SimpleArray<uint8_t>>();
const auto kLouds16NgramModelRegistration =
    RegisterLoudsNgramModel<Louds16NgramModelReader, SimpleArray<uint16_t>>();
const auto kCompactLoudsNgramModelRegistration =
    RegisterLoudsNgramModel<CompactLoudsNgramModelReader, FlatVector<32>>();

}  // namespace

LoudsNgramModelBase::LoudsNgramModelBase(const char* error_prefix)
    : WordIdTableLanguageModel(false), error_prefix_(error_prefix) {}

bool LoudsNgramModelBase::FindHistory(const uint64_t& history, uint32_t* words,
                                      int* nwords) const {
  LOG(ERROR) << "FindHistory is not implemented.";
  return false;
}

uint64_t LoudsNgramModelBase::GetHistoryFromNGram(const uint32_t* words,
                                                  int nwords) {
  LOG(ERROR) << "GetHistoryFromNGram is not implemented.";
  return 0;
}

void LoudsNgramModelBase::SetMaxOrder(int order) {
  LOG(ERROR) << "SetMaxOrder is not implemented.";
}

absl::Status LoudsNgramModelBase::LoadFromFile(const std::string& path,
                                               const std::string& load_option) {
  MemoryChunk chunk;
  if (!engine::storage_utils::CreateMemoryChunkFromReadonlyFileMMap(path,
                                                                    &chunk)) {
    return LoadError("Create memory chunk failed.");
  }
  return LoadFromMemoryChunk(chunk, load_option).status();
}

absl::Status LoudsNgramModelBase::LoadError(absl::string_view message) const {
  return absl::InternalError(absl::StrCat(error_prefix_, " ", message));
}

void LoudsNgramModelBase::InstallWordIdTable(
    std::unique_ptr<WordIDTable> table) {
  none_id_ = table->GetSpecialWordID(WordIDTable::kNoneWordId);
  unk_id_ = table->GetSpecialWordID(WordIDTable::kUnknownWordId);
  max_term_id_ = table->GetSpecialWordID(WordIDTable::kMaxTermId);
  ReplaceWordIdTable(std::move(table));
}

absl::Status LoudsNgramModelBase::ReadMetadata(
    const MemoryChunk& chunk, uint64_t* position,
    proto::LoudsNGramModelMetadata* metadata) const {
  std::string serialized;
  if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          chunk.GetConstBasePointer(), chunk.GetSize(), 8, position,
          &serialized)) {
    return LoadError("Can't read meta data string.");
  }
  if (!metadata->ParseFromString(serialized)) {
    return LoadError("Parse meta data failed.");
  }
  return absl::OkStatus();
}

bool LoudsNgramModelBase::ReadCodeChunk(const MemoryChunk& chunk,
                                        uint64_t* position,
                                        MemoryChunk* codes) {
  return buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
      chunk, 8, position, codes);
}

std::unique_ptr<WordIDTable> LoudsNgramModelBase::ReadWordIdTable(
    const MemoryChunk& chunk, uint64_t* position) {
  if (*position > chunk.GetSize()) return nullptr;
  size_t consumed = 0;
  std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelFromMemoryChunkByName(
          chunk.GetSubChunk(*position, chunk.GetSize() - *position),
          "WordIDTable", "", &consumed));
  auto* table = dynamic_cast<WordIDTable*>(model.get());
  if (table == nullptr) return nullptr;
  model.release();
  *position += consumed;
  return std::unique_ptr<WordIDTable>(table);
}

template <typename EdgeArray>
LoudsNgramModelReader<EdgeArray>::LoudsNgramModelReader()
    : LoudsNgramModelBase("[LoudsNgramModelReader]") {}

template <typename EdgeArray>
LoudsNgramModelReader<EdgeArray>::~LoudsNgramModelReader() = default;

template <typename EdgeArray>
std::string LoudsNgramModelReader<EdgeArray>::LMType() const {
  return LoudsNgramKind<EdgeArray>::kAlias;
}

template <typename EdgeArray>
uint32_t LoudsNgramModelReader<EdgeArray>::ShorterHistory(uint32_t node) const {
  const uint32_t shorter = backoff_nodes_->at(node);
  // A shorter history always has a smaller level-order id: anything else
  // could loop.
  return shorter < node ? shorter : 0;
}

template <typename EdgeArray>
uint32_t LoudsNgramModelReader<EdgeArray>::Backoff(uint32_t node,
                                                   float* score) const {
  if (node <= static_cast<uint32_t>(metadata_.last_history_node_id())) {
    *score -= quantizer_.Decode(backoff_codes_[node]);
  }
  return ShorterHistory(node);
}

template <typename EdgeArray>
uint32_t LoudsNgramModelReader<EdgeArray>::FindWordWithBackoff(
    uint32_t node, uint32_t word, float* score) const {
  while (node != 0) {
    const int child =
        trie_->FindChildNode(static_cast<int>(node), static_cast<Label>(word));
    if (child != -1) return static_cast<uint32_t>(child);
    node = Backoff(node, score);
  }
  // Load made sure the root has these children.
  return word < vocabulary_size_ ? word + 1 : 0;
}

template <typename EdgeArray>
float LoudsNgramModelReader<EdgeArray>::Lookup(const uint64_t& history,
                                               uint32_t word,
                                               uint64_t* new_history,
                                               int* nwords_found) {
  uint32_t node = static_cast<uint32_t>(history);
  // A value that names no node is taken as the root.
  if (node >= node_count_) node = 0;
  float score = 0.0f;
  const uint32_t found = FindWordWithBackoff(node, word, &score);
  if (found == 0) {
    if (new_history != nullptr) *new_history = 0;
    return score + louds_ngram::kOutOfVocabularyScore;
  }
  if (new_history != nullptr) {
    *new_history =
        found <= static_cast<uint32_t>(metadata_.last_history_node_id())
            ? found
            : ShorterHistory(found);
  }
  score += CodeScore(ngram_codes_[found]);
  if (metadata_.apply_unk_penalty() && word == UnkID()) {
    score += metadata_.unk_penalty();
  }
  return score;
}

template <typename EdgeArray>
float LoudsNgramModelReader<EdgeArray>::LookupNGram(const uint32_t* words,
                                                    int nwords,
                                                    uint64_t* new_history,
                                                    int* nwords_found) {
  if (nwords < 1) return 0.0f;
  uint32_t node = 0;
  float discarded = 0.0f;
  for (int i = std::max(nwords - metadata_.max_order(), 0); i < nwords - 1;
       ++i) {
    node = FindWordWithBackoff(node, words[i], &discarded);
  }
  return Lookup(node, words[nwords - 1], new_history, nwords_found);
}

template <typename EdgeArray>
void LoudsNgramModelReader<EdgeArray>::LookupNGramNextWordsContinuedBackoff(
    const uint32_t* words, int nwords, int max_results, int* num_results,
    std::vector<uint32_t>* next_words, std::vector<float>* scores,
    std::vector<int>* orders) {
  if (num_results != nullptr) *num_results = 0;
  if (next_words != nullptr) next_words->clear();
  if (scores != nullptr) scores->clear();
  if (max_results <= 0) return;
  uint32_t node = 0;
  float score = 0.0f;
  const int max_order = metadata_.max_order();
  for (int i = nwords < max_order ? 0 : nwords - max_order + 1; i < nwords;
       ++i) {
    node = FindWordWithBackoff(node, words[i], &score);
  }
  score = 0.0f;
  louds_ngram::NextWordSelection selection(max_results);
  while (!selection.full() && node != 0) {
    int first = 0;
    int last = -1;
    if (trie_->ChildRange(static_cast<int>(node), &first, &last)) {
      for (int child = first; child <= last; ++child) {
        selection.Offer(trie_->label(child),
                        score + CodeScore(ngram_codes_[child]), 0);
      }
    }
    node = Backoff(node, &score);
  }
  const int count = selection.Write(next_words, scores, nullptr);
  if (num_results != nullptr) *num_results = count;
}

template <typename EdgeArray>
absl::StatusOr<size_t> LoudsNgramModelReader<EdgeArray>::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  uint64_t position = 0;
  proto::LoudsNGramModelMetadata metadata;
  const absl::Status read = ReadMetadata(chunk, &position, &metadata);
  if (!read.ok()) return read;
  MemoryChunk ngram_codes;
  if (!ReadCodeChunk(chunk, &position, &ngram_codes)) {
    return LoadError("Failed to read ngram score chunk.");
  }
  MemoryChunk backoff_codes;
  if (!ReadCodeChunk(chunk, &position, &backoff_codes)) {
    return LoadError("Failed to read backoff score chunk.");
  }
  auto trie = std::make_unique<Trie>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, 8, &position, trie.get()) == 0) {
    return LoadError("Failed to read louds trie.");
  }
  auto backoff_nodes = std::make_unique<FlatVector<32>>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, 8, &position, backoff_nodes.get()) == 0) {
    return LoadError("Failed to read backoff node table.");
  }
  std::unique_ptr<WordIDTable> word_ids = ReadWordIdTable(chunk, &position);
  if (word_ids == nullptr) {
    return LoadError("Failed to read word id table.");
  }

  // Every id a lookup can reach must be covered; the part that falls short
  // names the failure.
  const uint64_t node_count = static_cast<uint64_t>(trie->num_nodes());
  const int64_t last_history = metadata.last_history_node_id();
  const uint32_t max_term_id =
      word_ids->GetSpecialWordID(WordIDTable::kMaxTermId);
  int root_first = 0;
  int root_last = -1;
  trie->ChildRange(0, &root_first, &root_last);
  const uint64_t root_children =
      static_cast<uint64_t>(int64_t{root_last} - root_first + 1);
  const uint64_t vocabulary =
      max_term_id == WordIDTable::kUnsetId ? 0 : uint64_t{max_term_id} + 1;
  if (ngram_codes.GetSize() < node_count) {
    return LoadError("Failed to read ngram score chunk.");
  }
  if (last_history < 0 ||
      backoff_codes.GetSize() < static_cast<uint64_t>(last_history) + 1) {
    return LoadError("Failed to read backoff score chunk.");
  }
  if (static_cast<uint64_t>(last_history) >= node_count ||
      root_children < vocabulary || (vocabulary > 0 && root_first != 1)) {
    return LoadError("Failed to read louds trie.");
  }
  if (backoff_nodes->size() < node_count) {
    return LoadError("Failed to read backoff node table.");
  }

  metadata_ = std::move(metadata);
  ngram_codes_chunk_ = ngram_codes;
  ngram_codes_ = reinterpret_cast<const uint8_t*>(
      ngram_codes_chunk_.GetConstBasePointer());
  backoff_codes_chunk_ = backoff_codes;
  backoff_codes_ = reinterpret_cast<const uint8_t*>(
      backoff_codes_chunk_.GetConstBasePointer());
  trie_ = std::move(trie);
  backoff_nodes_ = std::move(backoff_nodes);
  node_count_ = static_cast<uint32_t>(node_count);
  vocabulary_size_ = vocabulary;
  InstallWordIdTable(std::move(word_ids));
  float discarded = 0.0f;
  sentence_start_history_ =
      FindWordWithBackoff(0, SentenceStartID(), &discarded);
  return position;
}

template class LoudsNgramModelReader<SimpleArray<uint8_t>>;
template class LoudsNgramModelReader<SimpleArray<uint16_t>>;
template class LoudsNgramModelReader<FlatVector<32>>;

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
