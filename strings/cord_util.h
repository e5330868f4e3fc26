// Free functions over absl::Cord: ASCII case, C escaping, hex, truncation
// for display, building a cord from a string without copying, searching,
// comparison, resizing, setting a byte and successor keys for range scans.
// Chunks that need no change are shared with the source, never copied.
#ifndef STRINGS_CORD_UTIL_H_
#define STRINGS_CORD_UTIL_H_

#include <cstddef>
#include <string>

#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"

// ASCII upper (lower) case of every byte.
absl::Cord VANTRx_UpperCord(const absl::Cord& c);
absl::Cord VANTRx_LowerCord(const absl::Cord& c);

// absl::CEscape of the whole text. The string form reserves twice the size.
absl::Cord VANTRx_CordCEscape(const absl::Cord& c);
std::string VANTRx_CordCEscapeString(const absl::Cord& c);

// absl::CUnescape of the whole text, also when an escape straddles chunks.
// `*dest` is emptied first; on false it holds what was unescaped before the
// malformed part.
bool VANTRx_CordCUnescape(const absl::Cord& src, absl::Cord* dest);
bool VANTRx_CordCUnescapeString(const absl::Cord& src, std::string* dest);

// Two lowercase hex digits per byte.
absl::Cord VANTRx_CordToHex(const absl::Cord& c);
std::string VANTRx_CordToHexString(const absl::Cord& c);

// `c` when at most `max_len` bytes long; otherwise its first `max_len`
// bytes followed by "...(length <size>)".
absl::Cord VANTRx_TruncateIfLong(const absl::Cord& c, size_t max_len);

// A cord with the bytes of `*s`, which is left empty. Strings longer than 15
// bytes hand their buffer over without copying.
absl::Cord VANTRx_CordFromStringDestructive(std::string* s);

// Index of the first byte equal to `ch`, or -1.
int VANTRx_CordFind(const absl::Cord& c, char ch);
// The first occurrence of `needle` (matches may span chunks), or
// c.char_end(); an empty needle matches at the beginning.
absl::Cord::CharIterator VANTRx_CordFind(const absl::Cord& c,
                                         absl::string_view needle);

bool VANTRx_CordEquals(const absl::Cord& c, absl::string_view s);
// -1, 0 or 1 as `c` sorts before, equal to or after `s` (unsigned bytes).
int VANTRx_CordCompare(const absl::Cord& c, absl::string_view s);

// Drops bytes from the end, or appends copies of `fill`, to `new_size`.
void VANTRx_CordResize(absl::Cord* c, size_t new_size, char fill);
// Replaces the byte at `pos` (< size), sharing the bytes around it.
void VANTRx_CordSetByte(absl::Cord* c, size_t pos, char value);

// The shortest cord after every cord that begins with `c` (empty when `c`
// is empty or all 0xFF bytes).
absl::Cord VANTRx_CordPrefixSuccessor(const absl::Cord& c);
// `c` followed by one 0x00 byte: the smallest cord after `c`.
absl::Cord VANTRx_CordImmediateSuccessor(const absl::Cord& c);

#endif  // STRINGS_CORD_UTIL_H_
