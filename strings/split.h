// Small parsers: typed tokens pulled off a C string one at a time, integer
// ranges, runs of decimal values, "key:value" dictionaries and key/value
// lines.
#ifndef STRINGS_SPLIT_H_
#define STRINGS_SPLIT_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/functional/function_ref.h"
#include "absl/strings/string_view.h"

namespace VANTRx_strings {

// Token cursors: `*source` points into a NUL-terminated text and becomes
// null once the text is used up; `delim` is a NUL-terminated set.
//
// The text up to the first delimiter (the cursor moves past it), or the
// rest of the text (the cursor becomes null); "" for a null cursor.
std::string SplitOneStringToken(const char** source, const char* delim);

// Typed tokens: true when a number is followed by a delimiter or the end.
// `*value` receives the conversion's result even for a bad token; the
// cursor moves only on success. Without "Decimal"/"Hex" the base comes
// from a "0x" or "0" prefix. 32-bit values are clamped to their range.
bool SplitOneIntToken(const char** source, const char* delim, int* value);
bool SplitOneInt32Token(const char** source, const char* delim, int32_t* value);
bool SplitOneUint32Token(const char** source, const char* delim, uint32_t* value);
bool SplitOneInt64Token(const char** source, const char* delim, int64_t* value);
bool SplitOneUint64Token(const char** source, const char* delim, uint64_t* value);
bool SplitOneDoubleToken(const char** source, const char* delim, double* value);
bool SplitOneFloatToken(const char** source, const char* delim, float* value);
bool SplitOneDecimalIntToken(const char** source, const char* delim, int* value);
bool SplitOneDecimalInt32Token(const char** source, const char* delim,
                               int32_t* value);
bool SplitOneDecimalUint32Token(const char** source, const char* delim,
                                uint32_t* value);
bool SplitOneDecimalInt64Token(const char** source, const char* delim,
                               int64_t* value);
bool SplitOneDecimalUint64Token(const char** source, const char* delim,
                                uint64_t* value);
bool SplitOneHexUint32Token(const char** source, const char* delim,
                            uint32_t* value);
bool SplitOneHexUint64Token(const char** source, const char* delim,
                            uint64_t* value);

// "from-to", "from-", "-to" or "from", read up to the first whitespace.
// Parts that are absent leave their outputs alone; a malformed part stores
// nothing and gives false.
bool SplitRange(absl::string_view text, int* from, int* to);

// Reads whitespace-separated decimal values from the front of `text`,
// appending them (the 32-bit form clamps); returns where reading stopped.
const char* SplitLeadingDec32Values(const char* text, std::vector<int32_t>* values);
const char* SplitLeadingDec64Values(const char* text, std::vector<int64_t>* values);

// "key:value,key:value" with no trimming. Pairs are delivered in order;
// false at the first piece without exactly one ':' (pairs before it have
// been delivered). A view without data is an empty dictionary.
bool DictionaryParse(
    absl::string_view text,
    absl::FunctionRef<void(absl::string_view key, absl::string_view value)>
        callback);
bool DictionaryParse(absl::string_view text,
                     std::vector<std::pair<std::string, std::string>>* items);

// "key<kv delims>value<vv delim>value...": the key is the text before the
// first key-value delimiter; the values follow the run of key-value
// delimiters, split at any value delimiter (empty pieces dropped; no
// splitting when `value_value_delimiters` is empty). False, logged at
// verbosity 1, when there is no key delimiter or no value.
bool SplitStringIntoKeyValues(const std::string& line,
                              const std::string& key_value_delimiters,
                              const std::string& value_value_delimiters,
                              std::string* key, std::vector<std::string>* values);

// Splits `line` into pieces at any pair delimiter (empty pieces dropped)
// and each piece into a key and a value as above. Every piece yields a pair
// ("" for a missing value); true only when every piece parsed.
bool SplitStringIntoKeyValuePairs(
    const std::string& line, const std::string& key_value_delimiters,
    const std::string& key_value_pair_delimiters,
    std::vector<std::pair<std::string, std::string>>* kv_pairs);

}  // namespace VANTRx_strings

#endif  // STRINGS_SPLIT_H_
