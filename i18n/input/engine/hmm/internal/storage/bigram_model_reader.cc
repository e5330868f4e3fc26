#include "i18n/input/engine/hmm/internal/storage/bigram_model_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kBigramModelReaderRegistration =
    RegisterDataModel<BigramModelReader>(
        "BigramModelReader", {"BigramModel", "SimpleBigramModel"}, __FILE__);
const auto kClassBigramModelReaderRegistration =
    RegisterDataModel<ClassBigramModelReader>("ClassBigramModelReader",
                                              {"ClassBigramModel"}, __FILE__);

constexpr char kBigramModelMagic[8] = {'m', 'a', 'r', 'g', 'i', 'b', 0, 0};

absl::Status BigramModelError(absl::string_view message) {
  return absl::InternalError(absl::StrCat("[BigramModelReader] ", message));
}

// Whether the section holds `needed` bytes; logs the shortfall.
bool BigramSectionHolds(uint64_t section_size, uint64_t needed) {
  if (section_size >= needed) return true;
  LOG(ERROR) << "chunk doesn't have enough data: " << section_size << ":"
             << needed;
  return false;
}

}  // namespace

BigramModelReader::BigramModelReader() : BigramModelReader(false) {}

BigramModelReader::BigramModelReader(bool with_class_ids)
    : WordIdTableLanguageModel(with_class_ids), quantizer_(new Quantizer(2)) {}

BigramModelReader::~BigramModelReader() = default;

ClassBigramModelReader::~ClassBigramModelReader() = default;

std::string BigramModelReader::LMType() const {
  return "i18n_input.engine.hmm.BigramModelReader";
}

bool BigramModelReader::FindHistory(const uint64_t& history, uint32_t* words,
                                    int* nwords) const {
  if (history == NullHistory()) {
    if (nwords != nullptr) *nwords = 0;
    return true;
  }
  if (history > MaxTermID()) return false;
  if (nwords != nullptr) *nwords = 1;
  if (words != nullptr) words[0] = static_cast<uint32_t>(history);
  return true;
}

uint64_t BigramModelReader::GetHistoryFromNGram(const uint32_t* words,
                                                int nwords) {
  return nwords <= 0 ? NullHistory() : words[nwords - 1];
}

bool BigramModelReader::GetScaledBigramScore(uint32_t preceding, uint32_t word,
                                             uint8_t* code) const {
  if (preceding == unk_id_ || word == unk_id_ || preceding >= entry_count_) {
    return false;
  }
  uint32_t begin = 0;
  uint32_t end = 0;
  SuccessorRange(preceding, &begin, &end);
  if (end <= begin) return false;
  if (word < SuccessorId(begin) || word > SuccessorId(end - 1)) return false;
  // Lower bound of the word among the range's ascending ids.
  uint32_t low = begin;
  uint32_t high = end;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (SuccessorId(middle) < word) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == end || SuccessorId(low) != word) return false;
  if (code != nullptr) *code = bigram_codes_[low];
  return true;
}

float BigramModelReader::GetScaledUnigramScore(uint32_t word,
                                               int* nwords_found) {
  uint8_t code = default_unigram_code_;
  if (word < entry_count_) {
    code = unigram_codes_[word];
    if (nwords_found != nullptr) *nwords_found = 1;
  }
  return Score(code);
}

float BigramModelReader::GetScaledBackoffScore(const uint32_t* words,
                                               int nwords,
                                               uint64_t* new_history,
                                               int* nwords_found) {
  const uint32_t preceding = words[0];
  const uint32_t word = words[1];
  if (nwords_found != nullptr) {
    *nwords_found = preceding < entry_count_ ? 1 : 0;
  }
  const uint8_t backoff = preceding < entry_count_ ? backoff_codes_[preceding]
                                                   : default_backoff_code_;
  uint8_t unigram = default_unigram_code_;
  if (word < entry_count_) {
    unigram = unigram_codes_[word];
  } else if (word == SentenceEndID() && SentenceStartID() < entry_count_) {
    // The sentence end borrows the sentence start's unigram.
    unigram = unigram_codes_[SentenceStartID()];
  }
  return Score(unsigned{unigram} + backoff);
}

float BigramModelReader::GetScaledConnectScoreNoBackoff(const uint32_t* words,
                                                        int nwords,
                                                        uint64_t* new_history,
                                                        int* nwords_found) {
  uint8_t code = 0;
  if (words[0] < entry_count_ && words[1] < entry_count_ &&
      GetScaledBigramScore(words[0], words[1], &code)) {
    if (nwords_found != nullptr) *nwords_found = 2;
    return Score(code);
  }
  if (nwords_found != nullptr) *nwords_found = 0;
  return 0.0f;
}

float BigramModelReader::GetScaledConnectScore(const uint32_t* words,
                                               int nwords, int* nwords_found) {
  uint8_t code = 0;
  if (words[0] < entry_count_ && words[1] < entry_count_ &&
      GetScaledBigramScore(words[0], words[1], &code)) {
    if (nwords_found != nullptr) *nwords_found = 2;
    return Score(code);
  }
  return GetScaledBackoffScore(words, nwords, nullptr, nwords_found);
}

float BigramModelReader::LookupNGramInternal(const uint32_t* words, int nwords,
                                             bool backoff,
                                             uint64_t* new_history,
                                             int* nwords_found) {
  if (nwords_found != nullptr) *nwords_found = 0;
  if (nwords == 1) {
    if (new_history != nullptr) *new_history = words[0];
    return GetScaledUnigramScore(words[0], nwords_found);
  }
  if (nwords == 2) {
    if (new_history != nullptr) *new_history = words[1];
    return backoff ? GetScaledConnectScore(words, 2, nwords_found)
                   : GetScaledConnectScoreNoBackoff(words, 2, new_history,
                                                    nwords_found);
  }
  return 0.0f;
}

float BigramModelReader::LookupNGram(const uint32_t* words, int nwords,
                                     uint64_t* new_history, int* nwords_found) {
  return LookupNGramInternal(words, nwords, true, new_history, nwords_found);
}

float BigramModelReader::LookupNGramNoBackoff(const uint32_t* words, int nwords,
                                              uint64_t* new_history,
                                              int* nwords_found) {
  return LookupNGramInternal(words, nwords, false, new_history, nwords_found);
}

float BigramModelReader::Lookup(const uint64_t& history, uint32_t word,
                                uint64_t* new_history, int* nwords_found) {
  if (history == NullHistory()) {
    return LookupNGramInternal(&word, 1, true, new_history, nwords_found);
  }
  // Read before the new history is written: callers may pass one variable
  // for both.
  const uint32_t bigram[2] = {static_cast<uint32_t>(history), word};
  if (nwords_found != nullptr) *nwords_found = 0;
  if (new_history != nullptr) *new_history = word;
  return GetScaledConnectScore(bigram, 2, nwords_found);
}

void BigramModelReader::LookupNGramNextWordsContinuedBackoff(
    const uint32_t* words, int nwords, int max_results, int* num_results,
    std::vector<uint32_t>* next_words, std::vector<float>* scores,
    std::vector<int>* orders) {
  CHECK(num_results);
  *num_results = 0;
  if (nwords < 1) return;
  const uint32_t preceding = words[nwords - 1];
  if (preceding == unk_id_ || preceding >= entry_count_) return;
  uint32_t begin = 0;
  uint32_t end = 0;
  SuccessorRange(preceding, &begin, &end);
  if (end <= begin) return;

  std::vector<std::pair<uint8_t, uint32_t>> candidates;
  candidates.reserve(end - begin);
  for (uint32_t i = begin; i < end; ++i) {
    candidates.emplace_back(bigram_codes_[i], SuccessorId(i));
  }
  const size_t count =
      max_results > 0 && static_cast<size_t>(max_results) < candidates.size()
          ? static_cast<size_t>(max_results)
          : candidates.size();
  std::partial_sort(candidates.begin(), candidates.begin() + count,
                    candidates.end());
  if (next_words != nullptr) next_words->clear();
  if (scores != nullptr) scores->clear();
  for (size_t i = 0; i < count; ++i) {
    if (next_words != nullptr) next_words->push_back(candidates[i].second);
    if (scores != nullptr) scores->push_back(Score(candidates[i].first));
  }
  *num_results = static_cast<int>(count);
  if (orders != nullptr) orders->assign(count, 2);
}

void BigramModelReader::ClearTables() {
  data_chunk_.Free();
  entry_count_ = 0;
  bigram_offsets_ = nullptr;
  default_unigram_code_ = default_backoff_code_ = 0;
  unigram_codes_ = backoff_codes_ = bigram_codes_ = nullptr;
  successor_ids_ = nullptr;
}

absl::StatusOr<size_t> BigramModelReader::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  ClearTables();
  const absl::StatusOr<size_t> table_size =
      word_id_table_->LoadFromMemoryChunk(chunk, "");
  if (!table_size.ok()) return BigramModelError("Empty chunk.");
  unk_id_ = UnkID();
  none_id_ = NoneID();
  max_term_id_ = MaxTermID();

  uint64_t position = *table_size;
  MemoryChunk section;
  if (!buffer_utils::GetSubMemoryChunkAligned(chunk, chunk.GetSize() - position,
                                              8, &position, &section)) {
    section = MemoryChunk();
  }
  const char* const bytes = section.GetConstBasePointer();
  const uint64_t size = section.GetSize();
  if (!BigramSectionHolds(size, 4)) {
    return BigramModelError("Insufficient data to load bigram num limit.");
  }
  uint32_t entry_count = 0;
  std::memcpy(&entry_count, bytes, sizeof(entry_count));
  const uint64_t n = entry_count;
  if (!BigramSectionHolds(size, 6 * n + 6)) {
    return BigramModelError(
        "Insufficient data to load offset, unigram and backoff tables.");
  }
  bigram_offsets_ = bytes + 4;
  entry_count_ = entry_count;

  // Successor ranges must ascend and stay inside the m entries, so that no
  // lookup reads past the tables; a section without entries has no bigrams.
  int32_t m = 0;
  bool offsets_ascend = true;
  for (uint32_t i = 0; i < entry_count; ++i) {
    const uint32_t offset = BigramOffset(i);
    if (offset < (i == 0 ? 0 : BigramOffset(i - 1))) offsets_ascend = false;
    if (i + 1 == entry_count) m = static_cast<int32_t>(offset);
  }
  if (!offsets_ascend || m < 0) {
    ClearTables();
    LOG(ERROR) << "bigram offsets decrease or exceed the table size";
    return BigramModelError(
        "Insufficient data to load w2 index and conditional prob table.");
  }
  const uint64_t bigram_count = static_cast<uint64_t>(m);
  const uint64_t tables_end = 6 * n + 6 + 3 * bigram_count;
  if (!BigramSectionHolds(size, tables_end)) {
    ClearTables();
    return BigramModelError(
        "Insufficient data to load w2 index and conditional prob table.");
  }
  default_unigram_code_ = static_cast<uint8_t>(bytes[4 + 4 * n]);
  default_backoff_code_ = static_cast<uint8_t>(bytes[5 + 4 * n]);
  unigram_codes_ = reinterpret_cast<const uint8_t*>(bytes + 6 + 4 * n);
  backoff_codes_ = unigram_codes_ + n;
  successor_ids_ = bytes + 6 + 6 * n;
  bigram_codes_ =
      reinterpret_cast<const uint8_t*>(successor_ids_ + 2 * bigram_count);

  const uint64_t magic_position = buffer_utils::PaddedSize(tables_end, 8);
  if (magic_position + sizeof(kBigramModelMagic) > size) {
    ClearTables();
    return BigramModelError("Insufficient data to load magic number.");
  }
  if (std::memcmp(bytes + magic_position, kBigramModelMagic,
                  sizeof(kBigramModelMagic)) != 0) {
    ClearTables();
    return BigramModelError("Unexpected bigram model magic string.");
  }
  data_chunk_ = section;
  return *table_size + buffer_utils::PaddedSize(size, 8);
}

absl::Status BigramModelReader::LoadFromFile(const std::string& path,
                                             const std::string& load_option) {
  MemoryChunk chunk;
  if (!engine::storage_utils::CreateMemoryChunkFromReadonlyFileMMap(path,
                                                                    &chunk)) {
    return BigramModelError("Create memory chunk from file failed.");
  }
  return LoadFromMemoryChunk(chunk, load_option).status();
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
