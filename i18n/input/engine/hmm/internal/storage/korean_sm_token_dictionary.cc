#include "i18n/input/engine/hmm/internal/storage/korean_sm_token_dictionary.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/korean_bfs_target_entries.h"
#include "i18n/input/engine/hmm/internal/storage/korean_token_data.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
#include "util/utf8/internal/rune.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kKoreanSMTokenDictionaryRegistration =
    RegisterDataModel<KoreanSMTokenDictionary>(
        KoreanSMTokenDictionary::kClassName,
        {KoreanSMTokenDictionary::kClassName}, __FILE__);

constexpr uint64_t kKoreanSMAlignment = 8;
// The composed token of a state is its path index 0.
constexpr uint32_t kNoKoreanSourceIndex = std::numeric_limits<uint32_t>::max();

}  // namespace

// Target characters first, then the token composed up to the vertex.
class KoreanSMTokenDictionary::BFSIterator
    : public TokenDictionaryBFSIterator {
 public:
  BFSIterator(const KoreanSMTokenDictionary* dictionary,
              std::unique_ptr<KoreanTokenData> initial_state)
      : dictionary_(dictionary) {
    states_.push_back(std::move(initial_state));
  }

  void Add(const TokenDictBFSIteratorInput& input) override {
    if (!IsCompatibleTokenQuery(dictionary_->GetCategory(),
                                dictionary_->GetLanguage(), input.category,
                                input.language)) {
      return;
    }
    switch (input.input_type) {
      case kSourceInput:
        PushSource(input);
        return;
      case kTargetInput:
        targets_.Add(input);
        return;
      default:
        LOG(ERROR) << input.input_type
                   << " is not supported in BFS iterator by now.";
    }
  }

  void PrepareEntries(int vertex) override {
    source_vertex_ = vertex;
    source_index_ = 0;
    targets_.PrepareEntries(vertex);
  }

  void ResetFrom(int vertex) override {
    targets_.ResetFrom(vertex);
    if (source_vertex_ >= vertex) {
      source_vertex_ = -1;
      source_index_ = kNoKoreanSourceIndex;
    }
    // The initial state always stays.
    const size_t kept = static_cast<size_t>(std::max(vertex, 1));
    if (states_.size() > kept) states_.resize(kept);
  }

  bool GetStatusId(uint64_t* status) const override {
    if (status == nullptr) return false;
    if (targets_.Remain()) {
      *status = targets_.GetStatusId();
      return true;
    }
    if (!SourceTokenRemains()) return false;
    *status = KoreanBFSTargetEntries::EncodeTokenStatusId(
        source_vertex_, static_cast<int>(source_index_), /*is_target=*/false);
    return true;
  }

  bool GetReversedLatticeEdgePath(
      uint64_t status,
      std::vector<lib::lattice::EdgeStub>* path) const override {
    if (KoreanBFSTargetEntries::IsTargetStatus(status)) {
      return targets_.GetReversedLatticeEdgePath(status, path);
    }
    const KoreanTokenData* const state = StateOfStatus(status);
    return path != nullptr && state != nullptr &&
           state->GetReversedLatticeEdgePath(SourceIndexOf(status), path);
  }

  bool GetPathRange(uint64_t status,
                    lib::lattice::Range* range) const override {
    if (KoreanBFSTargetEntries::IsTargetStatus(status)) {
      return targets_.GetPathRange(status, range);
    }
    const KoreanTokenData* const state = StateOfStatus(status);
    return range != nullptr && state != nullptr &&
           state->GetPathRange(SourceIndexOf(status), range);
  }

  bool GetPathWeight(uint64_t status, float* weight) const override {
    if (KoreanBFSTargetEntries::IsTargetStatus(status)) {
      return targets_.GetPathWeight(status, weight);
    }
    const KoreanTokenData* const state = StateOfStatus(status);
    return weight != nullptr && state != nullptr &&
           state->GetPathWeight(SourceIndexOf(status), weight);
  }

  bool GetTokenValue(TokenValue* value) const override {
    if (value == nullptr || Done()) return false;
    if (targets_.Remain()) {
      return targets_.GetTokenValue(dictionary_->GetCategory(),
                                    dictionary_->GetLanguage(), value);
    }
    const KoreanTokenData& state = *states_[source_vertex_];
    value->language = static_cast<int16_t>(dictionary_->GetLanguage());
    value->token_id = state.GetTokenID(static_cast<int>(source_index_));
    value->encoded_string =
        state.GetEncodedString(static_cast<int>(source_index_));
    return true;
  }

  float GetScore() const override { return 0; }

  void Next() override {
    if (targets_.Remain()) {
      targets_.Next();
    } else if (source_index_ != kNoKoreanSourceIndex) {
      ++source_index_;
    }
  }

  bool Done() const override {
    return !targets_.Remain() && !SourceTokenRemains();
  }

  // Nothing here is searched.
  void SetPruner(BFSPrunerInterface* /*pruner*/) override {}

  void Destroy() override { delete this; }

 private:
  ~BFSIterator() override = default;

  // One more state: the last one with the input composed in.
  void PushSource(const TokenDictBFSIteratorInput& input) {
    auto state = std::make_unique<KoreanTokenData>(*states_.back());
    state->PushInput(input);
    states_.push_back(std::move(state));
  }

  bool SourceTokenRemains() const {
    return source_vertex_ >= 0 &&
           static_cast<size_t>(source_vertex_) < states_.size() &&
           source_index_ < 1;
  }

  static int SourceIndexOf(uint64_t status) {
    return static_cast<int>((status >> 16) & 0xFFFF);
  }

  // The state a source status names, when its path index is 0 or 1.
  const KoreanTokenData* StateOfStatus(uint64_t status) const {
    const size_t vertex = status & 0xFFFF;
    if (SourceIndexOf(status) > 1 || (status >> 32) != 0 ||
        vertex >= states_.size()) {
      return nullptr;
    }
    return states_[vertex].get();
  }

  const KoreanSMTokenDictionary* const dictionary_;
  // State v is the composition of the source inputs up to vertex v.
  std::vector<std::unique_ptr<KoreanTokenData>> states_;
  KoreanBFSTargetEntries targets_;
  int32_t source_vertex_ = -1;
  uint32_t source_index_ = kNoKoreanSourceIndex;
};

KoreanSMTokenDictionary::KoreanSMTokenDictionary() {
  metadata_.set_token_dictionary_type(
      proto::TokenDictionaryMetaData::KOREAN_SM_TOKEN_DICTIONARY);
}

KoreanSMTokenDictionary::KoreanSMTokenDictionary(
    int32_t category, int32_t language,
    proto::KoreanSMTokenDictionaryMetaData::KoreanInputMode input_mode,
    const std::map<KoreanJamoCombiner::JamoPair, std::string>& combinations)
    : KoreanSMTokenDictionary() {
  metadata_.set_category(category);
  metadata_.set_language(language);
  metadata_.mutable_korean_sm_token_dict_metadata()->set_input_mode(
      input_mode);
  initials_.Init(combinations);
  medials_.Init(combinations);
  finals_.Init(combinations);
}

KoreanSMTokenDictionary::~KoreanSMTokenDictionary() = default;

absl::StatusOr<size_t> KoreanSMTokenDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  uint64_t position = 0;
  uint64_t used = 0;
  for (KoreanJamoCombiner* combiner : {&initials_, &medials_, &finals_}) {
    used += engine::storage_utils::LoadModelFromMemoryChunkAligned(
        chunk, kKoreanSMAlignment, &position, combiner);
  }
  std::string serialized;
  proto::TokenDictionaryMetaData metadata;
  if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          chunk.GetConstBasePointer(), chunk.GetSize(), kKoreanSMAlignment,
          &position, &serialized) ||
      !metadata.ParseFromString(serialized)) {
    return absl::InternalError(absl::StrCat(
        "[", kClassName, "] Failed to load the meta data."));
  }
  metadata_ = std::move(metadata);
  return used + buffer_utils::PaddedSize(sizeof(uint32_t) + serialized.size(),
                                         kKoreanSMAlignment);
}

std::string KoreanSMTokenDictionary::GetClassName() const {
  return kClassName;
}

bool KoreanSMTokenDictionary::Persist(
    StoragePersisterInterface* persister) const {
  if (persister == nullptr || !loaded_) return false;
  return engine::storage_utils::PersistModelAligned(
             initials_, kKoreanSMAlignment, persister) &&
         engine::storage_utils::PersistModelAligned(
             medials_, kKoreanSMAlignment, persister) &&
         engine::storage_utils::PersistModelAligned(
             finals_, kKoreanSMAlignment, persister) &&
         buffer_utils::PersistStringAligned(metadata_.SerializeAsString(),
                                            kKoreanSMAlignment, persister);
}

uint64_t KoreanSMTokenDictionary::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  return initials_.GetSerializedSizeInBytes() +
         medials_.GetSerializedSizeInBytes() +
         finals_.GetSerializedSizeInBytes() +
         buffer_utils::PaddedSize(sizeof(uint32_t) + metadata_.ByteSizeLong(),
                                  kKoreanSMAlignment);
}

int32_t KoreanSMTokenDictionary::GetCategory() const {
  return loaded_ ? metadata_.category() : kNoTokenCategory;
}

int32_t KoreanSMTokenDictionary::GetLanguage() const {
  return loaded_ ? metadata_.language() : kAnyLanguage;
}

TokenDictionaryIterator* KoreanSMTokenDictionary::GetIterator() const {
  return nullptr;
}

TokenDictionaryBFSIterator* KoreanSMTokenDictionary::GetBFSIterator() const {
  if (!loaded_) return nullptr;
  const int32_t input_mode =
      metadata_.korean_sm_token_dict_metadata().input_mode();
  std::unique_ptr<KoreanTokenData> initial_state = KoreanTokenData::Create(
      &initials_, &medials_, &finals_, metadata_.category(), input_mode);
  if (initial_state == nullptr) {
    LOG(ERROR) << "[" << kClassName
               << "] No Korean composition is available: nothing is "
                  "registered as \""
               << KoreanTokenData::kCompositionName << "\".";
    return nullptr;
  }
  return new BFSIterator(this, std::move(initial_state));
}

bool KoreanSMTokenDictionary::UpdateEncodedString(TokenValue* value) const {
  if (!loaded_) return false;
  if ((value->token_id & kTargetCodePointBit) != 0) {
    value->encoded_string.clear();
    return token_coding_utils::CodePointTokenText(value->token_id,
                                                  &value->encoded_string);
  }
  return KoreanTokenData::GetEncodedStringFromTokenID(value->token_id,
                                                      &value->encoded_string);
}

bool KoreanSMTokenDictionary::GetToken(const TokenValue& value,
                                       std::string* token) const {
  if (token == nullptr || !loaded_) return false;
  if ((value.token_id & (kTargetCodePointBit | kCodePointBit)) != 0) {
    return token_coding_utils::CodePointTokenText(value.token_id, token);
  }
  return KoreanTokenData::GetTokenStringFromTokenID(value.token_id, token);
}

bool KoreanSMTokenDictionary::GetTokenStringsFromEncodedString(
    int /*category*/, const std::string& encoded, int* position,
    std::vector<std::string>* tokens, std::vector<int>* languages) const {
  if (position == nullptr || tokens == nullptr || !loaded_) return false;
  size_t offset = std::min(
      static_cast<size_t>(std::max(*position, 0)), encoded.size());
  while (offset < encoded.size()) {
    Rune rune = 0;
    // Invalid bytes count as one character each.
    const int length = std::max(
        1, charntorune(&rune, encoded.data() + offset,
                       static_cast<int>(encoded.size() - offset)));
    tokens->push_back(encoded.substr(offset, length));
    if (languages != nullptr) languages->push_back(GetLanguage());
    offset += length;
  }
  *position = static_cast<int>(offset);
  return offset == encoded.size();
}

bool KoreanSMTokenDictionary::IsTokenStringReversed() const { return false; }

const proto::TokenDictionaryMetaData*
KoreanSMTokenDictionary::GetTokenDictionaryMetaData() const {
  return &metadata_;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
