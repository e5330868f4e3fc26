#include "i18n/input/engine/hmm/internal/storage/direct_token_dictionary.h"

#include <utility>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
#include "i18n/input/engine/lib/internal/string_utils.h"
#include "util/utf8/internal/rune.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using character_token_dictionary::CodePointsOf;
using character_token_dictionary::MaybeAsciiLower;

const auto kDirectTokenDictionaryRegistration =
    RegisterDataModel<DirectTokenDictionary>(
        DirectTokenDictionary::kClassName, {DirectTokenDictionary::kClassName},
        __FILE__);

// Status ids keep 14 bits of vertex and 9 bits of each index.
constexpr int32_t kDirectMaxEndVertex = 0x3FFF;
constexpr int kDirectVertexShift = 18;
constexpr int kDirectPriorShift = 9;
constexpr uint64_t kDirectIndexMask = 0x1FF;

}  // namespace

bool DirectTokenDictionary::Iterator::PushSource(int category, int language,
                                                 const absl::string_view& text) {
  return Push(/*target=*/false, category, language, text);
}

bool DirectTokenDictionary::Iterator::PushTarget(int category, int language,
                                                 const absl::string_view& text) {
  return Push(/*target=*/true, category, language, text);
}

bool DirectTokenDictionary::Iterator::Push(bool target, int category,
                                           int language,
                                           absl::string_view text) {
  if (!IsCompatibleTokenQuery(dictionary_->GetCategory(),
                              dictionary_->GetLanguage(), category,
                              language) ||
      text.empty() || has_segment()) {
    return false;
  }
  uint64_t token_id = 0;
  if (!dictionary_->GetTokenIdByString(text, target, &token_id)) return false;
  Hold(token_id,
       MaybeAsciiLower(text, !target && dictionary_->case_insensitive()),
       target, language);
  return true;
}

DirectTokenDictionary::BFSIterator::BFSIterator(
    const DirectTokenDictionary* dictionary)
    : inputs_(kDirectMaxEndVertex), dictionary_(dictionary) {}

void DirectTokenDictionary::BFSIterator::DropReadPosition() {
  vertex_ = -1;
  edge_index_ = -1;
  prior_index_ = 0;
}

void DirectTokenDictionary::BFSIterator::Add(
    const TokenDictBFSIteratorInput& input) {
  if (!IsCompatibleTokenQuery(dictionary_->GetCategory(),
                              dictionary_->GetLanguage(), input.category,
                              input.language)) {
    return;
  }
  uint32_t target_code_point = 0;
  if (input.input_type == kTargetInput) {
    if (!token_coding_utils::SingleCodePointOf(input.text,
                                               &target_code_point)) {
      return;
    }
  } else if (!dictionary_->IsValidString(MaybeAsciiLower(
                 input.text, dictionary_->case_insensitive()))) {
    return;
  }
  if (!inputs_.Add(input)) return;
  if (vertex_ >= input.end_vertex) DropReadPosition();
}

void DirectTokenDictionary::BFSIterator::PrepareEntries(int vertex) {
  vertex_ = vertex;
  edge_index_ = 0;
  prior_index_ = 0;
  Skip();
}

void DirectTokenDictionary::BFSIterator::ResetFrom(int vertex) {
  inputs_.ResetFrom(vertex);
  if (vertex_ >= vertex) DropReadPosition();
}

bool DirectTokenDictionary::BFSIterator::Done() const {
  return inputs_.Find(vertex_, edge_index_) == nullptr;
}

const TokenDictBFSIteratorInput* DirectTokenDictionary::BFSIterator::PriorEdge(
    const TokenDictBFSIteratorInput& edge, int64_t prior) const {
  // Nothing precedes an edge from the start vertex.
  if (edge.start_vertex <= 0) return nullptr;
  return inputs_.Find(edge.start_vertex, prior);
}

void DirectTokenDictionary::BFSIterator::Skip() {
  while (const TokenDictBFSIteratorInput* edge =
             inputs_.Find(vertex_, edge_index_)) {
    if (!edge->text.empty() || PriorEdge(*edge, prior_index_) != nullptr) {
      return;
    }
    ++edge_index_;
    prior_index_ = 0;
  }
}

void DirectTokenDictionary::BFSIterator::Next() {
  const TokenDictBFSIteratorInput* const edge =
      inputs_.Find(vertex_, edge_index_);
  if (edge == nullptr) return;
  if (edge->text.empty() && PriorEdge(*edge, prior_index_) != nullptr) {
    ++prior_index_;
  } else {
    ++edge_index_;
    prior_index_ = 0;
  }
  Skip();
}

bool DirectTokenDictionary::BFSIterator::GetTokenValue(
    TokenValue* value) const {
  const TokenDictBFSIteratorInput* const edge =
      inputs_.Find(vertex_, edge_index_);
  if (value == nullptr || edge == nullptr) return false;
  absl::string_view text = edge->text;
  if (text.empty()) {
    if (const TokenDictBFSIteratorInput* const prior =
            PriorEdge(*edge, prior_index_)) {
      text = prior->text;
    }
  }
  const bool target = edge->input_type == kTargetInput;
  value->encoded_string =
      MaybeAsciiLower(text, !target && dictionary_->case_insensitive());
  uint64_t token_id = 0;
  if (!dictionary_->GetTokenIdByString(value->encoded_string, target,
                                       &token_id)) {
    token_id = 0;
  }
  value->token_id = token_id;
  value->language = static_cast<int16_t>(target ? edge->language
                                                : dictionary_->GetLanguage());
  return true;
}

bool DirectTokenDictionary::BFSIterator::GetStatusId(uint64_t* status) const {
  if (status == nullptr || Done()) return false;
  *status = (static_cast<uint64_t>(vertex_) << kDirectVertexShift) |
            ((static_cast<uint64_t>(prior_index_) & kDirectIndexMask)
             << kDirectPriorShift) |
            (static_cast<uint64_t>(edge_index_) & kDirectIndexMask);
  return true;
}

bool DirectTokenDictionary::BFSIterator::DecodeStatus(
    uint64_t status, const TokenDictBFSIteratorInput** edge,
    const TokenDictBFSIteratorInput** prior) const {
  const int64_t vertex = static_cast<int64_t>((status >> kDirectVertexShift) &
                                              kDirectMaxEndVertex);
  const int64_t prior_index =
      static_cast<int64_t>((status >> kDirectPriorShift) & kDirectIndexMask);
  const int64_t edge_index = static_cast<int64_t>(status & kDirectIndexMask);
  *edge = inputs_.Find(vertex, edge_index);
  *prior = nullptr;
  if (*edge == nullptr) return false;
  if (!(*edge)->text.empty()) return true;
  // An empty edge reads its prior edge, which must be stored.
  *prior = inputs_.Find((*edge)->start_vertex, prior_index);
  return *prior != nullptr;
}

bool DirectTokenDictionary::BFSIterator::GetReversedLatticeEdgePath(
    uint64_t status, std::vector<lib::lattice::EdgeStub>* path) const {
  const TokenDictBFSIteratorInput* edge = nullptr;
  const TokenDictBFSIteratorInput* prior = nullptr;
  if (path == nullptr || !DecodeStatus(status, &edge, &prior)) return false;
  path->clear();
  path->push_back({edge->end_vertex, edge->edge_index});
  if (prior != nullptr && edge->start_vertex != 0) {
    path->push_back({prior->end_vertex, prior->edge_index});
  }
  return true;
}

bool DirectTokenDictionary::BFSIterator::GetPathRange(
    uint64_t status, lib::lattice::Range* range) const {
  const TokenDictBFSIteratorInput* edge = nullptr;
  const TokenDictBFSIteratorInput* prior = nullptr;
  if (range == nullptr || !DecodeStatus(status, &edge, &prior)) return false;
  range->start = prior != nullptr ? prior->start_vertex : edge->start_vertex;
  range->end = edge->end_vertex;
  return true;
}

bool DirectTokenDictionary::BFSIterator::GetPathWeight(uint64_t status,
                                                       float* weight) const {
  const TokenDictBFSIteratorInput* edge = nullptr;
  const TokenDictBFSIteratorInput* prior = nullptr;
  if (weight == nullptr || !DecodeStatus(status, &edge, &prior)) return false;
  *weight = edge->weight + (prior != nullptr ? prior->weight : 0);
  return true;
}

DirectTokenDictionary::DirectTokenDictionary() = default;

DirectTokenDictionary::DirectTokenDictionary(const MetaData& metadata,
                                             FlatVector<32>* range_starts,
                                             FlatVector<32>* range_lengths)
    : CharacterTokenDictionary(metadata, range_starts, range_lengths) {}

DirectTokenDictionary::~DirectTokenDictionary() = default;

absl::StatusOr<size_t> DirectTokenDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  const absl::StatusOr<size_t> used = LoadParts(
      chunk, kClassName, "Failed to load the valid codepoint ranges table.");
  if (used.ok()) loaded_ = true;
  return used;
}

TokenDictionaryIterator* DirectTokenDictionary::GetIterator() const {
  return loaded_ ? new Iterator(this) : nullptr;
}

TokenDictionaryBFSIterator* DirectTokenDictionary::GetBFSIterator() const {
  return loaded_ ? new BFSIterator(this) : nullptr;
}

TokenDictionaryBFSIterator* DirectTokenDictionary::GetBFSIterator(
    const DictionaryIteratorOptions& /*options*/) const {
  return GetBFSIterator();
}

bool DirectTokenDictionary::GetTokenIdByString(absl::string_view text,
                                               bool target,
                                               uint64_t* token_id) const {
  if (token_id == nullptr) return false;
  const std::string copy =
      MaybeAsciiLower(text, !target && case_insensitive());
  if (!target && !IsValidString(copy)) return false;
  const uint64_t flag = target ? kTargetCodePointBit : kSourceCodePointBit;
  const std::vector<uint32_t> code_points = CodePointsOf(copy);
  uint64_t payload = 0;
  if (code_points.size() == 1) {
    payload = code_points[0];
  } else if (code_points.size() > 1) {
    payload = character_token_dictionary::DrawPrivateCodePoint(
        &private_code_point_counter_);
  }
  *token_id = payload | flag | TokenCategoryBits(metadata_.category);
  return true;
}

bool DirectTokenDictionary::IsValidCodepoint(uint32_t code_point) const {
  if (range_starts() == nullptr || range_starts()->size() == 0 ||
      code_point < range_starts()->at(0)) {
    return false;
  }
  // The first start not below the code point.
  uint32_t low = 0;
  uint32_t high = range_starts()->size();
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (range_starts()->at(middle) < code_point) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < range_starts()->size() && range_starts()->at(low) == code_point) {
    return true;
  }
  const uint32_t range = low - 1;
  // A range without a stored length holds only its start.
  if (range_lengths() == nullptr || range >= range_lengths()->size()) {
    return false;
  }
  return code_point - range_starts()->at(range) < range_lengths()->at(range);
}

bool DirectTokenDictionary::IsValidString(absl::string_view text) const {
  for (const uint32_t code_point : CodePointsOf(text)) {
    if (!IsValidCodepoint(code_point)) return false;
  }
  return true;
}

bool DirectTokenDictionary::UpdateEncodedString(TokenValue* value) const {
  if (!loaded_ || value == nullptr) return false;
  const uint64_t payload = value->token_id & kTokenPayloadMask;
  if (payload == 0) {
    value->encoded_string.clear();
    return true;
  }
  if ((value->token_id & kTargetCodePointBit) == 0 &&
      !IsValidCodepoint(static_cast<uint32_t>(payload))) {
    return false;
  }
  std::string text;
  if (!token_coding_utils::CodePointTokenText(payload, &text)) return false;
  value->encoded_string = std::move(text);
  return true;
}

bool DirectTokenDictionary::GetToken(const TokenValue& value,
                                     std::string* token) const {
  if (token == nullptr) return false;
  if ((value.token_id & kCodePointBit) != 0) {
    return token_coding_utils::CodePointTokenText(value.token_id, token);
  }
  std::string text = value.encoded_string;
  if (text.empty()) {
    TokenValue copy = value;
    if (!UpdateEncodedString(&copy)) return false;
    text = std::move(copy.encoded_string);
  }
  *token = IsTokenStringReversed() ? string_utils::ReverseUTF8String(text) : std::move(text);
  return true;
}

bool DirectTokenDictionary::GetTokenStringsFromEncodedString(
    int /*category*/, const std::string& encoded, int* position,
    std::vector<std::string>* tokens, std::vector<int>* languages) const {
  if (!loaded_ || position == nullptr || tokens == nullptr ||
      languages == nullptr) {
    return false;
  }
  if (*position < 0) *position = 0;
  if (static_cast<size_t>(*position) > encoded.size()) {
    *position = static_cast<int>(encoded.size());
  }
  while (static_cast<size_t>(*position) < encoded.size()) {
    Rune rune = 0;
    int consumed = 0;
    if (!isvalidcharntorune(encoded.data() + *position,
                            static_cast<int>(encoded.size()) - *position,
                            &rune, &consumed) ||
        consumed <= 0 || !IsValidCodepoint(static_cast<uint32_t>(rune))) {
      break;
    }
    tokens->push_back(encoded.substr(*position, consumed));
    languages->push_back(metadata_.language);
    *position += consumed;
  }
  return static_cast<size_t>(*position) == encoded.size();
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
