// Byte-string helpers: replacing, stripping and trimming, bounded and
// case-insensitive searching, prefix and suffix tests, identifier and word
// scanning, successor strings for sorted keys and line reading. Bytes have
// ASCII semantics; UTF-8 passes through as opaque bytes.
#ifndef STRINGS_UTIL_H_
#define STRINGS_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "absl/strings/string_view.h"

// Appends `s` to `*res` with the first occurrence of `oldsub` (every
// non-overlapping one, left to right, with `replace_all`) replaced by
// `newsub`. An empty `oldsub` appends `s` unchanged.
void VANTRx_StringReplace(absl::string_view s, absl::string_view oldsub,
                          absl::string_view newsub, bool replace_all,
                          std::string* res);
std::string VANTRx_StringReplace(absl::string_view s, absl::string_view oldsub,
                                 absl::string_view newsub, bool replace_all);

namespace VANTRx_strings {

// absl::StrReplaceAll.
std::string GlobalReplaceSubstrings(
    absl::string_view s,
    std::initializer_list<std::pair<absl::string_view, absl::string_view>>
        replacements);

// A leading integer (strtol rules clamped to 32 bits, or strtoll);
// `*consumed`, when given, receives the bytes parsed (0 when none).
int32_t ParseInt32Prefix(absl::string_view text, size_t* consumed, int base);
int64_t ParseInt64Prefix(absl::string_view text, size_t* consumed, int base);

// Removes one trailing "\n" or "\r\n"; true when something was removed.
bool StripTrailingNewline(std::string* s);
// Repeatedly removes a `left` character through the next `right` character;
// a `left` without a `right` after it stays, with the rest.
void StripBrackets(char left, char right, std::string* s);
void StripCurlyBraces(std::string* s);
// Removes every "<...>"; an unclosed "<" removes the rest of the string.
void StripMarkupTags(std::string* s);
std::string OutputWithMarkupTagsStripped(const std::string& s);

// Remove the leading (trailing) bytes that occur in `chars`; return how
// many were removed.
size_t TrimStringLeft(std::string* s, absl::string_view chars);
size_t TrimStringRight(std::string* s, absl::string_view chars);
size_t TrimStringLeft(absl::string_view* s, absl::string_view chars);
size_t TrimStringRight(absl::string_view* s, absl::string_view chars);

// Remove every byte `c` (every byte in `chars`); return the new length.
int strrm(char* s, char c);
int memrm(char* p, int len, char c);
int strrmm(char* s, const char* chars);
int strrmm(std::string* s, const std::string& chars);

// From index max(start, 0) on, every run of `c` shrinks to one `c`; returns
// the number of bytes removed.
int StripDupCharacters(std::string* s, char c, int start);
// Removes runs of `chars` at both ends and replaces every inner run by the
// first byte of `chars`.
void TrimRunsInString(std::string* s, absl::string_view chars);
void RemoveNullsInString(std::string* s);

// Every byte in 0x20..0x7E.
bool IsPrint(absl::string_view s);
// The first whitespace-delimited word (empty, at the end, when none).
absl::string_view ScanForFirstWord(absl::string_view input);
// The first "\n", "\r\n" or lone "\r" (empty, at the end, when none).
absl::string_view FindEol(absl::string_view s);
bool ContainsWhitespace(absl::string_view s);

}  // namespace VANTRx_strings

// ---- Searching and tests on C strings and counted buffers -------------------

// First occurrence of `needle` lying within the first n bytes of `haystack`
// (which also ends at its NUL); an empty needle gives `haystack`.
const char* strnstr(const char* haystack, const char* needle, size_t n);
// s + plen when the counted `s` starts with `prefix`, else null.
const char* strnprefix(const char* s, int n, const char* prefix, int plen);
const char* strncaseprefix(const char* s, int n, const char* prefix, int plen);
// Where the suffix starts when `s` ends with it, else null.
const char* strcasesuffix(const char* s, const char* suffix);
const char* strnsuffix(const char* s, int n, const char* suffix, int slen);
const char* strncasesuffix(const char* s, int n, const char* suffix, int slen);
// The n-th occurrence of `c` (s itself for n <= 0); null when fewer.
const char* strchrnth(const char* s, char c, int n);
// The n-th occurrence of `c` when it exists, else the last one.
const char* AdjustedLastPos(const char* s, char c, int n);
bool IsAscii(const char* p, int len);
// ASCII case-insensitive substring search; the n-bounded form needs the
// whole match within the first n bytes.
const char* gstrcasestr(const char* haystack, const char* needle);
const char* gstrncasestr(const char* haystack, const char* needle, size_t n);
// The first `c` within the first n bytes preceded by `prefix` and followed
// by `suffix` (ignoring case; null means empty); returns the prefix's start.
const char* gstrncasestr_split(const char* haystack, const char* prefix, char c,
                               const char* suffix, size_t n);
// Case-insensitive search that ignores every byte that is not an ASCII
// letter or digit, in both strings.
const char* strcasestr_alnum(const char* haystack, const char* needle);
// Occurrences of a non-empty `substring`, overlapping ones included.
int CountSubstring(absl::string_view text, absl::string_view substring);
// `needle` as a whole field of the `d`-separated list `haystack`.
const char* strstr_delimited(const char* haystack, const char* needle, char d);
// strsep(3).
char* gstrsep(char** stringp, const char* delim);
// Terminated copies in new[] arrays; null for a null `s`.
char* strdup_with_new(const char* s);
char* strndup_with_new(const char* s, size_t n);
// Start of the first word after ASCII whitespace, with `*end_ptr` at the
// byte after it; null when there is none. `end_ptr` must not be null.
const char* ScanForFirstWord(const char* the_string, const char** end_ptr);
// Past a leading [A-Za-z_][A-Za-z0-9_]*, or null when `s` does not start
// with a letter or underscore.
const char* AdvanceIdentifier(const char* s);
bool IsIdentifier(const char* s);
// The same on a view, consuming the identifier; false on an empty view.
bool AdvanceIdentifier(absl::string_view* s);
bool IsIdentifier(absl::string_view s);
// Inserts `sep` after every `interval` bytes except at the end.
void UniformInsertString(std::string* s, int interval, const char* sep);
// Index of the n-th occurrence of `c` from the front (back); npos when
// fewer or n <= 0.
size_t FindNth(absl::string_view s, char c, int n);
size_t ReverseFindNth(absl::string_view s, char c, int n);
bool OnlyWhitespace(absl::string_view s);
// The smallest string greater than every string starting with `*s`
// (empty when there is none).
void PrefixSuccessor(std::string* s);
// `s` followed by a NUL byte.
std::string ImmediateSuccessor(absl::string_view s);
// A short string in [start, limit).
void FindShortestSeparator(absl::string_view start, absl::string_view limit,
                           std::string* separator);
// vsnprintf; the length written, or 0 when the output was cut or failed.
int SafeSnprintf(char* str, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Reads up to `delim` (not stored); true only when `delim` was read.
bool GetlineFromStdioFile(FILE* file, std::string* str, char delim);

#endif  // STRINGS_UTIL_H_
