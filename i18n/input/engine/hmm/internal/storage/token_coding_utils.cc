#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"

#include <algorithm>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/token_dict_utils.h"
#include "i18n/input/engine/lib/internal/string_utils.h"
#include "util/coding/varint.h"
#include "util/utf8/internal/rune.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace token_coding_utils {
namespace {

template <typename ValueIterator>
void AppendEncodedStrings(ValueIterator first, ValueIterator last,
                          std::string* output) {
  output->clear();
  for (; first != last; ++first) output->append(first->encoded_string);
}

void ResetTokenIterator(TokenDictionaryIterator* iterator) { iterator->Reset(); }
void ResetTokenIterator(TokenDictionaryBFSIterator* iterator) {
  ResetTokenDictIterator(iterator);
}

template <typename Iterator>
bool SourceTokenValues(Iterator* iterator, bool reverse,
                       const std::vector<std::string>& tokens,
                       const std::vector<int>& languages,
                       std::vector<TokenValue>* values) {
  if (iterator == nullptr || values == nullptr) return false;
  if (languages.size() < tokens.size()) return false;
  ResetTokenIterator(iterator);
  const int count = static_cast<int>(tokens.size());
  values->resize(count);
  for (int i = count - 1; i >= 0; --i) {
    if (!token_dict_utils::GetTokenValue(iterator, tokens[i], reverse,
                                         languages[i], /*is_source=*/true,
                                         &(*values)[count - 1 - i])) {
      return false;
    }
  }
  return true;
}

template <typename Iterator>
bool TargetTokenValues(Iterator* iterator, const std::string& target,
                       std::vector<TokenValue>* values) {
  if (iterator == nullptr || values == nullptr) return false;
  ResetTokenIterator(iterator);
  std::vector<std::string> characters;
  string_utils::SplitToUTF8Chars(target, &characters);
  const int count = static_cast<int>(characters.size());
  values->resize(count);
  for (int i = count - 1; i >= 0; --i) {
    if (!token_dict_utils::GetTokenValue(iterator, characters[i],
                                         /*reverse=*/false, kAnyLanguage,
                                         /*is_source=*/false,
                                         &(*values)[count - 1 - i])) {
      return false;
    }
  }
  return true;
}

// Runs `convert` over the dictionary's depth-first iterator, else its
// breadth-first one, and destroys the iterator; false when there is none.
template <typename Convert>
bool WithEitherIterator(const TokenDictionaryInterface* dictionary,
                        bool log_missing, Convert convert) {
  if (dictionary == nullptr) return false;
  if (TokenDictionaryIterator* const iterator = dictionary->GetIterator()) {
    const bool result = convert(iterator);
    iterator->Destroy();
    return result;
  }
  if (TokenDictionaryBFSIterator* const iterator =
          dictionary->GetBFSIterator()) {
    const bool result = convert(iterator);
    iterator->Destroy();
    return result;
  }
  if (log_missing) LOG(WARNING) << " Both DFS and BFS iterator are NULL.";
  return false;
}

}  // namespace

void AppendVarintTokenCode(uint64_t token_id, std::string* output) {
  const uint32_t code =
      static_cast<uint32_t>((token_id & kTokenPayloadMask) << 1) |
      ((token_id & kTargetCodePointBit) != 0 ? 1u : 0u);
  Varint::Append32(output, code);
}

uint64_t TokenIdOfVarintTokenCode(uint32_t code, int32_t category) {
  return TokenCategoryBits(category) | (code >> 1) |
         ((code & 1) != 0 ? kTargetCodePointBit : 0);
}

bool CodePointTokenText(uint64_t token_id, std::string* text) {
  const Rune code_point = static_cast<Rune>(token_id & kTokenPayloadMask);
  if (code_point > Runemax || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return false;
  }
  char bytes[UTFmax];
  text->assign(bytes, runetochar(bytes, &code_point));
  return true;
}

bool SingleCodePointOf(absl::string_view text, uint32_t* code_point) {
  Rune rune = 0;
  int consumed = 0;
  if (text.empty() ||
      !isvalidcharntorune(text.data(), static_cast<int>(text.size()), &rune,
                          &consumed) ||
      static_cast<size_t>(consumed) != text.size() ||
      (rune >= 0xD800 && rune <= 0xDFFF)) {
    return false;
  }
  *code_point = static_cast<uint32_t>(rune);
  return true;
}

void EncodeTokenValues(std::vector<TokenValue>::const_iterator first,
                       std::vector<TokenValue>::const_iterator last,
                       std::string* output) {
  AppendEncodedStrings(first, last, output);
}

void EncodeTokenValues(std::vector<TokenValue>::const_reverse_iterator first,
                       std::vector<TokenValue>::const_reverse_iterator last,
                       std::string* output) {
  AppendEncodedStrings(first, last, output);
}

void EncodeReversedTokenValuesToKeyString(const std::vector<TokenValue>& values,
                                          bool keep_reversed,
                                          std::string* output) {
  if (keep_reversed) {
    EncodeTokenValues(values.cbegin(), values.cend(), output);
  } else {
    EncodeTokenValues(values.crbegin(), values.crend(), output);
  }
}

bool DecodeTokensFromKeyString(const TokenDictionaryInterface* dictionary,
                               const std::string& key, bool reverse_order,
                               std::vector<std::string>* tokens,
                               std::vector<int>* languages) {
  if (dictionary == nullptr || tokens == nullptr || languages == nullptr) {
    return false;
  }
  const size_t first_new = tokens->size();
  int position = 0;
  if (!dictionary->GetTokenStringsFromEncodedString(
          dictionary->GetCategory(), key, &position, tokens, languages)) {
    return false;
  }
  if (dictionary->IsTokenStringReversed()) {
    for (size_t i = first_new; i < tokens->size(); ++i) {
      (*tokens)[i] = string_utils::ReverseUTF8String((*tokens)[i]);
    }
  }
  if (reverse_order) {
    std::reverse(tokens->begin(), tokens->end());
    std::reverse(languages->begin(), languages->end());
  }
  return true;
}

void ResetTokenDictIterator(TokenDictionaryBFSIterator* iterator) {
  iterator->ResetFrom(0);
}

bool GetReversedTokenValuesFromSourceTokens(
    TokenDictionaryIterator* iterator, bool reverse,
    const std::vector<std::string>& tokens, const std::vector<int>& languages,
    std::vector<TokenValue>* values) {
  return SourceTokenValues(iterator, reverse, tokens, languages, values);
}

bool GetReversedTokenValuesFromSourceTokens(
    TokenDictionaryBFSIterator* iterator, bool reverse,
    const std::vector<std::string>& tokens, const std::vector<int>& languages,
    std::vector<TokenValue>* values) {
  return SourceTokenValues(iterator, reverse, tokens, languages, values);
}

bool GetReversedTokenValuesFromTargetString(TokenDictionaryIterator* iterator,
                                            const std::string& target,
                                            std::vector<TokenValue>* values) {
  return TargetTokenValues(iterator, target, values);
}

bool GetReversedTokenValuesFromTargetString(
    TokenDictionaryBFSIterator* iterator, const std::string& target,
    std::vector<TokenValue>* values) {
  return TargetTokenValues(iterator, target, values);
}

bool GetReversedTokenValuesFromSourceTokens(
    const TokenDictionaryInterface* dictionary, bool reverse,
    const std::vector<std::string>& tokens, const std::vector<int>& languages,
    std::vector<TokenValue>* values) {
  return WithEitherIterator(dictionary, /*log_missing=*/true,
                            [&](auto* iterator) {
                              return SourceTokenValues(iterator, reverse,
                                                       tokens, languages,
                                                       values);
                            });
}

bool GetReversedTokenValuesFromTargetString(
    const TokenDictionaryInterface* dictionary, const std::string& target,
    std::vector<TokenValue>* values) {
  return WithEitherIterator(dictionary, /*log_missing=*/false,
                            [&](auto* iterator) {
                              return TargetTokenValues(iterator, target,
                                                       values);
                            });
}

}  // namespace token_coding_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
