#include "i18n/input/engine/hmm/internal/storage/token_dictionary.h"

#include <cstring>
#include <utility>

#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/coding_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kTokenDictionaryRegistration = RegisterDataModel<TokenDictionary>(
    "TokenDictionary", {"TrieTokenDictionary"}, __FILE__);

constexpr uint64_t kTokenDictionaryAlignment = 8;
// The three int32 fields after the tables.
constexpr uint64_t kTokenDictionaryFieldsSize = 12;
constexpr char kEmptyTokenText[] = "%";

absl::Status TokenDictionaryError(absl::string_view message) {
  return absl::InternalError(absl::StrCat("[TokenDictionary] ", message));
}

}  // namespace

TokenDictionary::Iterator::Iterator(const TokenDictionary* dictionary,
                                    TrieInterface::Iterator* trie_iterator)
    : trie_iterator_(trie_iterator),
      dictionary_(dictionary),
      case_sensitive_(dictionary->case_sensitive_) {}

TokenDictionary::Iterator::~Iterator() { trie_iterator_->Destroy(); }

bool TokenDictionary::Iterator::PushSource(int category, int language,
                                           const absl::string_view& text) {
  if (target_mode_ ||
      !IsCompatibleTokenQuery(dictionary_->category_, dictionary_->language_,
                              category, language)) {
    return false;
  }
  if (case_sensitive_) return trie_iterator_->Push(text);
  return trie_iterator_->Push(absl::AsciiStrToLower(text));
}

bool TokenDictionary::Iterator::PushTarget(int category, int language,
                                           const absl::string_view& text) {
  if (target_mode_ || trie_iterator_->GetNumQuerySegments() > 0 ||
      !IsCompatibleTokenQuery(dictionary_->category_, dictionary_->language_,
                              category, language)) {
    return false;
  }
  uint32_t code_point = 0;
  if (!token_coding_utils::SingleCodePointOf(text, &code_point)) return false;
  target_mode_ = true;
  target_code_point_ = code_point;
  target_language_ = language;
  return true;
}

bool TokenDictionary::Iterator::PushSeparator() { return false; }

bool TokenDictionary::Iterator::Pop() {
  if (target_mode_) {
    target_mode_ = false;
    target_code_point_ = 0;
    return true;
  }
  return trie_iterator_->Pop();
}

int TokenDictionary::Iterator::GetNumQuerySegments() const {
  return target_mode_ ? 1 : trie_iterator_->GetNumQuerySegments();
}

bool TokenDictionary::Iterator::GetTokenValue(TokenValue* value) const {
  if (value == nullptr || Done()) return false;
  if (target_mode_) {
    value->language = static_cast<int16_t>(target_language_);
    value->token_id = target_code_point_ |
                      TokenCategoryBits(dictionary_->category_) |
                      kTargetCodePointBit;
  } else {
    MemoryChunk stored;
    uint64_t token_id = 0;
    // Values shorter than an id give no token.
    if (!trie_iterator_->GetValue(&stored) ||
        stored.GetSize() < sizeof(token_id)) {
      return false;
    }
    std::memcpy(&token_id, stored.GetConstBasePointer(), sizeof(token_id));
    if (token_id == 0) return false;
    value->token_id = token_id;
    value->language = static_cast<int16_t>(dictionary_->language_);
  }
  return dictionary_->UpdateEncodedString(value);
}

float TokenDictionary::Iterator::GetScore() const { return 0; }

bool TokenDictionary::Iterator::Done() const {
  return target_mode_ ? target_code_point_ == 0 : trie_iterator_->Done();
}

void TokenDictionary::Iterator::Next() {
  if (target_mode_) {
    target_code_point_ = 0;
  } else {
    trie_iterator_->Next();
  }
}

void TokenDictionary::Iterator::Reset() {
  trie_iterator_->Reset();
  target_mode_ = false;
  target_code_point_ = 0;
}

void TokenDictionary::Iterator::Destroy() { delete this; }

TokenDictionary::TokenDictionary() { empty_token_id_ = ComputeEmptyTokenId(); }

TokenDictionary::TokenDictionary(int32_t category, bool case_sensitive,
                                 int32_t language, TrieInterface* trie,
                                 FlatVector<64>* token_ids,
                                 FlatVector<32>* node_ids)
    : category_(category),
      case_sensitive_(case_sensitive),
      language_(language),
      trie_(trie),
      token_ids_(token_ids),
      node_ids_(node_ids) {
  loaded_ = TablesMatchTrie(trie_.get(), token_ids_.get(), node_ids_.get());
  empty_token_id_ = ComputeEmptyTokenId();
}

TokenDictionary::~TokenDictionary() = default;

bool TokenDictionary::TablesMatchTrie(const TrieInterface* trie,
                                      const FlatVector<64>* token_ids,
                                      const FlatVector<32>* node_ids) {
  return trie != nullptr && token_ids != nullptr && node_ids != nullptr &&
         token_ids->size() == node_ids->size() &&
         token_ids->size() == trie->Size();
}

absl::StatusOr<size_t> TokenDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  uint64_t position = 0;
  auto trie = std::make_unique<MarisaTrie>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kTokenDictionaryAlignment, &position, trie.get()) == 0) {
    return TokenDictionaryError("Failed to load the underlying trie.");
  }
  auto token_ids = std::make_unique<FlatVector<64>>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kTokenDictionaryAlignment, &position, token_ids.get()) == 0) {
    return TokenDictionaryError("Failed to load the token IDs table.");
  }
  auto node_ids = std::make_unique<FlatVector<32>>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kTokenDictionaryAlignment, &position, node_ids.get()) == 0) {
    return TokenDictionaryError("Failed to load the token node IDs table.");
  }
  const char* const bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  int32_t category = 0;
  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(category), &position,
                                 &category)) {
    return TokenDictionaryError("Failed to read in the category.");
  }
  int32_t language = 0;
  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(language), &position,
                                 &language)) {
    return TokenDictionaryError("Failed to read in the language id.");
  }
  int32_t case_sensitive = 0;
  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(case_sensitive),
                                 &position, &case_sensitive)) {
    return TokenDictionaryError("Failed to read in the case_sensitive.");
  }
  if (!TablesMatchTrie(trie.get(), token_ids.get(), node_ids.get())) {
    return TokenDictionaryError("Unmatched trie and tables.");
  }
  category_ = category;
  case_sensitive_ = case_sensitive != 0;
  language_ = language;
  trie_ = std::move(trie);
  token_ids_ = std::move(token_ids);
  node_ids_ = std::move(node_ids);
  loaded_ = true;
  empty_token_id_ = ComputeEmptyTokenId();
  return position;
}

std::string TokenDictionary::GetClassName() const { return kClassName; }

bool TokenDictionary::Persist(StoragePersisterInterface* persister) const {
  if (persister == nullptr || !loaded_) return false;
  const int32_t fields[3] = {category_, language_, case_sensitive_ ? 1 : 0};
  return engine::storage_utils::PersistModelAligned(
             *trie_, kTokenDictionaryAlignment, persister) &&
         engine::storage_utils::PersistModelAligned(
             *token_ids_, kTokenDictionaryAlignment, persister) &&
         engine::storage_utils::PersistModelAligned(
             *node_ids_, kTokenDictionaryAlignment, persister) &&
         persister->Append(fields, sizeof(fields));
}

uint64_t TokenDictionary::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  return buffer_utils::PaddedSize(trie_->GetSerializedSizeInBytes(),
                                  kTokenDictionaryAlignment) +
         buffer_utils::PaddedSize(token_ids_->GetSerializedSizeInBytes(),
                                  kTokenDictionaryAlignment) +
         buffer_utils::PaddedSize(node_ids_->GetSerializedSizeInBytes(),
                                  kTokenDictionaryAlignment) +
         kTokenDictionaryFieldsSize;
}

int32_t TokenDictionary::GetCategory() const {
  return loaded_ ? category_ : kNoTokenCategory;
}

int32_t TokenDictionary::GetLanguage() const {
  return loaded_ ? language_ : kAnyLanguage;
}

TokenDictionaryIterator* TokenDictionary::GetIterator() const {
  if (!loaded_) return nullptr;
  TrieInterface::Iterator* const trie_iterator =
      trie_->GetKeyIterator(TrieInterface::kExactMatch);
  if (trie_iterator == nullptr) return nullptr;
  return new Iterator(this, trie_iterator);
}

bool TokenDictionary::UpdateEncodedString(TokenValue* value) const {
  value->encoded_string.clear();
  if (empty_token_id_ != 0 && value->token_id == empty_token_id_) return true;
  token_coding_utils::AppendVarintTokenCode(value->token_id,
                                            &value->encoded_string);
  return true;
}

bool TokenDictionary::GetToken(const TokenValue& value,
                               std::string* token) const {
  if (!loaded_ || token == nullptr) return false;
  if ((value.token_id & (kTargetCodePointBit | kCodePointBit)) != 0) {
    return token_coding_utils::CodePointTokenText(value.token_id, token);
  }
  const uint64_t payload = value.token_id & kTokenPayloadMask;
  // The first entry not less than the payload.
  uint32_t low = 0;
  uint32_t high = token_ids_->size();
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (token_ids_->at(middle) < payload) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == token_ids_->size() || token_ids_->at(low) != payload) {
    return false;
  }
  return trie_->GetKey(node_ids_->at(low), token);
}

bool TokenDictionary::GetTokenStringsFromEncodedString(
    int /*category*/, const std::string& encoded, int* position,
    std::vector<std::string>* tokens, std::vector<int>* languages) const {
  if (position == nullptr || tokens == nullptr || languages == nullptr) {
    return false;
  }
  while (true) {
    const int start = *position;
    uint32_t code = 0;
    if (!coding_utils::DecodeUint32FromString(encoded, position, &code)) break;
    TokenValue value;
    value.token_id =
        token_coding_utils::TokenIdOfVarintTokenCode(code, category_);
    std::string token;
    if (!GetToken(value, &token)) {
      *position = start;
      break;
    }
    tokens->push_back(std::move(token));
    languages->push_back(language_);
  }
  return *position >= 0 && static_cast<size_t>(*position) == encoded.size();
}

uint64_t TokenDictionary::ComputeEmptyTokenId() const {
  TokenDictionaryIterator* const iterator = GetIterator();
  if (iterator == nullptr) return 0;
  TokenValue value;
  if (iterator->PushSource(category_, language_, kEmptyTokenText) &&
      !iterator->Done()) {
    iterator->GetTokenValue(&value);
  }
  iterator->Destroy();
  return value.token_id;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
