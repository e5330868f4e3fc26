// Single-token lookups through either kind of token-dictionary iterator.
// A source text is looked up with its UTF-8 characters reversed when the
// reverse flag is set (by default the flag uses_reverse_token_dict), as
// the dictionaries store their source texts.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICT_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICT_UTILS_H_

#include <cstdint>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"

ABSL_DECLARE_FLAG(bool, uses_reverse_token_dict);

namespace i18n_input {
namespace engine {
namespace hmm {
namespace token_dict_utils {

// Pushes the text as one segment of any category and closes the query; the
// first match fills `value` (may be null) and is popped again. Not found:
// a warning "Failed to look up token: ...", the iterator reset, false.
bool GetTokenValue(TokenDictionaryIterator* iterator, absl::string_view text,
                   bool reverse, int language, bool is_source,
                   TokenValue* value);
// Adds the text's characters as a chain of edges from vertex 0 and reads
// the first match at its last vertex; the iterator ends empty.
bool GetTokenValue(TokenDictionaryBFSIterator* iterator, absl::string_view text,
                   bool reverse, int language, bool is_source,
                   TokenValue* value);
// The forms above with the reverse flag from uses_reverse_token_dict.
bool GetTokenValue(TokenDictionaryIterator* iterator, absl::string_view text,
                   int language, bool is_source, TokenValue* value);
bool GetTokenValue(TokenDictionaryBFSIterator* iterator, absl::string_view text,
                   int language, bool is_source, TokenValue* value);

// The id of a source token of any language; a token not found is fatal.
uint64_t GetTokenIdOrDie(TokenDictionaryIterator* iterator,
                         absl::string_view token);

// Whether the dictionary's depth-first iterator finds the source token;
// false for a dictionary without one.
bool IsValidToken(const TokenDictionaryInterface* dictionary,
                  absl::string_view token);

}  // namespace token_dict_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_DICT_UTILS_H_
