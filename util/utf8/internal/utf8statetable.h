// Byte-driven UTF-8 state machines: precompiled tables that walk UTF-8
// bytes directly, without decoding code points, to look up a character's
// property, scan the longest accepted prefix of a text, or copy a text while
// rewriting the characters the machine selects.
//
// Rows: the start row is rows + first_row_offset; the row of state s is
// start + (s << row_shift) entries; reading byte b takes the entry at
// row + b. Rows of 64 entries (row_shift 6) hold only the continuation-byte
// entries, which lie 128 entries after the row's nominal start. The first
// boundary_region_size entries from the start row are rows used between
// characters. 8-bit entries 0-239 are next states and 240-255 exit codes;
// 16-bit entries 0-0x7FFF are states and 0x8000 + k is exit code 240 + k.
//
// Remap records (4 bytes): byte 0 bits 0-6 the output bytes to delete (the
// current character), bit 7 "continue in the state stored after the
// inserted bytes" (one byte, two big-endian in 16-bit machines); byte 1
// bits 0-6 the bytes to insert, bit 7 "plain-text record": without the
// caller's plain-text flag the next record is used instead (its insert
// count, offset and continue flag; the delete count stays); bytes 2-3 the
// little-endian offset of the inserted bytes in remap_string.
#ifndef UTIL_UTF8_INTERNAL_UTF8STATETABLE_H_
#define UTIL_UTF8_INTERNAL_UTF8STATETABLE_H_

#include <cstdint>

#include "absl/strings/string_view.h"

class OffsetMap;

template <typename Entry>
struct UTF8MachineObj {
  uint32_t first_row_offset;
  uint32_t boundary_region_size;
  uint32_t table_size;
  int32_t max_growth;   // most bytes one replacement adds
  int32_t row_shift;    // 8 or 6
  int32_t entry_width;  // sizeof(Entry)
  uint32_t word_low;    // word pretest of scanning: four copies of a byte
  uint32_t word_high;
  const Entry* rows;
  const uint8_t* remap_base;
  const uint8_t* remap_string;
  // One byte per byte value; nonzero marks a byte that must go through the
  // machine. Null in property machines.
  const uint8_t* fast;
};

using UTF8StateMachineObj = UTF8MachineObj<uint8_t>;
using UTF8StateMachineObj_2 = UTF8MachineObj<uint16_t>;

// Exit codes.
enum {
  kExitOutputFull = 239,  // returned by replacement only
  kExitBadBytes = 240,    // ill-formed or incomplete UTF-8
  kExitAllDone = 241,     // returned only: whole input consumed
  kExitRefused = 242,     // well-formed character the machine refuses
  kExitSwap1 = 243,       // replace the last output byte
  kExitSwap2 = 244,       // ... the last two
  kExitSwap3 = 245,       // ... the last three
  kExitShrink21 = 246,    // the last two bytes become one
  kExitShrink31 = 247,    // the last three bytes become one
  kExitShrink32 = 248,    // the last three bytes become two
  kExitRemap = 249,       // remap record, 8-bit index
  kExitRemapWide = 250,   // remap record, 16-bit index
  kExitSwap1FromStart = 251,  // last byte from the row after the start row
  kExitKanaMark = 252,    // remap, then fold a half-width sound mark in
  kExitDoAgain = 253,     // resume from the start row at this position
};

inline bool UTF8IsTrailByte(char c) {
  return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}

// Byte length of a character from its first byte (high nibble 0x0-0xB: 1,
// 0xC-0xD: 2, 0xE: 3, 0xF: 4).
inline int UTF8LeadByteLength(char c) {
  static constexpr uint8_t kLength[16] = {1, 1, 1, 1, 1, 1, 1, 1,
                                          1, 1, 1, 1, 2, 2, 3, 4};
  return kLength[static_cast<uint8_t>(c) >> 4];
}

// Property of the first character of `text`: true when it ends on a nonzero
// entry. An empty text, one that ends inside its first character or one
// whose first character is ill-formed does not hold.
bool UTF8HasGenericProperty(const UTF8StateMachineObj& st,
                            absl::string_view text);
bool UTF8HasGenericPropertyTwoByte(const UTF8StateMachineObj_2& st,
                                   absl::string_view text);

// Value of the next character (0 when it is ill-formed or longer than
// *remaining); advances *src by the character's length, or by one byte for a
// bad lead byte or a truncated character, and lowers *remaining by it.
uint8_t UTF8GenericProperty(const UTF8StateMachineObj& st, const char** src,
                            int* remaining);
uint16_t UTF8GenericPropertyTwoByte(const UTF8StateMachineObj_2& st,
                                    const char** src, int* remaining);
// The same for 8-bit machines with more states than one byte numbers: a
// three-byte lead's entry, and a four-byte character's entry after its
// second byte, select a block of 16 rows; the entry read there with the
// next byte is a signed row number within the block, whose row is read with
// the last byte.
uint8_t UTF8GenericPropertyBigOneByte(const UTF8StateMachineObj& st,
                                      const char** src, int* remaining);

// Longest prefix the machine accepts: returns kExitAllDone when it is the
// whole text, else the exit code at *bytes_consumed (kExitRefused,
// kExitBadBytes).
int UTF8GenericScan(const UTF8StateMachineObj& st, absl::string_view text,
                    int* bytes_consumed);
// For 16-bit property machines: stops at the first character whose value
// is nonzero (kExitAllDone) or at ill-formed bytes (kExitBadBytes).
int UTF8GenericScanTwoByte(const UTF8StateMachineObj_2& st,
                           absl::string_view text, int* bytes_consumed);

// Copies `text` into dst, rewriting the characters the machine selects.
// Needs dst_len >= text.size() to start (else kExitOutputFull at once).
// Returns kExitAllDone, kExitOutputFull (everything before the character
// that did not fit is written; continue from *bytes_consumed with more
// room), or kExitBadBytes at the start of an incomplete last character.
// The text must be structurally valid UTF-8 for machines with 64-entry
// rows. Every length change is recorded in `offset_map` when not null.
int UTF8GenericReplace(const UTF8StateMachineObj& st, absl::string_view text,
                       char* dst, int dst_len, bool is_plain_text,
                       int* bytes_consumed, int* bytes_filled,
                       int* chars_changed, OffsetMap* offset_map);
int UTF8GenericReplaceTwoByte(const UTF8StateMachineObj_2& st,
                              absl::string_view text, char* dst, int dst_len,
                              bool is_plain_text, int* bytes_consumed,
                              int* bytes_filled, int* chars_changed,
                              OffsetMap* offset_map);
// One pass of UTF8GenericReplace; may stop with kExitDoAgain.
int UTF8GenericReplaceInternal(const UTF8StateMachineObj& st,
                               const uint8_t* src, int src_len, uint8_t* dst,
                               int dst_len, bool is_plain_text,
                               int* bytes_consumed, int* bytes_filled,
                               int* chars_changed, OffsetMap* offset_map);

// Case conversions of structurally valid text. Lower case uses the simple
// mapping when no_hack is true; otherwise it also turns full-width digits
// and Latin letters into ASCII and, when japanese is true, half-width
// katakana into full width.
int UTF8ToLowerReplace(absl::string_view text, char* dst, int dst_len,
                       int* bytes_consumed, int* bytes_filled,
                       int* chars_changed, bool no_hack, bool japanese,
                       OffsetMap* offset_map);
int UTF8ToFoldedReplace(absl::string_view text, char* dst, int dst_len,
                        int* bytes_consumed, int* bytes_filled,
                        int* chars_changed);
int UTF8ToUpperReplace(absl::string_view text, char* dst, int dst_len,
                       int* bytes_consumed, int* bytes_filled,
                       int* chars_changed);
int UTF8ToTitleReplace(absl::string_view text, char* dst, int dst_len,
                       int* bytes_consumed, int* bytes_filled,
                       int* chars_changed);

// Lower-cases the leading ASCII run of src into dst. Returns kExitAllDone
// when it covered the whole input, kExitDoAgain when a non-ASCII byte
// follows, kExitOutputFull when dst_len < src_len.
int UTF8AsciiToLowerInternal(const uint8_t* src, int src_len, uint8_t* dst,
                             int dst_len, int* bytes_consumed,
                             int* bytes_filled, int* chars_changed);

// Shortens `text` in place to whole characters: drops an incomplete last
// character (or the stray continuation bytes after a complete one) and
// leading continuation bytes.
void UTF8TrimToChars(absl::string_view* text);

#endif  // UTIL_UTF8_INTERNAL_UTF8STATETABLE_H_
