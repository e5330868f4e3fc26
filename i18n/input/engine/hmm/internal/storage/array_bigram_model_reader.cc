#include "i18n/input/engine/hmm/internal/storage/array_bigram_model_reader.h"

#include <cstdint>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kArrayBigramModelReaderRegistration =
    RegisterDataModel<ArrayBigramModelReader>("ArrayBigramModelReader",
                                              {"ArrayBigramModel"}, __FILE__);

constexpr uint8_t kNoArrayBigramEntry = 255;
constexpr float kArrayBigramUnknownScore = -100.0f;

absl::Status ArrayBigramError(absl::string_view message) {
  return absl::InternalError(
      absl::StrCat("[ArrayBigramModelReader] ", message));
}

}  // namespace

ArrayBigramModelReader::ArrayBigramModelReader()
    : WordIdTableLanguageModel(false), quantizer_(CreateQuantizer()) {}

ArrayBigramModelReader::~ArrayBigramModelReader() = default;

std::string ArrayBigramModelReader::LMType() const {
  return "i18n_input.engine.hmm.ArrayBigramModelReader";
}

float ArrayBigramModelReader::LookupNGram(const uint32_t* words, int nwords,
                                          uint64_t* new_history,
                                          int* nwords_found) {
  if (nwords <= 0) {
    if (nwords_found != nullptr) *nwords_found = 0;
    return kArrayBigramUnknownScore;
  }
  const uint32_t word = InTable(words[nwords - 1]);
  const uint8_t unigram = unigram_codes_[word];
  const int unigram_found =
      word != unk_id_ && unigram != kNoArrayBigramEntry ? 1 : 0;
  const float unigram_score = unigram == kNoArrayBigramEntry
                                  ? kArrayBigramUnknownScore
                                  : Score(unigram);
  if (nwords == 1) {
    if (nwords_found != nullptr) *nwords_found = unigram_found;
    return unigram_score;
  }

  const uint32_t preceding = InTable(words[nwords - 2]);
  const uint8_t bigram =
      bigram_codes_[uint64_t{preceding} * (uint64_t{max_term_id_} + 1) + word];
  if (bigram != kNoArrayBigramEntry) {
    if (nwords_found != nullptr) {
      *nwords_found = word == unk_id_ ? 0 : preceding == unk_id_ ? 1 : 2;
    }
    return Score(bigram);
  }
  if (nwords_found != nullptr) *nwords_found = unigram_found;
  const uint8_t backoff = backoff_codes_[preceding];
  return (backoff == kNoArrayBigramEntry ? 0.0f : Score(backoff)) +
         unigram_score;
}

absl::StatusOr<size_t> ArrayBigramModelReader::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  quantizer_.reset(CreateQuantizer());
  bigram_codes_ = unigram_codes_ = backoff_codes_ = nullptr;
  const absl::StatusOr<size_t> table_size =
      word_id_table_->LoadFromMemoryChunk(chunk, "");
  if (!table_size.ok())
    return ArrayBigramError("Failed to load word id table.");
  max_term_id_ = MaxTermID();
  none_id_ = NoneID();
  unk_id_ = UnkID();

  // Every id above the max term id reads as the unknown word, so both must
  // index the tables.
  if (max_term_id_ == WordIDTable::kUnsetId) {
    return ArrayBigramError("The word id table has no max term id.");
  }
  if (unk_id_ > max_term_id_) {
    return ArrayBigramError("The unknown word id lies above the max term id.");
  }
  const uint64_t vocabulary = uint64_t{max_term_id_} + 1;
  // Below 2^64 for every 32-bit vocabulary.
  const uint64_t table_bytes = vocabulary * (vocabulary + 2);
  const uint64_t header_bytes = *table_size;
  if (chunk.GetSize() < header_bytes ||
      chunk.GetSize() - header_bytes < table_bytes) {
    return ArrayBigramError("Insufficient chunk to load language model. ");
  }
  const auto* const base =
      reinterpret_cast<const uint8_t*>(chunk.GetConstBasePointer());
  bigram_codes_ = base + header_bytes;
  unigram_codes_ = bigram_codes_ + vocabulary * vocabulary;
  backoff_codes_ = unigram_codes_ + vocabulary;
  chunk_ = chunk;
  return header_bytes + table_bytes;
}

absl::Status ArrayBigramModelReader::LoadFromFile(
    const std::string& path, const std::string& load_option) {
  return absl::UnimplementedError(
      "[ArrayBigramModelReader] LoadFromFile is not supported.");
}

Quantizer* ArrayBigramModelReader::CreateQuantizer() const {
  return new Quantizer(2);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
