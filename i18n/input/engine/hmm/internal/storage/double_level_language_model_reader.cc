#include "i18n/input/engine/hmm/internal/storage/double_level_language_model_reader.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kDoubleLevelLanguageModelReaderRegistration =
    RegisterDataModel<DoubleLevelLanguageModelReader>(
        "DoubleLevelLanguageModelReader", {"DoubleLevelLanguageModel"},
        __FILE__);

absl::Status DoubleLevelModelError(absl::string_view message) {
  return absl::InternalError(
      absl::StrCat("[DoubleLevelLanguageModelReader] ", message));
}

bool AnyLowLevelId(const uint32_t* words, int nwords) {
  for (int i = 0; i < nwords; ++i) {
    if (words[i] % 2 == 0) return true;
  }
  return false;
}

// The high-level words of odd ids.
std::vector<uint32_t> HighLevelWords(const uint32_t* words, int nwords) {
  if (nwords < 1) return {};
  std::vector<uint32_t> high(words, words + nwords);
  for (uint32_t& word : high) word >>= 1;
  return high;
}

// A model of the named class that is a language-model reader with
// histories, which Lookup needs of both levels; null otherwise.
std::unique_ptr<LanguageModelReaderBase> CreateLevelModel(
    const std::string& name) {
  std::unique_ptr<LanguageModelReaderBase> model = AsLanguageModelReader(
      ::i18n_input::engine::storage_utils::DataModelFactory::CreateByTypeName(
          name));
  if (model != nullptr && !model->IsHistorySupported()) model.reset();
  return model;
}

}  // namespace

DoubleLevelLanguageModelReader::DoubleLevelLanguageModelReader() = default;

DoubleLevelLanguageModelReader::DoubleLevelLanguageModelReader(
    const proto::DoubleLevelLanguageModelParams& params, ModelHandle* high,
    ModelHandle* low)
    : params_(params),
      high_level_model_(high, "high level model"),
      low_level_model_(low, "low level model") {}

DoubleLevelLanguageModelReader::~DoubleLevelLanguageModelReader() = default;

DoubleLevelLanguageModelReader*
DoubleLevelLanguageModelReader::CreateModelWithParams(const std::string& params,
                                                      ModelHandle* high,
                                                      ModelHandle* low) {
  LOG(ERROR) << "[DoubleLevelLanguageModelReader::CreateModelWithParams] "
             << "Not implemented.";
  return nullptr;
}

std::string DoubleLevelLanguageModelReader::LMType() const {
  return "i18n_input.engine.hmm.DoubleLevelLanguageModelReader";
}

uint64_t DoubleLevelLanguageModelReader::HighLevelHistory(
    uint64_t history) const {
  const uint32_t shift =
      (64u - static_cast<uint32_t>(params_.high_level_history_bits())) % 64;
  return history >> shift;
}

uint64_t DoubleLevelLanguageModelReader::LowLevelHistory(
    uint64_t history) const {
  const uint32_t bits =
      static_cast<uint32_t>(params_.low_level_history_bits()) % 64;
  return history & ((uint64_t{1} << bits) - 1);
}

uint64_t DoubleLevelLanguageModelReader::CombineHistory(uint64_t high,
                                                        uint64_t low) const {
  const uint32_t shift =
      static_cast<uint32_t>(params_.low_level_history_bits()) % 64;
  return (high << shift) | low;
}

std::string DoubleLevelLanguageModelReader::WordID2String(uint32_t id) {
  return id % 2 == 1 ? high_level_model_->WordID2String(id >> 1)
                     : low_level_model_->WordID2String(id >> 1);
}

uint32_t DoubleLevelLanguageModelReader::SentenceStartID() const {
  return 2 * high_level_model_->SentenceStartID() + 1;
}

uint32_t DoubleLevelLanguageModelReader::SentenceEndID() const {
  return 2 * high_level_model_->SentenceEndID() + 1;
}

uint32_t DoubleLevelLanguageModelReader::UnkID() const {
  return 2 * high_level_model_->UnkID() + 1;
}

uint64_t DoubleLevelLanguageModelReader::NullHistory() const {
  return CombineHistory(high_level_model_->NullHistory(),
                        low_level_model_->NullHistory());
}

uint64_t DoubleLevelLanguageModelReader::SentenceStartHistory() const {
  if (!params_.common_params().use_sentence_start_history()) {
    return NullHistory();
  }
  return CombineHistory(high_level_model_->SentenceStartHistory(),
                        low_level_model_->NullHistory());
}

int DoubleLevelLanguageModelReader::StoredMaxOrder() const {
  return std::max(high_level_model_->StoredMaxOrder(),
                  low_level_model_->StoredMaxOrder());
}

bool DoubleLevelLanguageModelReader::has_lookup_nextwords() const {
  return high_level_model_->has_lookup_nextwords();
}

float DoubleLevelLanguageModelReader::Lookup(const uint64_t& history,
                                             uint32_t word,
                                             uint64_t* new_history,
                                             int* nwords_found) {
  LanguageModelReaderBase& high = *high_level_model_;
  LanguageModelReaderBase& low = *low_level_model_;
  const uint32_t unit = word >> 1;
  // Read before anything is written: callers may pass one variable for
  // both histories.
  const uint64_t high_history = HighLevelHistory(history);
  const uint64_t low_history = LowLevelHistory(history);
  const uint64_t low_null = low.NullHistory();
  float score = 0.0f;
  if (word % 2 == 1) {
    if (low_history != low_null) {
      LOG_FIRST_N(INFO, 5)
          << "Next state is word but low level history is not null.";
    }
    uint64_t next_high = 0;
    score = high.Lookup(high_history, unit, &next_high, nwords_found);
    if (new_history != nullptr) {
      *new_history = CombineHistory(next_high, low_null);
    }
  } else if (unit == low.SentenceStartID()) {
    if (low_history != low_null) {
      LOG_FIRST_N(INFO, 5)
          << "Next state is BOW but low level history is not null.";
    }
    // A word is about to be spelled out: the high level sees an unknown
    // word here.
    uint64_t next_high = 0;
    score = high.Lookup(high_history, high.UnkID(), &next_high, nwords_found);
    if (new_history != nullptr) {
      *new_history = CombineHistory(next_high, low.SentenceStartHistory());
    }
  } else {
    if (low_history == low_null) {
      LOG_FIRST_N(INFO, 5)
          << "Next state is syllable but low level history is null.";
    }
    uint64_t next_low = 0;
    score = low.Lookup(low_history, unit, &next_low, nwords_found);
    if (unit == low.SentenceEndID()) next_low = low_null;
    if (new_history != nullptr) {
      *new_history = CombineHistory(high_history, next_low);
    }
  }
  return score;
}

float DoubleLevelLanguageModelReader::LookupNGram(const uint32_t* words,
                                                  int nwords,
                                                  uint64_t* new_history,
                                                  int* nwords_found) {
  if (nwords >= 1 && AnyLowLevelId(words, nwords)) {
    LOG_FIRST_N(WARNING, 10)
        << "DoubleLevelLanguageModelReader::LookupNGram only supports "
        << "lookup for a sequence high level words: "
        << absl::StrJoin(words, words + nwords, ",");
    return 0.0f;
  }
  const std::vector<uint32_t> high = HighLevelWords(words, nwords);
  return high_level_model_->LookupNGram(high.data(), nwords, new_history,
                                        nwords_found);
}

void DoubleLevelLanguageModelReader::LookupNGramNextWordsContinuedBackoff(
    const uint32_t* words, int nwords, int max_results, int* num_results,
    std::vector<uint32_t>* next_words, std::vector<float>* scores,
    std::vector<int>* orders) {
  if ((nwords >= 1 && AnyLowLevelId(words, nwords)) ||
      !high_level_model_->has_lookup_nextwords()) {
    if (num_results != nullptr) *num_results = 0;
    return;
  }
  const std::vector<uint32_t> high = HighLevelWords(words, nwords);
  high_level_model_->LookupNGramNextWordsContinuedBackoff(
      high.data(), nwords, max_results, num_results, next_words, scores,
      orders);
  if (next_words == nullptr) return;
  for (uint32_t& id : *next_words) id = 2 * id + 1;
}

uint32_t DoubleLevelLanguageModelReader::StringPiece2WordID(
    absl::string_view word) {
  LanguageModelReaderBase& high = *high_level_model_;
  const uint32_t high_id = high.StringPiece2WordID(word);
  if (high_id != high.UnkID()) return 2 * high_id + 1;
  LanguageModelReaderBase& low = *low_level_model_;
  const uint32_t low_id = low.StringPiece2WordID(word);
  if (low_id == low.UnkID()) return UnkID();
  return 2 * low_id;
}

absl::Status DoubleLevelLanguageModelReader::LoadFromFile(
    const std::string& path, const std::string& load_option) {
  return absl::UnimplementedError(
      "[DoubleLevelLanguageModelReader] LoadFromFile not implemented.");
}

absl::StatusOr<size_t> DoubleLevelLanguageModelReader::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  const NestedLanguageModelLoad nesting;
  if (nesting.too_deep()) {
    return DoubleLevelModelError("Language models are nested too deeply.");
  }
  uint64_t position = 0;
  std::string metadata;
  if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          chunk.GetConstBasePointer(), chunk.GetSize(), 8, &position,
          &metadata)) {
    return DoubleLevelModelError("Can't read meta data string.");
  }
  // Installed with the models, so that a failed load keeps the parameters
  // that go with the models held.
  proto::DoubleLevelLanguageModelParams params;
  if (!params.ParseFromString(metadata)) {
    return DoubleLevelModelError("Can't parse meta data.");
  }

  MemoryChunk high_chunk;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, 8, &position, &high_chunk)) {
    return DoubleLevelModelError("Failed to load high level model chunk.");
  }
  const std::string& high_type = params.high_level_model_type();
  std::unique_ptr<LanguageModelReaderBase> high = CreateLevelModel(high_type);
  if (high == nullptr) {
    return DoubleLevelModelError(
        absl::StrCat("Failed to create high level model ", high_type));
  }
  const absl::StatusOr<size_t> high_loaded =
      high->LoadFromMemoryChunk(high_chunk, "");
  if (!high_loaded.ok()) {
    return DoubleLevelModelError(absl::StrCat(
        "Failed to load high level model:\n", high_loaded.status().message()));
  }

  MemoryChunk low_chunk;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, 8, &position, &low_chunk)) {
    return DoubleLevelModelError("Failed to load low level model.");
  }
  const std::string& low_type = params.low_level_model_type();
  std::unique_ptr<LanguageModelReaderBase> low = CreateLevelModel(low_type);
  if (low == nullptr) {
    return DoubleLevelModelError(
        absl::StrCat("Failed to create low level model ", low_type));
  }
  const absl::StatusOr<size_t> low_loaded =
      low->LoadFromMemoryChunk(low_chunk, "");
  if (!low_loaded.ok()) {
    LOG(ERROR) << "Failed to load low level model of type " << low_type;
    return DoubleLevelModelError(absl::StrCat(
        "Failed to load low level model:\n", low_loaded.status().message()));
  }

  high_level_model_ = ModelPtr(new ModelHandle(high.release()), high_type);
  low_level_model_ = ModelPtr(new ModelHandle(low.release()), low_type);
  params_ = std::move(params);
  return position;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
