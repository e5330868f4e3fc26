// Small parsers: typed tokens pulled off a C string one at a time, integer
// ranges, runs of decimal values, "key:value" dictionaries and key/value
// lines.
#ifndef STRINGS_SPLIT_H_
#define STRINGS_SPLIT_H_

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/functional/function_ref.h"
#include "absl/strings/string_view.h"
#include "strings/charmap.h"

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

// ---- Escaped splitting --------------------------------------------------------
// Pieces between delimiters, where a backslash before a delimiter or a
// backslash makes it literal (the backslash is dropped); other backslashes
// stay. Pieces are appended in order; the plain forms skip empty pieces. A
// backslash delimiter is a programming error.
void SplitStringWithEscaping(absl::string_view text, unsigned char delim,
                             std::vector<std::string>* result);
void SplitStringWithEscaping(absl::string_view text,
                             const ztl::Charmap& delims,
                             std::vector<std::string>* result);
void SplitStringWithEscapingAllowEmpty(absl::string_view text,
                                       unsigned char delim,
                                       std::vector<std::string>* result);
void SplitStringWithEscapingAllowEmpty(absl::string_view text,
                                       const ztl::Charmap& delims,
                                       std::vector<std::string>* result);
void SplitStringWithEscapingToSet(absl::string_view text, unsigned char delim,
                                  std::set<std::string>* result);
void SplitStringWithEscapingToSet(absl::string_view text,
                                  const ztl::Charmap& delims,
                                  std::set<std::string>* result);

// ---- Structured splitting -------------------------------------------------------
// Columns at `delimiter`, except inside brackets or quotes. `symbol_pairs`
// lists opening and closing characters two at a time ("()[]{}", "\"\"" for
// a quote that closes itself; a last unpaired character closes itself).
// Columns are appended to `*cols`, which must not be null.
//
// In place on the writable NUL-terminated `line`: delimiters become NULs.
// Returns null on success, else where the error lies (an unexpected closing
// character, or the end of the line with brackets still open); columns found
// so far stay in `*cols`.
char* SplitStructuredLine(char* line, char delimiter, const char* symbol_pairs,
                          std::vector<char*>* cols);
// Views into `line`, which is not written; true on success.
bool SplitStructuredLine(absl::string_view line, char delimiter,
                         const char* symbol_pairs,
                         std::vector<absl::string_view>* cols);
// As above, a backslash keeping the next character from being interpreted
// (both stay in the column).
char* SplitStructuredLineWithEscapes(char* line, char delimiter,
                                     const char* symbol_pairs,
                                     std::vector<char*>* cols);
bool SplitStructuredLineWithEscapes(absl::string_view line, char delimiter,
                                    const char* symbol_pairs,
                                    std::vector<absl::string_view>* cols);

// ---- Clipping and wrapping --------------------------------------------------------

// Appended where ClipString and SplitStringToLines cut text.
extern const char kCutStr[];

// Where to cut the NUL-terminated `str` to show at most `max_len` bytes
// (leaving room for kCutStr when `use_ellipsis` and max_len > 3): at the
// last whitespace among the dozen bytes before the limit, else at the limit.
// -1 when no cut is needed; a negative `max_len` cuts at 0.
long ClipStringHelper(const char* str, long max_len, bool use_ellipsis);
// Cuts `*s` to at most `max_len` bytes, ending in kCutStr when max_len > 3.
void ClipString(std::string* s, long max_len);
// Wraps `text` into lines of at most `width` bytes, appended to `*lines`; a
// line cut at a space leaves the space to start the next one. With
// `max_lines` >= 1 the last allowed line ends in kCutStr and the rest is
// dropped.
void SplitStringToLines(const char* text, int width, int max_lines,
                        std::vector<std::string>* lines);

// ---- CSV lines ----------------------------------------------------------------
// Splits the writable NUL-terminated `line` in place, appending one pointer
// per column. Blanks around unquoted values are dropped; with the delimiter
// ',' a value may be quoted ("" stands for "). A line ending in the
// delimiter has an empty last column; an empty line has none.
void SplitCSVLineWithDelimiter(char* line, char delimiter,
                               std::vector<char*>* cols);
void SplitCSVLine(char* line, std::vector<char*>* cols);
// The same over a copy of the whole `line`: values keep their NUL bytes.
void SplitCSVLineWithDelimiterForStrings(const std::string& line,
                                         char delimiter,
                                         std::vector<std::string>* cols);

}  // namespace VANTRx_strings

#endif  // STRINGS_SPLIT_H_
