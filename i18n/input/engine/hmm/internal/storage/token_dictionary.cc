#include "i18n/input/engine/hmm/internal/storage/token_dictionary.h"

#include <utility>

#include "absl/strings/ascii.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/lib/internal/coding_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kTokenDictionaryRegistration = RegisterDataModel<TokenDictionary>(
    "TokenDictionary", {"TrieTokenDictionary"}, __FILE__);

constexpr char kEmptyTokenText[] = "%";

}  // namespace

TokenDictionary::Iterator::Iterator(const TokenDictionary* dictionary,
                                    TrieInterface::Iterator* trie_iterator)
    : TrieTokenIterator(trie_iterator, dictionary->category_,
                        dictionary->language_),
      dictionary_(dictionary) {}

bool TokenDictionary::Iterator::PushSource(int category, int language,
                                           const absl::string_view& text) {
  if (target_mode_ || !Compatible(category, language)) return false;
  if (dictionary_->case_sensitive_) return trie_iterator_->Push(text);
  return trie_iterator_->Push(absl::AsciiStrToLower(text));
}

bool TokenDictionary::Iterator::GetTokenValue(TokenValue* value) const {
  if (value == nullptr || Done()) return false;
  if (target_mode_) {
    value->language = static_cast<int16_t>(target_language_);
    value->token_id = target_code_point_ | TokenCategoryBits(category_) |
                      kTargetCodePointBit;
  } else {
    uint64_t token_id = 0;
    if (!ReadTrieTokenId(&token_id)) return false;
    value->token_id = token_id;
    value->language = static_cast<int16_t>(language_);
  }
  return dictionary_->UpdateEncodedString(value);
}

TokenDictionary::TokenDictionary() { empty_token_id_ = ComputeEmptyTokenId(); }

TokenDictionary::TokenDictionary(int32_t category, bool case_sensitive,
                                 int32_t language, TrieInterface* trie,
                                 FlatVector<64>* token_ids,
                                 FlatVector<32>* node_ids)
    : category_(category),
      case_sensitive_(case_sensitive),
      language_(language),
      tables_(trie, token_ids, node_ids) {
  loaded_ = tables_.Matched();
  empty_token_id_ = ComputeEmptyTokenId();
}

TokenDictionary::~TokenDictionary() = default;

absl::StatusOr<size_t> TokenDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  TrieTokenTables::Fields fields;
  const absl::StatusOr<size_t> used = TrieTokenTables::Load(
      chunk, "TokenDictionary", "case_sensitive", &tables_, &fields);
  if (!used.ok()) return used;
  category_ = fields[0];
  language_ = fields[1];
  case_sensitive_ = fields[2] != 0;
  loaded_ = true;
  empty_token_id_ = ComputeEmptyTokenId();
  return used;
}

std::string TokenDictionary::GetClassName() const { return kClassName; }

bool TokenDictionary::Persist(StoragePersisterInterface* persister) const {
  return loaded_ &&
         tables_.Persist({category_, language_, case_sensitive_ ? 1 : 0},
                         persister);
}

uint64_t TokenDictionary::GetSerializedSizeInBytes() const {
  return loaded_ ? tables_.GetSerializedSizeInBytes() : 0;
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
      tables_.trie().GetKeyIterator(TrieInterface::kExactMatch);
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
  return tables_.GetKeyByTokenId(value.token_id, token);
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
