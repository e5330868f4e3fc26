#include "i18n/input/engine/hmm/internal/storage/simple_mapping_token_dictionary.h"

#include <utility>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/coding_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using character_token_dictionary::CodePointsOf;
using character_token_dictionary::MaybeAsciiLower;

const auto kSimpleMappingTokenDictionaryRegistration =
    RegisterDataModel<SimpleMappingTokenDictionary>(
        SimpleMappingTokenDictionary::kClassName,
        {SimpleMappingTokenDictionary::kClassName}, __FILE__);

// Status ids keep 16 bits of vertex and 16 bits of index.
constexpr int32_t kSimpleMappingMaxEndVertex = 0xFFFF;
constexpr uint64_t kSimpleMappingStatusMask = 0xFFFF;
constexpr int kSimpleMappingIndexShift = 16;

}  // namespace

bool SimpleMappingTokenDictionary::Iterator::PushSource(
    int /*category*/, int /*language*/, const absl::string_view& text) {
  if (text.empty() || has_segment()) return false;
  uint64_t token_id = 0;
  std::string encoded;
  if (!dictionary_->MapSourceText(text, &token_id, &encoded)) return false;
  Hold(token_id, std::move(encoded), /*target=*/false, kAnyLanguage);
  return true;
}

bool SimpleMappingTokenDictionary::Iterator::PushTarget(
    int /*category*/, int language, const absl::string_view& text) {
  if (text.empty() || has_segment()) return false;
  uint32_t code_point = 0;
  if (!token_coding_utils::SingleCodePointOf(text, &code_point)) return false;
  const uint64_t token_id = code_point | kTargetCodePointBit |
                            TokenCategoryBits(dictionary_->metadata().category);
  std::string encoded;
  token_coding_utils::AppendVarintTokenCode(token_id, &encoded);
  Hold(token_id, std::move(encoded), /*target=*/true, language);
  return true;
}

SimpleMappingTokenDictionary::BFSIterator::BFSIterator(
    const SimpleMappingTokenDictionary* dictionary)
    : inputs_(kSimpleMappingMaxEndVertex), dictionary_(dictionary) {}

void SimpleMappingTokenDictionary::BFSIterator::Add(
    const TokenDictBFSIteratorInput& input) {
  if (input.input_type == kTargetInput) {
    LOG(ERROR) << "TargetToken is not supported in BFS iterator by now.";
    return;
  }
  if (!IsCompatibleTokenQuery(dictionary_->GetCategory(),
                              dictionary_->GetLanguage(), input.category,
                              input.language)) {
    return;
  }
  // Checked as it will be mapped: lower-cased when case does not matter.
  for (const uint32_t code_point : CodePointsOf(MaybeAsciiLower(
           input.text, dictionary_->case_insensitive()))) {
    if (!dictionary_->character_map_.contains(code_point)) return;
  }
  if (!inputs_.Add(input)) return;
  if (vertex_ >= input.end_vertex) {
    vertex_ = -1;
    index_ = -1;
  }
}

void SimpleMappingTokenDictionary::BFSIterator::PrepareEntries(int vertex) {
  vertex_ = vertex;
  index_ = 0;
}

void SimpleMappingTokenDictionary::BFSIterator::ResetFrom(int vertex) {
  inputs_.ResetFrom(vertex);
  if (vertex_ >= vertex) {
    vertex_ = -1;
    index_ = -1;
  }
}

const TokenDictBFSIteratorInput*
SimpleMappingTokenDictionary::BFSIterator::Current() const {
  return inputs_.Find(vertex_, index_);
}

bool SimpleMappingTokenDictionary::BFSIterator::Done() const {
  return Current() == nullptr;
}

void SimpleMappingTokenDictionary::BFSIterator::Next() {
  if (!Done()) ++index_;
}

float SimpleMappingTokenDictionary::BFSIterator::GetScore() const {
  const TokenDictBFSIteratorInput* const input = Current();
  return input != nullptr ? input->weight : 0;
}

bool SimpleMappingTokenDictionary::BFSIterator::GetStatusId(
    uint64_t* status) const {
  if (status == nullptr || Done()) return false;
  *status = (static_cast<uint64_t>(vertex_) & kSimpleMappingStatusMask) |
            (static_cast<uint64_t>(index_) & kSimpleMappingStatusMask)
                << kSimpleMappingIndexShift;
  return true;
}

const TokenDictBFSIteratorInput*
SimpleMappingTokenDictionary::BFSIterator::FindStatus(uint64_t status) const {
  return inputs_.Find(
      static_cast<int64_t>(status & kSimpleMappingStatusMask),
      static_cast<int64_t>((status >> kSimpleMappingIndexShift) &
                           kSimpleMappingStatusMask));
}

bool SimpleMappingTokenDictionary::BFSIterator::GetReversedLatticeEdgePath(
    uint64_t status, std::vector<lib::lattice::EdgeStub>* path) const {
  const TokenDictBFSIteratorInput* const input = FindStatus(status);
  if (path == nullptr || input == nullptr) return false;
  path->clear();
  path->push_back({input->end_vertex, input->edge_index});
  return true;
}

bool SimpleMappingTokenDictionary::BFSIterator::GetPathRange(
    uint64_t status, lib::lattice::Range* range) const {
  const TokenDictBFSIteratorInput* const input = FindStatus(status);
  if (range == nullptr || input == nullptr) return false;
  range->start = input->start_vertex;
  range->end = input->end_vertex;
  return true;
}

bool SimpleMappingTokenDictionary::BFSIterator::GetPathWeight(
    uint64_t status, float* weight) const {
  const TokenDictBFSIteratorInput* const input = FindStatus(status);
  if (weight == nullptr || input == nullptr) return false;
  *weight = input->weight;
  return true;
}

bool SimpleMappingTokenDictionary::BFSIterator::GetTokenValue(
    TokenValue* value) const {
  const TokenDictBFSIteratorInput* const input = Current();
  if (value == nullptr || input == nullptr) return false;
  value->language = static_cast<int16_t>(input->input_type == kTargetInput
                                             ? input->language
                                             : dictionary_->GetLanguage());
  value->encoded_string.clear();
  return dictionary_->MapSourceText(input->text, &value->token_id,
                                    &value->encoded_string);
}

SimpleMappingTokenDictionary::SimpleMappingTokenDictionary() = default;

SimpleMappingTokenDictionary::SimpleMappingTokenDictionary(
    const MetaData& metadata, FlatVector<32>* code_points,
    FlatVector<64>* token_ids)
    : CharacterTokenDictionary(metadata, code_points, token_ids) {
  Initialize();
}

SimpleMappingTokenDictionary::~SimpleMappingTokenDictionary() = default;

void SimpleMappingTokenDictionary::Initialize() {
  if (code_points() == nullptr || token_ids() == nullptr ||
      code_points()->size() == 0 ||
      code_points()->size() != token_ids()->size()) {
    return;
  }
  character_map_.clear();
  text_map_.clear();
  for (uint32_t i = 0; i < code_points()->size(); ++i) {
    const uint32_t code_point = code_points()->at(i);
    const uint64_t token_id = token_ids()->at(i);
    character_map_[code_point] = token_id;
    std::string text;
    // A stored value that is no character has no text to give back.
    if (token_coding_utils::CodePointTokenText(code_point, &text)) {
      text_map_[static_cast<uint32_t>(token_id & kTokenPayloadMask)] =
          std::move(text);
    }
  }
  loaded_ = true;
}

absl::StatusOr<size_t> SimpleMappingTokenDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  const absl::StatusOr<size_t> used =
      LoadParts(chunk, kClassName, "Failed to load token data table.");
  if (used.ok()) Initialize();
  return used;
}

TokenDictionaryIterator* SimpleMappingTokenDictionary::GetIterator() const {
  return loaded_ ? new Iterator(this) : nullptr;
}

TokenDictionaryBFSIterator* SimpleMappingTokenDictionary::GetBFSIterator()
    const {
  return loaded_ ? new BFSIterator(this) : nullptr;
}

bool SimpleMappingTokenDictionary::MapSourceText(absl::string_view text,
                                                 uint64_t* token_id,
                                                 std::string* encoded) const {
  const std::vector<uint32_t> code_points =
      CodePointsOf(MaybeAsciiLower(text, case_insensitive()));
  for (const uint32_t code_point : code_points) {
    const auto found = character_map_.find(code_point);
    if (found == character_map_.end()) return false;
    *token_id = found->second;
    token_coding_utils::AppendVarintTokenCode(found->second, encoded);
  }
  if (code_points.size() != 1) {
    *token_id = character_token_dictionary::DrawPrivateCodePoint(
                    &private_id_counter_) |
                kSourceCodePointBit | TokenCategoryBits(metadata_.category);
  }
  return true;
}

bool SimpleMappingTokenDictionary::UpdateEncodedString(
    TokenValue* value) const {
  if (!loaded_ || value == nullptr) return false;
  if ((value->token_id & kTargetCodePointBit) == 0 &&
      !text_map_.contains(
          static_cast<uint32_t>(value->token_id & kTokenPayloadMask))) {
    return false;
  }
  value->encoded_string.clear();
  token_coding_utils::AppendVarintTokenCode(value->token_id,
                                            &value->encoded_string);
  return true;
}

bool SimpleMappingTokenDictionary::DecodeSingleCharTokenString(
    uint64_t id, bool from_code, std::string* text) const {
  if (text == nullptr) return false;
  uint32_t code_point = 0;
  bool target = false;
  if (from_code) {
    code_point = static_cast<uint32_t>(id) >> 1;
    target = (id & 1) != 0;
  } else {
    code_point = static_cast<uint32_t>(id & kTokenPayloadMask);
    target = (id & kTargetCodePointBit) != 0;
  }
  if (target) return token_coding_utils::CodePointTokenText(code_point, text);
  const auto found = text_map_.find(code_point);
  if (found == text_map_.end()) return false;
  *text = found->second;
  return true;
}

bool SimpleMappingTokenDictionary::GetTokenStringFromEncodedString(
    const std::string& encoded, std::string* text) const {
  if (text == nullptr) return false;
  text->clear();
  std::vector<uint32_t> codes;
  if (!coding_utils::DecodeUint32sFromString(encoded, &codes)) return false;
  for (const uint32_t code : codes) {
    std::string character;
    if (!DecodeSingleCharTokenString(code, /*from_code=*/true, &character)) {
      text->clear();
      return false;
    }
    text->append(character);
  }
  return true;
}

bool SimpleMappingTokenDictionary::GetToken(const TokenValue& value,
                                            std::string* token) const {
  if (!loaded_ || token == nullptr) return false;
  if ((value.token_id & kCodePointBit) != 0) {
    return token_coding_utils::CodePointTokenText(value.token_id, token);
  }
  if ((value.token_id & kTokenPayloadMask) <
      character_token_dictionary::kFirstPrivateCodePoint) {
    return DecodeSingleCharTokenString(value.token_id, /*from_code=*/false,
                                       token);
  }
  return GetTokenStringFromEncodedString(value.encoded_string, token);
}

bool SimpleMappingTokenDictionary::GetTokenStringsFromEncodedString(
    int /*category*/, const std::string& encoded, int* position,
    std::vector<std::string>* tokens, std::vector<int>* languages) const {
  if (!loaded_ || position == nullptr || tokens == nullptr ||
      languages == nullptr) {
    return false;
  }
  while (true) {
    const int start = *position;
    uint32_t code = 0;
    if (!coding_utils::DecodeUint32FromString(encoded, position, &code)) break;
    std::string text;
    if (!DecodeSingleCharTokenString(code, /*from_code=*/true, &text)) {
      *position = start;
      break;
    }
    tokens->push_back(std::move(text));
    languages->push_back(GetLanguage());
  }
  return *position >= 0 && static_cast<size_t>(*position) == encoded.size();
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
