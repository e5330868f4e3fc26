#include "i18n/input/engine/hmm/internal/storage/token_dict_utils.h"

#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "i18n/input/engine/lib/internal/string_utils.h"

ABSL_FLAG(bool, uses_reverse_token_dict, true,
          "Whether token dictionaries store source token texts with their "
          "characters reversed, so that lookups reverse them too.");

namespace i18n_input {
namespace engine {
namespace hmm {
namespace token_dict_utils {
namespace {

std::string LookupKey(absl::string_view text, bool reverse) {
  return reverse ? string_utils::ReverseUTF8String(text) : std::string(text);
}

void LogFailedTokenLookup(absl::string_view text, int language,
                          bool is_source) {
  LOG(WARNING) << "Failed to look up token: " << text
               << ", language: " << language << ", is_source: " << is_source;
}

}  // namespace

bool GetTokenValue(TokenDictionaryIterator* token_iter, absl::string_view text,
                   bool reverse, int language, bool is_source,
                   TokenValue* value) {
  if (token_iter == nullptr) return false;
  const std::string key = LookupKey(text, reverse);
  if (is_source) {
    token_iter->PushSource(kAnyTokenCategory, language, key);
  } else {
    token_iter->PushTarget(kAnyTokenCategory, language, key);
  }
  token_iter->PushSeparator();
  if (token_iter->Done()) {
    LogFailedTokenLookup(text, language, is_source);
    token_iter->Reset();
    return false;
  }
  if (value != nullptr) token_iter->GetTokenValue(value);
  CHECK(token_iter->Pop());
  return true;
}

bool GetTokenValue(TokenDictionaryBFSIterator* iterator, absl::string_view text,
                   bool reverse, int language, bool is_source,
                   TokenValue* value) {
  if (iterator == nullptr) return false;
  const std::string key = LookupKey(text, reverse);
  std::vector<absl::string_view> characters;
  string_utils::SplitToUTF8Chars(key, &characters);
  const int count = static_cast<int>(characters.size());
  for (int i = 0; i < count; ++i) {
    TokenDictBFSIteratorInput input;
    input.start_vertex = i;
    input.end_vertex = i + 1;
    input.weight = 0;
    input.text = characters[i];
    input.unit_count = 1;
    input.edge_index = 0;
    input.may_start_at_root = i == 0;
    input.can_append = true;
    input.can_continue = true;
    input.property_bit = false;
    input.input_type = is_source ? TokenDictionaryBFSIterator::kSourceInput
                                 : TokenDictionaryBFSIterator::kTargetInput;
    input.category = kAnyTokenCategory;
    input.language = language;
    iterator->Add(input);
  }
  iterator->PrepareEntries(count);
  bool found = false;
  if (iterator->Done()) {
    LogFailedTokenLookup(text, language, is_source);
  } else {
    if (value != nullptr) iterator->GetTokenValue(value);
    found = true;
  }
  iterator->ResetFrom(0);
  return found;
}

bool GetTokenValue(TokenDictionaryIterator* iterator, absl::string_view text,
                   int language, bool is_source, TokenValue* value) {
  return GetTokenValue(iterator, text,
                       absl::GetFlag(FLAGS_uses_reverse_token_dict), language,
                       is_source, value);
}

bool GetTokenValue(TokenDictionaryBFSIterator* iterator, absl::string_view text,
                   int language, bool is_source, TokenValue* value) {
  return GetTokenValue(iterator, text,
                       absl::GetFlag(FLAGS_uses_reverse_token_dict), language,
                       is_source, value);
}

uint64_t GetTokenIdOrDie(TokenDictionaryIterator* iterator,
                         absl::string_view token) {
  TokenValue value;
  const bool res = GetTokenValue(iterator, token, kAnyLanguage,
                                 /*is_source=*/true, &value);
  CHECK(res);
  return value.token_id;
}

bool IsValidToken(const TokenDictionaryInterface* dictionary,
                  absl::string_view token) {
  if (dictionary == nullptr) return false;
  TokenDictionaryIterator* const iterator = dictionary->GetIterator();
  if (iterator == nullptr) return false;
  const bool found = GetTokenValue(iterator, token, kAnyLanguage,
                                   /*is_source=*/true, nullptr);
  iterator->Destroy();
  return found;
}

}  // namespace token_dict_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
