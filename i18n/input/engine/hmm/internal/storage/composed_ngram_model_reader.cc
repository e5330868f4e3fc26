#include "i18n/input/engine/hmm/internal/storage/composed_ngram_model_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/types/span.h"
#include "i18n/input/engine/hmm/internal/storage/bigram_model_reader.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kComposedNGramModelReaderRegistration =
    RegisterDataModel<ComposedNGramModelReader>(
        "ComposedNGramModelReader", {"ComposedNGramModelReader"}, __FILE__);

constexpr uint64_t kComposedTableHeaderBytes = 12;
constexpr uint64_t kComposedTableEntryBytes = 20;

absl::Status ComposedModelError(absl::string_view message) {
  return absl::InternalError(
      absl::StrCat("[ComposedNGramModelReader] ", message));
}

uint32_t ComposedTableField(const char* bytes, uint64_t offset) {
  uint32_t value;
  std::memcpy(&value, bytes + offset, sizeof(value));
  return value;
}

}  // namespace

ComposedNGramModelReader::ComposedNGramModelReader() = default;

ComposedNGramModelReader::ComposedNGramModelReader(
    const proto::ComposedNGramModelParams& params)
    : params_(params) {}

ComposedNGramModelReader::~ComposedNGramModelReader() = default;

std::string ComposedNGramModelReader::LMType() const {
  return "i18n_input.engine.hmm.ComposedNGramModelReader";
}

std::string ComposedNGramModelReader::WordID2String(uint32_t id) {
  std::string word = primary_model_->WordID2String(id);
  for (size_t i = 0; word.empty() && i < ancillary_models_.size(); ++i) {
    word = ancillary_models_[i]->WordID2String(id);
  }
  return word;
}

int ComposedNGramModelReader::VocSize() const {
  return primary_model_->VocSize();
}

uint32_t ComposedNGramModelReader::MaxTermID() const {
  return primary_model_->MaxTermID();
}

uint32_t ComposedNGramModelReader::SentenceStartID() const {
  return primary_model_->SentenceStartID();
}

uint32_t ComposedNGramModelReader::SentenceEndID() const {
  return primary_model_->SentenceEndID();
}

uint32_t ComposedNGramModelReader::UnkID() const {
  return primary_model_->UnkID();
}

uint32_t ComposedNGramModelReader::NoneID() const {
  return primary_model_->NoneID();
}

uint32_t ComposedNGramModelReader::UnkNotInTestvocID() const {
  return primary_model_->UnkNotInTestvocID();
}

int ComposedNGramModelReader::StoredMaxOrder() const {
  return primary_model_->StoredMaxOrder();
}

bool ComposedNGramModelReader::IsValidWordId(uint32_t id) const {
  return primary_model_->IsValidWordId(id);
}

bool ComposedNGramModelReader::IsHistorySupported() const {
  if (!params_.common_params().has_word_id_bits() ||
      !language_model_utils::IsValidWordIdBits(
          params_.common_params().word_id_bits())) {
    return false;
  }
  // As unsigned 32-bit arithmetic: an order below 1 wraps and is refused.
  const uint32_t context_bits =
      static_cast<uint32_t>(StoredMaxOrder() - 1) *
      static_cast<uint32_t>(params_.common_params().word_id_bits());
  return context_bits <= 64;
}

uint32_t ComposedNGramModelReader::StringPiece2WordID(absl::string_view word) {
  const uint32_t unknown = UnkID();
  const uint32_t id = primary_model_->StringPiece2WordID(word);
  if (id != unknown) return id;
  for (const auto& model : ancillary_models_) {
    const uint32_t ancillary_id = model->StringPiece2WordID(word);
    if (ancillary_id != unknown) return ancillary_id;
  }
  return id;
}

int ComposedNGramModelReader::GetAncillaryModelId(uint32_t word) const {
  for (size_t i = 0; i < ancillary_definitions_.size(); ++i) {
    const AncillaryModelDefinition& definition = ancillary_definitions_[i];
    if (word >= definition.first_word_id && word <= definition.last_word_id) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int ComposedNGramModelReader::GetAncillaryModelId(const uint32_t* words,
                                                  int nwords) const {
  for (int i = 0; i < nwords; ++i) {
    const int model = GetAncillaryModelId(words[i]);
    if (model != -1) return model;
  }
  return -1;
}

float ComposedNGramModelReader::LookupNGram(const uint32_t* words, int nwords,
                                            uint64_t* new_history,
                                            int* nwords_found) {
  if (nwords < 1) return 0.0f;
  // The first ancillary word of the context decides.
  const int context_model = GetAncillaryModelId(words, nwords - 1);
  if (context_model != -1) {
    return ancillary_models_[context_model]->LookupNGram(
        words, nwords, new_history, nwords_found);
  }
  const int word_model = GetAncillaryModelId(words[nwords - 1]);
  if (word_model == -1) {
    return primary_model_->LookupNGram(words, nwords, new_history,
                                       nwords_found);
  }
  std::vector<uint32_t> with_class(words, words + nwords);
  with_class.back() = ancillary_definitions_[word_model].class_word_id;
  const float class_score = primary_model_->LookupNGram(
      with_class.data(), nwords, new_history, nwords_found);
  // Second, so that its history and words found are the ones left.
  const float word_score = ancillary_models_[word_model]->LookupNGram(
      words, nwords, new_history, nwords_found);
  return class_score + word_score;
}

float ComposedNGramModelReader::Lookup(const uint64_t& history, uint32_t word,
                                       uint64_t* new_history,
                                       int* nwords_found) {
  const int word_id_bits = params_.common_params().word_id_bits();
  // Slots of a width the parameters cannot give hold no history.
  const bool with_history =
      language_model_utils::IsValidWordIdBits(word_id_bits);
  std::vector<uint32_t> words;
  if (with_history) {
    language_model_utils::DecodeFromHistory(history, &words, word_id_bits);
  }
  words.push_back(word);
  const float score = LookupNGram(words.data(), static_cast<int>(words.size()),
                                  nullptr, nullptr);
  const size_t kept = std::min(
      words.size(), static_cast<size_t>(std::max(StoredMaxOrder() - 1, 0)));
  if (new_history != nullptr) {
    *new_history =
        with_history ? language_model_utils::EncodeToHistory(
                           absl::MakeConstSpan(words).last(kept), word_id_bits)
                     : 0;
  }
  return score;
}

void ComposedNGramModelReader::LookupNGramNextWordsContinuedBackoff(
    const uint32_t* words, int nwords, int max_results, int* num_results,
    std::vector<uint32_t>* next_words, std::vector<float>* scores,
    std::vector<int>* orders) {
  CHECK(num_results);
  *num_results = 0;
  if (nwords < 1) return;
  const int max_order = StoredMaxOrder();
  const int context_size = max_order > nwords ? nwords : max_order - 1;
  if (context_size < 0) return;
  const uint32_t* const context = words + nwords - context_size;
  const int context_model = GetAncillaryModelId(context, context_size);
  if (context_model != -1) {
    LanguageModelReaderBase& model = *ancillary_models_[context_model];
    if (model.has_lookup_nextwords()) {
      model.LookupNGramNextWordsContinuedBackoff(context, context_size,
                                                 max_results, num_results,
                                                 next_words, scores, orders);
    }
    return;
  }
  if (!primary_model_->has_lookup_nextwords()) return;
  primary_model_->LookupNGramNextWordsContinuedBackoff(
      context, context_size, max_results, num_results, next_words, scores,
      orders);
  if (next_words == nullptr || scores == nullptr) return;

  // Class tokens stand for whole ranges and are never words to offer.
  size_t count = std::min({static_cast<size_t>(std::max(*num_results, 0)),
                           next_words->size(), scores->size()});
  const bool with_orders = orders != nullptr && orders->size() >= count;
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (class_word_ids_.count((*next_words)[i]) != 0) continue;
    (*next_words)[kept] = (*next_words)[i];
    (*scores)[kept] = (*scores)[i];
    if (with_orders) (*orders)[kept] = (*orders)[i];
    ++kept;
  }
  next_words->resize(kept);
  scores->resize(kept);
  if (with_orders) orders->resize(kept);
  *num_results = static_cast<int>(kept);
}

absl::StatusOr<std::unique_ptr<LanguageModelReaderBase>>
ComposedNGramModelReader::CreateSubModel(const MemoryChunk& bytes) const {
  std::unique_ptr<LanguageModelReaderBase> model = AsLanguageModelReader(
      storage_utils::CreateModelWithNameHeader(bytes, "", nullptr));
  if (model != nullptr) return model;
  auto bigram = std::make_unique<BigramModelReader>();
  const absl::StatusOr<size_t> loaded = bigram->LoadFromMemoryChunk(bytes, "");
  if (!loaded.ok()) return loaded.status();
  return std::unique_ptr<LanguageModelReaderBase>(std::move(bigram));
}

absl::StatusOr<size_t> ComposedNGramModelReader::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  const uint64_t size = chunk.GetSize();
  if (size == 0) return ComposedModelError("Empty chunk.");
  if (size % 8 != 0) {
    return ComposedModelError("Chunk size is not aligned by 8 bytes.");
  }
  const NestedLanguageModelLoad nesting;
  if (nesting.too_deep()) {
    return ComposedModelError("Language models are nested too deeply.");
  }
  const char* const bytes = chunk.GetConstBasePointer();
  // The table is read before the models; sizes in 64 bits cannot wrap. A
  // non-empty chunk of whole 8-byte words holds the count.
  const uint32_t ancillary_count = ComposedTableField(bytes, 0);
  if (size < kComposedTableHeaderBytes +
                 kComposedTableEntryBytes * uint64_t{ancillary_count}) {
    return ComposedModelError("Chunk is shorter than its model table.");
  }

  absl::StatusOr<std::unique_ptr<LanguageModelReaderBase>> primary =
      CreateSubModel(chunk.GetSubChunk(ComposedTableField(bytes, 4),
                                       ComposedTableField(bytes, 8)));
  if (!primary.ok()) return primary.status();
  std::vector<std::unique_ptr<LanguageModelReaderBase>> models;
  std::vector<AncillaryModelDefinition> definitions;
  std::set<uint32_t> class_word_ids;
  for (uint32_t i = 0; i < ancillary_count; ++i) {
    const uint64_t entry =
        kComposedTableHeaderBytes + kComposedTableEntryBytes * uint64_t{i};
    AncillaryModelDefinition definition;
    definition.first_word_id = ComposedTableField(bytes, entry + 8);
    definition.last_word_id = ComposedTableField(bytes, entry + 12);
    definition.class_word_id = ComposedTableField(bytes, entry + 16);
    absl::StatusOr<std::unique_ptr<LanguageModelReaderBase>> model =
        CreateSubModel(chunk.GetSubChunk(ComposedTableField(bytes, entry),
                                         ComposedTableField(bytes, entry + 4)));
    if (!model.ok()) return model.status();
    definitions.push_back(definition);
    class_word_ids.insert(definition.class_word_id);
    models.push_back(*std::move(model));
  }
  // Installed together, so that every definition has its model.
  primary_model_ = *std::move(primary);
  ancillary_models_ = std::move(models);
  ancillary_definitions_ = std::move(definitions);
  class_word_ids_ = std::move(class_word_ids);
  return size;
}

absl::Status ComposedNGramModelReader::LoadFromFile(
    const std::string& path, const std::string& load_option) {
  LOG(INFO) << "[ComposedNGramModelReader::LoadModelFromFile] "
            << "Starting loading composed ngram model.";
  return absl::UnimplementedError(
      "[ComposedNGramModelReader] LoadFromFile not implemented.");
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
