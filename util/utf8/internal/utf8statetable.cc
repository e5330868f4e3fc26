#include "util/utf8/internal/utf8statetable.h"

#include <cstddef>
#include <cstring>

#include "absl/log/check.h"
#include "util/utf8/internal/offsetmap.h"
#include "util/utf8/internal/utf8statetables.h"

namespace {

// Exit codes of 16-bit machines are 0x8000 + (code - 240); the engine
// works with the 8-bit codes.
template <typename Entry>
struct EntryTraits;
template <>
struct EntryTraits<uint8_t> {
  static constexpr uint32_t kFirstExit = 240;
  static int Exit(uint32_t entry) { return entry; }
};
template <>
struct EntryTraits<uint16_t> {
  static constexpr uint32_t kFirstExit = 0x8000;
  static int Exit(uint32_t entry) { return entry - 0x8000 + 240; }
};

// The 16-bit engine reports the same exit codes.
constexpr int kExitDoAgain_2 = kExitDoAgain;

inline bool IsTrail(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length announced by the bits of a lead byte: 0 for continuation bytes and
// 0xF8-0xFF.
int LeadBitsLength(uint8_t b) {
  if (b < 0x80) return 1;
  if (b < 0xC0) return 0;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF8) return 4;
  return 0;
}

// Walks the `len` bytes of the character at p (all present). False when a
// byte after the first is not a continuation byte.
template <typename Entry>
bool CharValue(const UTF8MachineObj<Entry>& st, const uint8_t* p, int len,
               Entry* value) {
  const Entry* start = st.rows + st.first_row_offset;
  uint32_t e = start[p[0]];
  for (int i = 1; i < len; ++i) {
    if (!IsTrail(p[i])) return false;
    e = start[(e << st.row_shift) + p[i]];
  }
  *value = static_cast<Entry>(e);
  return true;
}

template <typename Entry>
bool HasProperty(const UTF8MachineObj<Entry>& st, absl::string_view text) {
  if (text.empty()) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
  int len = LeadBitsLength(p[0]);
  Entry value;
  return len != 0 && len <= static_cast<int>(text.size()) &&
         CharValue(st, p, len, &value) && value != 0;
}

template <typename Entry>
Entry GenericProperty(const UTF8MachineObj<Entry>& st, const char** src,
                      int* remaining) {
  if (*remaining <= 0) return 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*src);
  int len = LeadBitsLength(p[0]);
  Entry value = 0;
  if (len == 0 || len > *remaining || !CharValue(st, p, len, &value)) {
    len = 1;
    value = 0;
  }
  *src += len;
  *remaining -= len;
  return value;
}

// Moves p back to the lead byte of the character in progress, never before
// `begin`.
template <typename T>
T* BackToLead(const uint8_t* begin, T* p) {
  do {
    --p;
  } while (p > begin && IsTrail(*p));
  return p;
}

uint32_t Load32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Skips 8 bytes at a time over bytes that pass the word pretest or that the
// fast table lets through.
const uint8_t* FastScan(const UTF8StateMachineObj& st, const uint8_t* src,
                        const uint8_t* limit) {
  const uint8_t* fast = st.fast;
  const uint32_t low = st.word_low;
  const uint32_t high = st.word_high;
  while (limit - src >= 8) {
    uint32_t w1 = Load32(src);
    uint32_t w2 = Load32(src + 4);
    if (((w1 - low) | (w1 + high) | (w2 - low) | (w2 + high)) & 0x80808080) {
      if (fast[src[0]] | fast[src[1]] | fast[src[2]] | fast[src[3]]) break;
      if (fast[src[4]] | fast[src[5]] | fast[src[6]] | fast[src[7]]) {
        return src + 4;
      }
    }
    src += 8;
  }
  return src;
}

void RecordDelete(OffsetMap* map, const uint8_t** recorded,
                  const uint8_t* upto, int n) {
  if (map == nullptr) return;
  map->Copy(upto - *recorded);
  map->Delete(n);
  *recorded = upto + n;
}

template <typename Entry>
int ReplaceInternal(const UTF8MachineObj<Entry>& st, const uint8_t* isrc,
                    int src_len, uint8_t* idst, int dst_len,
                    bool is_plain_text, int* bytes_consumed,
                    int* bytes_filled, int* chars_changed,
                    OffsetMap* offset_map) {
  using Traits = EntryTraits<Entry>;
  *bytes_consumed = *bytes_filled = *chars_changed = 0;
  if (dst_len < src_len) {
    if (offset_map != nullptr) offset_map->Copy(0);
    return kExitOutputFull;
  }
  const Entry* const start = st.rows + st.first_row_offset;
  const Entry* const boundary_end = start + st.boundary_region_size;
  const int shift = st.row_shift;
  const int stride = 1 << shift;
  const uint8_t* src = isrc;
  const uint8_t* const src_limit = isrc + src_len;
  uint8_t* dst = idst;
  uint8_t* const dst_limit = idst + dst_len;
  const uint8_t* recorded = isrc;  // input covered by the offset map
  int changed = 0;
  const Entry* row = start;
  int e;
  for (;;) {
    // Copy bytes speculatively; only exits act.
    e = 0;
    while (src < src_limit) {
      uint8_t c = *src++;
      *dst++ = c;
      uint32_t entry = row[c];
      if (entry >= Traits::kFirstExit) {
        e = Traits::Exit(entry);
        break;
      }
      row = start + (entry << shift);
    }
    if (e == 0) {
      if (row < boundary_end) {
        e = kExitAllDone;
      } else {
        // Stop before the incomplete last character.
        e = kExitBadBytes;
        const uint8_t* stop = BackToLead(isrc, src);
        dst -= src - stop;
        src = stop;
      }
      break;
    }
    if (e < kExitSwap1 || e > kExitKanaMark) {
      // Stop before the byte, or before the character in progress.
      const uint8_t* stop = src - 1;
      if (row >= boundary_end) stop = BackToLead(isrc, stop);
      dst -= src - stop;
      src = stop;
      break;
    }
    const uint8_t c = src[-1];
    switch (e) {
      case kExitSwap1:
        dst[-1] = row[stride + c];
        break;
      case kExitSwap2:
        dst[-2] = row[2 * stride + c];
        dst[-1] = row[stride + c];
        break;
      case kExitSwap3:
        dst[-3] = row[3 * stride + c];
        dst[-2] = row[2 * stride + c];
        dst[-1] = row[stride + c];
        break;
      case kExitShrink21:
        dst[-2] = row[stride + c];
        dst -= 1;
        RecordDelete(offset_map, &recorded, src - 1, 1);
        break;
      case kExitShrink31:
        dst[-3] = row[stride + c];
        dst -= 2;
        RecordDelete(offset_map, &recorded, src - 2, 2);
        break;
      case kExitShrink32:
        dst[-3] = row[2 * stride + c];
        dst[-2] = row[stride + c];
        dst -= 1;
        RecordDelete(offset_map, &recorded, src - 1, 1);
        break;
      case kExitSwap1FromStart:
        dst[-1] = row[256 + c];
        break;
      default: {  // kExitRemap, kExitRemapWide, kExitKanaMark
        const bool boundary = row < boundary_end;
        const int x1 = (shift != 8 && boundary) ? 256 : stride;
        const int x2 = (shift != 8 && boundary) ? 512 : 2 * stride;
        int index = static_cast<uint8_t>(row[x1 + c]);
        if (e == kExitRemapWide) {
          index |= static_cast<uint8_t>(row[x2 + c]) << 8;
        }
        const uint8_t* record = st.remap_base + 4 * index;
        const int del = record[0] & 0x7F;
        if (!is_plain_text && (record[1] & 0x80) != 0) record += 4;
        const int ins = record[1] & 0x7F;
        const uint8_t* text = st.remap_string + (record[2] | record[3] << 8);
        uint8_t* new_end = dst - del + ins;
        if (dst_limit - new_end < src_limit - src) {
          // No room: neither consume nor write this character.
          const uint8_t* stop = src - 1;
          if (!boundary) stop = BackToLead(isrc, stop);
          dst -= src - stop;
          src = stop;
          e = kExitOutputFull;
          goto done;
        }
        memcpy(dst - del, text, ins);
        if (offset_map != nullptr) {
          if (ins >= del) {
            offset_map->Copy(src - recorded);
            offset_map->Insert(ins - del);
          } else {
            offset_map->Copy(src - del + ins - recorded);
            offset_map->Delete(del - ins);
          }
        }
        recorded = src;
        dst = new_end;
        if ((record[0] & 0x80) != 0) {
          uint32_t state = text[ins];
          if (sizeof(Entry) == 2) state = state << 8 | text[ins + 1];
          row = start + (state << shift);
          ++changed;
          continue;
        }
        if (e == kExitKanaMark && src_limit - src >= 3 && src[0] == 0xEF &&
            src[1] == 0xBE) {
          bool folded = true;
          if (src[2] == 0x9F && c >= 0x8A && c <= 0x8E) {
            dst[-1] += 2;  // semi-voiced: HA row to PA row
          } else if (src[2] == 0x9E) {
            if (c == 0x80) {  // TA to DA
              dst[-2] = 0x83;
              dst[-1] = 0x80;
            } else if (c == 0xB3) {  // U to VU
              dst[-2] = 0x83;
              dst[-1] = 0xB4;
            } else {
              dst[-1] += 1;
            }
          } else {
            folded = false;
          }
          if (folded) {
            RecordDelete(offset_map, &recorded, src, 3);
            src += 3;
          }
        }
        break;
      }
    }
    row = start;
    ++changed;
  }
done:
  if (offset_map != nullptr && src > recorded) {
    offset_map->Copy(src - recorded);
  }
  *bytes_consumed = src - isrc;
  *bytes_filled = dst - idst;
  *chars_changed = changed;
  if (sizeof(Entry) == 1) {
    CHECK((e != kExitDoAgain) || (*bytes_consumed > 0))
        << "Internal error: GenericReplace source pointer did not advance.";
  } else {
    CHECK((e != kExitDoAgain_2) || (*bytes_consumed > 0))
        << "Internal error: GenericReplace2 source pointer did not advance.";
  }
  return e;
}

template <typename Entry>
int Replace(const UTF8MachineObj<Entry>& st, absl::string_view text,
            char* dst, int dst_len, bool is_plain_text, int* bytes_consumed,
            int* bytes_filled, int* chars_changed, OffsetMap* offset_map) {
  const uint8_t* src = reinterpret_cast<const uint8_t*>(text.data());
  int src_len = text.size();
  uint8_t* out = reinterpret_cast<uint8_t*>(dst);
  *bytes_consumed = *bytes_filled = *chars_changed = 0;
  int e;
  do {
    int consumed, filled, changed;
    e = ReplaceInternal(st, src, src_len, out, dst_len, is_plain_text,
                        &consumed, &filled, &changed, offset_map);
    src += consumed;
    src_len -= consumed;
    out += filled;
    dst_len -= filled;
    *bytes_consumed += consumed;
    *bytes_filled += filled;
    *chars_changed += changed;
  } while (e == kExitDoAgain);
  return e;
}

// Lower case of every ASCII byte, and 1 for the bytes it changes.
struct AsciiLowerTables {
  constexpr AsciiLowerTables() : to_lower(), changed() {
    for (int i = 0; i < 128; ++i) {
      bool upper = i >= 'A' && i <= 'Z';
      to_lower[i] = upper ? i + 32 : i;
      changed[i] = upper;
    }
  }
  uint8_t to_lower[128];
  uint8_t changed[128];
};
constexpr AsciiLowerTables kAscii;

// Alternates the ASCII fast path with passes of `st` (a machine that
// lower-cases ASCII the same way).
int LowerCaseLoop(const UTF8StateMachineObj& st, absl::string_view text,
                  char* dst, int dst_len, int* bytes_consumed,
                  int* bytes_filled, int* chars_changed,
                  OffsetMap* offset_map) {
  const uint8_t* src = reinterpret_cast<const uint8_t*>(text.data());
  int src_len = text.size();
  uint8_t* out = reinterpret_cast<uint8_t*>(dst);
  *bytes_consumed = *bytes_filled = *chars_changed = 0;
  int consumed, filled, changed;
  auto advance = [&]() {
    src += consumed;
    src_len -= consumed;
    out += filled;
    dst_len -= filled;
    *bytes_consumed += consumed;
    *bytes_filled += filled;
    *chars_changed += changed;
  };
  int e = kExitAllDone;
  do {
    if (src_len == 0) return e;
    if (*src < 0x80) {
      e = UTF8AsciiToLowerInternal(src, src_len, out, dst_len, &consumed,
                                   &filled, &changed);
      if (offset_map != nullptr) offset_map->Copy(filled);
      advance();
      if (src_len == 0) return e;
    }
    e = ReplaceInternal(st, src, src_len, out, dst_len, false, &consumed,
                        &filled, &changed, offset_map);
    advance();
  } while (e == kExitDoAgain);
  return e;
}

}  // namespace

bool UTF8HasGenericProperty(const UTF8StateMachineObj& st,
                            absl::string_view text) {
  return HasProperty(st, text);
}

bool UTF8HasGenericPropertyTwoByte(const UTF8StateMachineObj_2& st,
                                   absl::string_view text) {
  return HasProperty(st, text);
}

uint8_t UTF8GenericProperty(const UTF8StateMachineObj& st, const char** src,
                            int* remaining) {
  return GenericProperty(st, src, remaining);
}

uint8_t UTF8GenericPropertyBigOneByte(const UTF8StateMachineObj& st,
                                      const char** src, int* remaining) {
  if (*remaining <= 0) return 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*src);
  int len = LeadBitsLength(p[0]);
  bool whole = len != 0 && len <= *remaining;
  for (int i = 1; whole && i < len; ++i) whole = IsTrail(p[i]);
  uint8_t value = 0;
  if (!whole) {
    len = 1;
  } else {
    const uint8_t* start = st.rows + st.first_row_offset;
    const int shift = st.row_shift;
    const int row_size = 1 << shift;
    auto block_of = [&](uint32_t state) {
      return start + (static_cast<ptrdiff_t>(state) << (shift + 4));
    };
    switch (len) {
      case 1:
        value = start[p[0]];
        break;
      case 2:
        value = start[(static_cast<ptrdiff_t>(start[p[0]]) << shift) + p[1]];
        break;
      case 3: {
        const uint8_t* block = block_of(start[p[0]]);
        const int row = static_cast<int8_t>(block[p[1]]);
        value = block[row * row_size + p[2]];
        break;
      }
      default: {
        const uint8_t* block = block_of(
            start[(static_cast<ptrdiff_t>(start[p[0]]) << shift) + p[1]]);
        const int row = static_cast<int8_t>(block[p[2]]);
        value = block[row * row_size + p[3]];
        break;
      }
    }
  }
  *src += len;
  *remaining -= len;
  return value;
}

uint16_t UTF8GenericPropertyTwoByte(const UTF8StateMachineObj_2& st,
                                    const char** src, int* remaining) {
  return GenericProperty(st, src, remaining);
}

int UTF8GenericScan(const UTF8StateMachineObj& st, absl::string_view text,
                    int* bytes_consumed) {
  *bytes_consumed = 0;
  if (text.empty()) return kExitAllDone;
  const uint8_t* const begin = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const limit = begin + text.size();
  const uint8_t* const start = st.rows + st.first_row_offset;
  const uint8_t* const boundary_end = start + st.boundary_region_size;
  const int shift = st.row_shift;
  const uint8_t* src = begin;
  int e;
  for (;;) {
    if (st.fast != nullptr) src = FastScan(st, src, limit);
    const uint8_t* row = start;
    e = 0;
    while (src < limit) {
      uint8_t entry = row[*src++];
      if (entry >= kExitBadBytes) {
        e = entry;
        break;
      }
      row = start + (entry << shift);
    }
    if (e == 0) {
      if (row < boundary_end) {
        e = kExitAllDone;
      } else {
        e = kExitBadBytes;
        src = BackToLead(begin, src);
      }
      break;
    }
    --src;
    if (row >= boundary_end) src = BackToLead(begin, src);
    if (e != kExitDoAgain) break;
  }
  *bytes_consumed = src - begin;
  return e;
}

int UTF8GenericScanTwoByte(const UTF8StateMachineObj_2& st,
                           absl::string_view text, int* bytes_consumed) {
  const uint8_t* const begin = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const limit = begin + text.size();
  for (const uint8_t* p = begin; p < limit;) {
    int len = LeadBitsLength(*p);
    uint16_t value;
    if (len == 0 || len > limit - p || !CharValue(st, p, len, &value)) {
      *bytes_consumed = p - begin;
      return kExitBadBytes;
    }
    if (value != 0) {
      *bytes_consumed = p - begin;
      return kExitAllDone;
    }
    p += len;
  }
  *bytes_consumed = text.size();
  return kExitAllDone;
}

int UTF8GenericReplaceInternal(const UTF8StateMachineObj& st,
                               const uint8_t* src, int src_len, uint8_t* dst,
                               int dst_len, bool is_plain_text,
                               int* bytes_consumed, int* bytes_filled,
                               int* chars_changed, OffsetMap* offset_map) {
  return ReplaceInternal(st, src, src_len, dst, dst_len, is_plain_text,
                         bytes_consumed, bytes_filled, chars_changed,
                         offset_map);
}

int UTF8GenericReplace(const UTF8StateMachineObj& st, absl::string_view text,
                       char* dst, int dst_len, bool is_plain_text,
                       int* bytes_consumed, int* bytes_filled,
                       int* chars_changed, OffsetMap* offset_map) {
  return Replace(st, text, dst, dst_len, is_plain_text, bytes_consumed,
                 bytes_filled, chars_changed, offset_map);
}

int UTF8GenericReplaceTwoByte(const UTF8StateMachineObj_2& st,
                              absl::string_view text, char* dst, int dst_len,
                              bool is_plain_text, int* bytes_consumed,
                              int* bytes_filled, int* chars_changed,
                              OffsetMap* offset_map) {
  return Replace(st, text, dst, dst_len, is_plain_text, bytes_consumed,
                 bytes_filled, chars_changed, offset_map);
}

int UTF8AsciiToLowerInternal(const uint8_t* src, int src_len, uint8_t* dst,
                             int dst_len, int* bytes_consumed,
                             int* bytes_filled, int* chars_changed) {
  *bytes_consumed = *bytes_filled = *chars_changed = 0;
  if (dst_len < src_len) return kExitOutputFull;
  const uint8_t* p = src;
  const uint8_t* const limit = src + src_len;
  uint8_t* d = dst;
  int changed = 0;
  while (p < limit && *p < 0x80 && (reinterpret_cast<uintptr_t>(d) & 3)) {
    changed += kAscii.changed[*p];
    *d++ = kAscii.to_lower[*p++];
  }
  if (p == limit || *p < 0x80) {
    while (limit - p >= 4) {
      uint32_t w;
      memcpy(&w, p, 4);
      if (w & 0x80808080) break;
      if ((w & 0x20202020) == 0x20202020) {
        memcpy(d, p, 4);
      } else {
        for (int i = 0; i < 4; ++i) {
          changed += kAscii.changed[p[i]];
          d[i] = kAscii.to_lower[p[i]];
        }
      }
      p += 4;
      d += 4;
    }
    while (p < limit && *p < 0x80) {
      if (*p & 0x20) {
        *d++ = *p++;
      } else {
        changed += kAscii.changed[*p];
        *d++ = kAscii.to_lower[*p++];
      }
    }
  }
  *bytes_consumed = *bytes_filled = p - src;
  *chars_changed = changed;
  return p == limit ? kExitAllDone : kExitDoAgain;
}

int UTF8ToLowerReplace(absl::string_view text, char* dst, int dst_len,
                       int* bytes_consumed, int* bytes_filled,
                       int* chars_changed, bool no_hack, bool japanese,
                       OffsetMap* offset_map) {
  const UTF8StateMachineObj& st =
      no_hack ? utf8cvtlower_obj
              : (japanese ? utf8cvtlowerorigja_obj : utf8cvtlowerorig_obj);
  return LowerCaseLoop(st, text, dst, dst_len, bytes_consumed, bytes_filled,
                       chars_changed, offset_map);
}

int UTF8ToFoldedReplace(absl::string_view text, char* dst, int dst_len,
                        int* bytes_consumed, int* bytes_filled,
                        int* chars_changed) {
  return LowerCaseLoop(utf8cvtfolded_obj, text, dst, dst_len, bytes_consumed,
                       bytes_filled, chars_changed, nullptr);
}

int UTF8ToUpperReplace(absl::string_view text, char* dst, int dst_len,
                       int* bytes_consumed, int* bytes_filled,
                       int* chars_changed) {
  return ReplaceInternal(utf8cvtupper_obj,
                         reinterpret_cast<const uint8_t*>(text.data()),
                         text.size(), reinterpret_cast<uint8_t*>(dst), dst_len,
                         false, bytes_consumed, bytes_filled, chars_changed,
                         nullptr);
}

int UTF8ToTitleReplace(absl::string_view text, char* dst, int dst_len,
                       int* bytes_consumed, int* bytes_filled,
                       int* chars_changed) {
  return ReplaceInternal(utf8cvttitle_obj,
                         reinterpret_cast<const uint8_t*>(text.data()),
                         text.size(), reinterpret_cast<uint8_t*>(dst), dst_len,
                         false, bytes_consumed, bytes_filled, chars_changed,
                         nullptr);
}

void UTF8TrimToChars(absl::string_view* text) {
  if (text->empty()) return;
  const char* s = text->data();
  int len = text->size();
  if (!UTF8IsTrailByte(s[0]) && static_cast<uint8_t>(s[len - 1]) < 0x80) {
    return;
  }
  int lead = len - 1;
  while (lead >= 0 && UTF8IsTrailByte(s[lead])) --lead;
  int end = 0;
  if (lead >= 0) {
    int have = len - lead;
    int need = UTF8LeadByteLength(s[lead]);
    end = have < need ? lead : (have > need ? lead + need : len);
  }
  int begin = 0;
  while (begin < end && UTF8IsTrailByte(s[begin])) ++begin;
  *text = absl::string_view(s + begin, end - begin);
}
