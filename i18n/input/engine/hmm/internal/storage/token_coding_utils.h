// Token strings to dictionary keys and back. A key is the concatenation of
// the encoded strings of its tokens; token sequences are kept in reversed
// order (element 0 holds the last token of the text).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_CODING_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_CODING_UTILS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace token_coding_utils {

// The varint token code of an id: its payload shifted left by one, with the
// target code-point bit in bit 0, appended as a base-128 varint.
void AppendVarintTokenCode(uint64_t token_id, std::string* output);
// The id of a varint token code read back in a dictionary of `category`.
uint64_t TokenIdOfVarintTokenCode(uint32_t code, int32_t category);

// The UTF-8 text of a code-point id's payload; false when the payload is
// no Unicode scalar value (a surrogate, or above U+10FFFF).
bool CodePointTokenText(uint64_t token_id, std::string* text);
// The code point of a text that is exactly one Unicode scalar value, as a
// target token holds.
bool SingleCodePointOf(absl::string_view text, uint32_t* code_point);

// Clears `output`, then appends the encoded strings from first to last.
void EncodeTokenValues(std::vector<TokenValue>::const_iterator first,
                       std::vector<TokenValue>::const_iterator last,
                       std::string* output);
void EncodeTokenValues(std::vector<TokenValue>::const_reverse_iterator first,
                       std::vector<TokenValue>::const_reverse_iterator last,
                       std::string* output);

// The key of a reversed token sequence, in that reversed order when
// `keep_reversed`, else in the text's order.
void EncodeReversedTokenValuesToKeyString(const std::vector<TokenValue>& values,
                                          bool keep_reversed,
                                          std::string* output);

// Splits a key into token texts (reversed back when the dictionary stores
// them reversed) and their languages, appended to the outputs; both lists
// come out reversed when `reverse_order`. False for null arguments or a key
// the dictionary cannot read to its end.
bool DecodeTokensFromKeyString(const TokenDictionaryInterface* dictionary,
                               const std::string& key, bool reverse_order,
                               std::vector<std::string>* tokens,
                               std::vector<int>* languages);

void ResetTokenDictIterator(TokenDictionaryBFSIterator* iterator);

// The values of the source tokens, the last token first; token i is looked
// up in languages[i]. The iterator is reset first. False at the first token
// not found (the output elements after it are left as they were), and, with
// nothing read, when there are fewer languages than tokens; extra languages
// are ignored.
bool GetReversedTokenValuesFromSourceTokens(
    TokenDictionaryIterator* iterator, bool reverse,
    const std::vector<std::string>& tokens, const std::vector<int>& languages,
    std::vector<TokenValue>* values);
bool GetReversedTokenValuesFromSourceTokens(
    TokenDictionaryBFSIterator* iterator, bool reverse,
    const std::vector<std::string>& tokens, const std::vector<int>& languages,
    std::vector<TokenValue>* values);

bool GetReversedTokenValuesFromSourceTokens(
    const TokenDictionaryInterface* dictionary, bool reverse,
    const std::vector<std::string>& tokens, const std::vector<int>& languages,
    std::vector<TokenValue>* values);

// The values of the target text's characters as target tokens of any
// language, the last character first.
bool GetReversedTokenValuesFromTargetString(TokenDictionaryIterator* iterator,
                                            const std::string& target,
                                            std::vector<TokenValue>* values);
bool GetReversedTokenValuesFromTargetString(
    TokenDictionaryBFSIterator* iterator, const std::string& target,
    std::vector<TokenValue>* values);

bool GetReversedTokenValuesFromTargetString(
    const TokenDictionaryInterface* dictionary, const std::string& target,
    std::vector<TokenValue>* values);

}  // namespace token_coding_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_CODING_UTILS_H_
