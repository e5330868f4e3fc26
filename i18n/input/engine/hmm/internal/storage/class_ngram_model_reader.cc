#include "i18n/input/engine/hmm/internal/storage/class_ngram_model_reader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kClassNGramModelReaderRegistration =
    RegisterDataModel<ClassNGramModelReader>("ClassNGramModelReader",
                                             {"ClassNGramModel"}, __FILE__);

// The unknown word's in-class cost.
constexpr float kUnknownWordInClassCost = 20.0f;
constexpr uint32_t kClassCodedIdFlag = 1u << 23;

absl::Status ClassNGramModelError(absl::string_view message) {
  return absl::InternalError(absl::StrCat("[ClassNGramModelReader] ", message));
}

}  // namespace

ClassNGramModelReader::ClassNGramModelReader()
    : internal_model_(new ClassBigramModelReader) {}

ClassNGramModelReader::~ClassNGramModelReader() = default;

std::string ClassNGramModelReader::LMType() const {
  return "i18n_input.engine.hmm.ClassNgramModelReader";
}

std::string ClassNGramModelReader::WordID2String(uint32_t id) {
  return internal_model_->WordID2String(id);
}

int ClassNGramModelReader::VocSize() const {
  return internal_model_->VocSize();
}

uint32_t ClassNGramModelReader::SentenceStartID() const {
  return internal_model_->SentenceStartID();
}

uint32_t ClassNGramModelReader::SentenceEndID() const {
  return internal_model_->SentenceEndID();
}

uint32_t ClassNGramModelReader::UnkID() const {
  return internal_model_->UnkID();
}

uint32_t ClassNGramModelReader::NoneID() const {
  return internal_model_->NoneID();
}

uint32_t ClassNGramModelReader::UnkNotInTestvocID() const {
  return internal_model_->UnkNotInTestvocID();
}

uint64_t ClassNGramModelReader::NullHistory() const {
  return internal_model_->NullHistory();
}

uint64_t ClassNGramModelReader::SentenceStartHistory() const {
  return internal_model_->SentenceStartHistory();
}

bool ClassNGramModelReader::FindHistory(const uint64_t& history,
                                        uint32_t* words, int* nwords) const {
  return internal_model_->FindHistory(history, words, nwords);
}

uint64_t ClassNGramModelReader::GetHistoryFromNGram(const uint32_t* words,
                                                    int nwords) {
  return internal_model_->GetHistoryFromNGram(words, nwords);
}

int ClassNGramModelReader::StoredMaxOrder() const {
  return internal_model_->StoredMaxOrder();
}

int ClassNGramModelReader::UsedMaxOrder() const {
  return internal_model_->UsedMaxOrder();
}

void ClassNGramModelReader::SetMaxOrder(int order) {
  internal_model_->SetMaxOrder(order);
}

bool ClassNGramModelReader::has_lookup_nextwords() const {
  return internal_model_->has_lookup_nextwords();
}

uint32_t ClassNGramModelReader::StringPiece2WordID(absl::string_view word) {
  return internal_model_->StringPiece2WordID(word);
}

void ClassNGramModelReader::DecodeClassID(uint32_t id, uint32_t* class_id,
                                          float* score) const {
  uint32_t code = 0;
  *class_id = first_class_id_;
  if ((id & kClassCodedIdFlag) != 0) {
    *class_id += (id >> 8) & 0x7FF;
    code = id & 0xFF;
  }
  *score = InClassScore(static_cast<uint8_t>(code));
}

float ClassNGramModelReader::LookupNGram(const uint32_t* words, int nwords,
                                         uint64_t* new_history,
                                         int* nwords_found) {
  if (nwords_found != nullptr) *nwords_found = 0;
  if (nwords <= 0) return 0.0f;
  if (nwords == 1) {
    return internal_model_->GetScaledUnigramScore(words[0], nwords_found);
  }
  // The word path and the class path read the same two words.
  const uint32_t* const bigram = words + nwords - 2;
  const uint32_t preceding = bigram[0];
  const uint32_t word = bigram[1];
  ClassBigramModelReader& internal = *internal_model_;
  if (word > max_term_id_) {
    uint32_t class_bigram[2] = {preceding, 0};
    float in_class_score = 0.0f;
    DecodeClassID(word, &class_bigram[1], &in_class_score);
    const float score = internal.GetScaledConnectScoreNoBackoff(
        class_bigram, 2, new_history, nwords_found);
    if (score != 0.0f) return score + in_class_score;
  } else {
    float score = internal.GetScaledConnectScoreNoBackoff(
        bigram, 2, new_history, nwords_found);
    if (score != 0.0f) return score;
    // A word beyond the map has no class to try.
    if (word <= map_max_term_id_ && class_offsets_ != nullptr) {
      const uint32_t class_bigram[2] = {preceding, GetWordClassId(word)};
      score = internal.GetScaledConnectScoreNoBackoff(
          class_bigram, 2, new_history, nwords_found);
      if (score != 0.0f) {
        return word == unk_id_ ? score - kUnknownWordInClassCost
                               : score + InClassScore(in_class_codes_[word]);
      }
    }
  }
  return internal.GetScaledBackoffScore(bigram, 2, new_history, nwords_found);
}

void ClassNGramModelReader::LookupNGramNextWordsContinuedBackoff(
    const uint32_t* words, int nwords, int max_results, int* num_results,
    std::vector<uint32_t>* next_words, std::vector<float>* scores,
    std::vector<int>* orders) {
  CHECK(next_words);
  std::vector<uint32_t> internal_words;
  std::vector<float> internal_scores;
  std::vector<int> internal_orders;
  int internal_count = 0;
  internal_model_->LookupNGramNextWordsContinuedBackoff(
      words, nwords, max_results, &internal_count, &internal_words,
      scores != nullptr ? &internal_scores : nullptr,
      orders != nullptr ? &internal_orders : nullptr);
  int appended = 0;
  for (size_t i = 0;
       i < static_cast<size_t>(internal_count) && i < internal_words.size();
       ++i) {
    if (IsClassToken(internal_words[i])) continue;
    next_words->push_back(internal_words[i]);
    if (scores != nullptr) scores->push_back(internal_scores[i]);
    if (orders != nullptr) orders->push_back(internal_orders[i]);
    ++appended;
  }
  if (num_results != nullptr) *num_results = appended;
}

size_t ClassNGramModelReader::LoadWordToClassMap(const MemoryChunk& chunk,
                                                 size_t unused_size,
                                                 size_t* offset) {
  const char* const bytes = chunk.GetConstBasePointer();
  uint64_t position = *offset;
  uint32_t header[3] = {0, 0, 0};
  if (!buffer_utils::ReadFromPtr(bytes, chunk.GetSize(), sizeof(header),
                                 &position, header)) {
    return 0;
  }
  VLOG(1) << "max_term_id = " << header[0]
          << ", first_class_id_ = " << header[1]
          << ", class_num_ = " << header[2];
  const uint64_t words = uint64_t{header[0]} + 1;
  MemoryChunk map;
  if (!buffer_utils::GetSubMemoryChunk(chunk, 3 * words, &position, &map)) {
    return 0;
  }
  map_max_term_id_ = header[0];
  first_class_id_ = header[1];
  class_num_ = header[2];
  map_chunk_ = map;
  class_offsets_ = map_chunk_.GetConstBasePointer();
  in_class_codes_ =
      reinterpret_cast<const uint8_t*>(class_offsets_ + 2 * words);
  const uint64_t map_bytes = buffer_utils::PaddedSize(12 + 3 * words, 8);
  *offset += map_bytes;
  VLOG(1) << "bytes read = " << map_bytes;
  return map_bytes;
}

absl::StatusOr<size_t> ClassNGramModelReader::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  uint64_t position = 0;
  std::string metadata;
  if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          chunk.GetConstBasePointer(), chunk.GetSize(), 8, &position,
          &metadata)) {
    return ClassNGramModelError("Can't read meta data string.");
  }
  if (!metadata_.ParseFromString(metadata)) {
    return ClassNGramModelError("Can't parse meta data.");
  }
  size_t offset = position;
  const size_t map_bytes = LoadWordToClassMap(chunk, 0, &offset);
  if (map_bytes == 0) {
    return ClassNGramModelError("Load word to class map failed.");
  }
  VLOG(2) << "word to class map takes" << map_bytes;
  if (metadata_.internal_model_type() != "ClassBigramModel") {
    return ClassNGramModelError("Incorrect internal model type.");
  }
  internal_model_.reset(new ClassBigramModelReader);
  // The map's padding need not be present at the chunk's end.
  const MemoryChunk internal_chunk =
      offset < chunk.GetSize()
          ? chunk.GetSubChunk(offset, chunk.GetSize() - offset)
          : MemoryChunk();
  const absl::StatusOr<size_t> internal_bytes =
      internal_model_->LoadFromMemoryChunk(internal_chunk, "");
  if (!internal_bytes.ok()) return internal_bytes.status();
  VLOG(2) << "internal lm takes " << *internal_bytes << " bytes.";
  offset += *internal_bytes;
  max_term_id_ = internal_model_->MaxTermID();
  unk_id_ = internal_model_->UnkID();
  return buffer_utils::PaddedSize(offset, 8);
}

absl::Status ClassNGramModelReader::LoadFromFile(
    const std::string& path, const std::string& load_option) {
  return absl::UnimplementedError(
      "[ClassNGramModelReader] LoadFromFile not implemented.");
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
