#include "translating/native_app/dictionary/mergeddictdump.h"

#include <algorithm>
#include <cstring>

#include "absl/strings/str_format.h"
#include "translating/native_app/dictionary/bitstring.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"

namespace translating::native_app::mergeddict {
namespace {

constexpr uint32_t kTargetMask = 0x7FFFFF;
constexpr int kHexLine = 32;
// Planted in every dictionary: its translation is the build date-time.
constexpr char kBuildDateProbe[] = "wvkelonafujhic";

uint32_t CostCodeOf(uint32_t reference) { return (reference >> 23) * 8; }

uint32_t KindOf(const GenericSegment* segment) {
  return LoadU16(segment, 0);
}
uint32_t LengthOf(const GenericSegment* segment) {
  return LoadU32(segment, 8);
}

struct Widths {
  uint32_t w0, w1, w2, w3, w4, w5;
};

Widths WidthsOf(const GenericSegment* segment) {
  Widths w;
  UnpackBitWidths(segment->bit_widths, &w.w0, &w.w1, &w.w2, &w.w3, &w.w4,
                  &w.w5);
  return w;
}

std::string LangCode(const MergedDictState& state, bool side_b) {
  if (state.files.empty() || state.files[0].data == nullptr) return "";
  const char* code = reinterpret_cast<const char*>(state.files[0].data) +
                     (side_b ? 32 : 16);
  return std::string(code, strnlen(code, 16));
}

// "lang" of a kind: side A for even kinds, B for odd; "other" the opposite.
std::string Lang(const MergedDictState& state, const GenericSegment* segment) {
  return LangCode(state, (KindOf(segment) & 1) != 0);
}
std::string Other(const MergedDictState& state, const GenericSegment* segment) {
  return LangCode(state, (KindOf(segment) & 1) == 0);
}

std::string WordText(const EncodingSegment* enc, const SegmentList& segments,
                     uint32_t number) {
  if (enc == nullptr) return "";
  return ABNumToUTF8(*enc, segments, number);
}

// Record kinds need the header words up to 48.
bool HasRecordHeader(const GenericSegment* segment) {
  return LengthOf(segment) >= kRecordSegmentHeaderSize;
}

const uint32_t* DataBlock(const GenericSegment* segment) {
  return reinterpret_cast<const uint32_t*>(
      reinterpret_cast<const uint8_t*>(segment) + segment->data_offset);
}

// The field at a 64-bit bit position; 0 past the block.
uint32_t FieldAt(const uint32_t* block, uint64_t position, uint32_t width) {
  if (position + width > block[0]) return 0;
  return GetField(block, static_cast<uint32_t>(position), width);
}

uint32_t AddDelta(uint32_t cost, uint32_t delta) {
  return delta == kNoCost ? kNoCost : cost + delta;
}

void PrintWords(FILE* out, const EncodingSegment* enc,
                const SegmentList& targets, const uint32_t* block,
                uint64_t* position, uint32_t count, uint32_t width) {
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t number = FieldAt(block, *position, width);
    *position += width;
    std::fprintf(out, "%s ", WordText(enc, targets, number).c_str());
  }
}

}  // namespace

void PrintOneSegmentDetail(FILE* out, const MergedDictState& state,
                           const GenericSegment* segment, int index,
                           uint32_t flags) {
  PrintSegmentHeader(out, segment, index, /*brief=*/true);
  if (flags & kDumpDetail) {
    const uint32_t kind = KindOf(segment);
    switch (kind) {
      case kSegEnd:
        PrintEndSegmentDetail(out, state, segment);
        break;
      case kSegEncoding:
        PrintEncodingSegmentDetail(out, state, segment);
        break;
      case 4: case 5: case 6: case 7: case 8: case 9:
        PrintWordSegmentDetail(out, state, segment);
        break;
      case 12: case 13:
        PrintPhraseSegmentDetail(out, state, segment);
        break;
      case 14: case 15:
        PrintNgramSegmentDetail(out, state, segment);
        break;
      case 16: case 17:
        PrintTranslateSegmentDetail(out, state, segment);
        break;
      case 28: case 29:
        PrintUpdateSegmentDetail(out, state, segment);
        break;
      case 10: case 11: case 26: case 30: case 31: case 34: case 35:
      case 38: case 39: case 40: case 41: case 42: case 43: case 44:
      case 45: case 46: case 47:
        PrintPrebuiltModelSegmentDetail(out, state, segment);
        break;
      default:
        std::fprintf(out, "Not done yet...\n\n");
        break;
    }
  }
  if (flags & kDumpHex) {
    DumpHex(out, segment);
    std::fprintf(out, "\n\n");
  }
}

void PrintEndSegmentDetail(FILE* out, const MergedDictState& state,
                           const GenericSegment* segment) {
  std::fprintf(out, "PrintEndSegmentDetail %s\n", DictSegmentTypeName(KindOf(segment)));
  std::fprintf(out, "\n");
}

void PrintEncodingSegmentDetail(FILE* out, const MergedDictState& state,
                                const GenericSegment* segment) {
  std::fprintf(out, "PrintEncodingSegmentDetail %s\n",
               DictSegmentTypeName(KindOf(segment)));
  if (LengthOf(segment) < kEncodingSegmentSize) return;
  const auto* enc = reinterpret_cast<const EncodingSegment*>(segment);
  std::fprintf(out, "charactersize %d, fromunicount %d, dictFlags %08x, builddate %d\n",
               static_cast<int>(enc->charactersize), enc->fromunicount,
               enc->dictFlags, static_cast<int>(enc->builddate));
  for (int k = 0; k < 4; ++k) std::fprintf(out, " i up lo un ha >uni <uni cp   ");
  std::fprintf(out, "\n");
  for (int k = 0; k < 4; ++k) std::fprintf(out, "== == == == == ==== ==== ==   ");
  std::fprintf(out, "\n");
  for (int i = 0; i < 256; ++i) {
    std::fprintf(out, "%02x %02x %02x %02x %2d %04x %04x %02x   ", i,
                 enc->up[i], enc->lo[i], enc->un[i], enc->ha[i], enc->touni[i],
                 enc->fromuni[i], enc->cp[i]);
    if (i % 4 == 3) std::fprintf(out, "\n");
  }
  std::fprintf(out, "\n");
}

void PrintWordSegmentDetail(FILE* out, const MergedDictState& state,
                            const GenericSegment* segment) {
  const uint32_t kind = KindOf(segment);
  const std::string lang = Lang(state, segment);
  std::fprintf(out, "PrintWordSegmentDetail %s (%s)\n", DictSegmentTypeName(kind),
               lang.c_str());
  if (!HasRecordHeader(segment)) {
    std::fprintf(out, "\n");
    return;
  }
  const char letter = kind <= 5 ? 'x' : kind <= 7 ? 's' : 't';
  const EncodingSegment* enc = GetEncAB(state, segment);
  const SideTable* table = reinterpret_cast<const SideTable*>(
      reinterpret_cast<const uint8_t*>(segment) + segment->sidetable_offset);
  const SegmentList self = {segment};
  int previous = -1;
  for (uint64_t n = segment->firstnum; n < segment->nextnum; ++n) {
    const int k = BinarySearchSideTableNum(table, static_cast<uint32_t>(n));
    if (k < 0) return;  // no run holds it: the dump stops here
    if (k != previous) {
      const SideTableEntry& e = table->entries()[k];
      std::fprintf(out, "STE num,off,wid,ex %d %d %d %d\n",
                   static_cast<int>(e.num), static_cast<int>(e.off / 8),
                   static_cast<int>(e.wid / 8), static_cast<int>(e.ex));
      previous = k;
    }
    std::fprintf(out, "  [%s_%c%d] %s\n", lang.c_str(), letter,
                 static_cast<int>(n),
                 WordText(enc, self, static_cast<uint32_t>(n)).c_str());
  }
  std::fprintf(out, "\n");
}

void PrintPhraseSegmentDetail(FILE* out, const MergedDictState& state,
                              const GenericSegment* segment) {
  const std::string lang = Lang(state, segment);
  std::fprintf(out, "PrintPhraseSegmentDetail %s (%s)\n",
               DictSegmentTypeName(KindOf(segment)), lang.c_str());
  if (!HasRecordHeader(segment)) {
    std::fprintf(out, "\n");
    return;
  }
  const EncodingSegment* enc = GetEncAB(state, segment);
  const SegmentList targets = GetTargDefVecAB(state, KindOf(segment) & 1);
  GenericSegmentAnchor anchor;
  GenericSegToAnchor(segment, &anchor);
  const Widths w = WidthsOf(segment);
  const uint32_t* block = anchor.data;
  const uint64_t bit_count = block[0];
  for (uint64_t n = segment->firstnum; n < segment->nextnum; ++n) {
    std::fprintf(out, "  [%s_t%d] ", lang.c_str(), static_cast<int>(n));
    const SideTableEntry* e = SeekToNum(anchor, static_cast<uint32_t>(n));
    if (e == nullptr) {
      std::fprintf(out, "\n");
      continue;
    }
    uint64_t position = uint64_t{e->off} + (n - e->num) * uint64_t{e->wid};
    uint32_t cost = 0;
    if (e->ex != 0) {
      // The compact form holds at most four alternatives.
      const uint32_t options = e->ex >> 8;
      std::fprintf(out, "OPT #p%d ", static_cast<int>(options));
      if (options <= 4) {
        uint32_t deltas[3] = {0, 0, 0};
        for (uint32_t j = 0; j + 1 < options; ++j) {
          deltas[j] = FieldAt(block, position, w.w3);
          position += w.w3;
        }
        for (uint32_t j = 0; j < options; ++j) {
          if (j > 0) cost = AddDelta(cost, UnpackDeltaCost(deltas[j - 1]));
          const uint32_t count = ((e->ex >> (2 * j)) & 3) + 1;
          std::fprintf(out, " c%d #w%d ", static_cast<int>(cost),
                       static_cast<int>(count));
          PrintWords(out, enc, targets, block, &position, count, w.w1);
        }
      }
    } else {
      std::fprintf(out, "Non-opt ");
      const uint64_t end = position + e->wid;
      bool first = true;
      while (position < end) {
        const uint64_t before = position;
        if (!first) {
          cost = AddDelta(cost, UnpackDeltaCost(FieldAt(block, position, w.w3)));
          position += w.w3;
        }
        const uint32_t count = FieldAt(block, position, w.w4);
        position += w.w4;
        // Words running past the record or the block: a broken record.
        const uint64_t words_end = position + uint64_t{count} * w.w1;
        if (words_end > end || words_end > bit_count) break;
        std::fprintf(out, " c%d #w%d ", static_cast<int>(cost),
                     static_cast<int>(count));
        PrintWords(out, enc, targets, block, &position, count, w.w1);
        first = false;
        if (position == before) break;  // zero widths never move on
      }
    }
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "\n");
}

void PrintNgramSegmentDetail(FILE* out, const MergedDictState& state,
                             const GenericSegment* segment) {
  const std::string lang = Lang(state, segment);
  const std::string other = Other(state, segment);
  std::fprintf(out, "PrintNgramSegmentDetail %s (%s=>%s)\n",
               DictSegmentTypeName(KindOf(segment)), other.c_str(),
               lang.c_str());
  if (!HasRecordHeader(segment)) {
    std::fprintf(out, "\n");
    return;
  }
  const uint32_t other_side = (KindOf(segment) & 1) ^ 1;
  const EncodingSegment* other_enc = GetEncBA(state, segment);
  const SegmentList sources = GetSrcDefVecAB(state, other_side);
  GenericSegmentAnchor anchor;
  GenericSegToAnchor(segment, &anchor);
  const Widths w = WidthsOf(segment);
  const uint32_t ref_width = w.w1 + w.w2;
  const uint32_t* block = anchor.data;
  const uint64_t bit_count = block[0];
  uint64_t n = segment->firstnum;
  while (n < segment->nextnum) {
    const SideTableEntry* e = SeekToNum(anchor, static_cast<uint32_t>(n));
    if (e == nullptr) break;
    uint64_t position = uint64_t{e->off} + (n - e->num) * uint64_t{e->wid};
    const uint32_t count = FieldAt(block, position, w.w0);
    position += w.w0;
    const uint32_t fallback = FieldAt(block, position, ref_width);
    position += ref_width;
    std::fprintf(out, "  [%s_t%d] size %d\n", lang.c_str(), static_cast<int>(n),
                 static_cast<int>(count));
    std::fprintf(out, "    (default) => %s_t%d.%d\n", lang.c_str(),
                 static_cast<int>(fallback & kTargetMask),
                 static_cast<int>(CostCodeOf(fallback)));
    const uint64_t pair_width = uint64_t{w.w0} + ref_width;
    // Pairs past the block are not there to print.
    const uint64_t pairs =
        pair_width == 0 || position >= bit_count
            ? 0
            : std::min<uint64_t>(count, (bit_count - position) / pair_width);
    for (uint64_t k = 0; k < pairs; ++k) {
      const uint32_t source = FieldAt(block, position, w.w0);
      position += w.w0;
      const uint32_t reference = FieldAt(block, position, ref_width);
      position += ref_width;
      std::fprintf(out, "    [%s_s%d] %s => %s_t%d.%d\n", other.c_str(),
                   static_cast<int>(source),
                   WordText(other_enc, sources, source).c_str(), lang.c_str(),
                   static_cast<int>(reference & kTargetMask),
                   static_cast<int>(CostCodeOf(reference)));
    }
    n += uint64_t{count} + 1;
  }
  std::fprintf(out, "\n");
}

void PrintTranslateSegmentDetail(FILE* out, const MergedDictState& state,
                                 const GenericSegment* segment) {
  const std::string lang = Lang(state, segment);
  const std::string other = Other(state, segment);
  std::fprintf(out, "PrintTranslateSegmentDetail %s (%s=>%s)\n",
               DictSegmentTypeName(KindOf(segment)), lang.c_str(),
               other.c_str());
  if (!HasRecordHeader(segment)) {
    std::fprintf(out, "\n");
    return;
  }
  const EncodingSegment* enc = GetEncAB(state, segment);
  const SegmentList sources = GetSrcDefVecAB(state, KindOf(segment) & 1);
  const Widths w = WidthsOf(segment);
  const uint32_t width = w.w1 + w.w2;
  const uint32_t* block = DataBlock(segment);
  for (uint64_t n = segment->firstnum; n < segment->nextnum; ++n) {
    const uint32_t reference =
        FieldAt(block, (n - segment->firstnum) * width, width);
    std::fprintf(out, "trans[%s_s%d] %s => %s_t%d.%d\n", lang.c_str(),
                 static_cast<int>(n),
                 WordText(enc, sources, static_cast<uint32_t>(n)).c_str(),
                 other.c_str(), static_cast<int>(reference & kTargetMask),
                 static_cast<int>(CostCodeOf(reference)));
  }
  std::fprintf(out, "\n");
}

void PrintUpdateSegmentDetail(FILE* out, const MergedDictState& state,
                              const GenericSegment* segment) {
  const std::string lang = Lang(state, segment);
  std::fprintf(out, "PrintUpdateSegmentDetail %s (%s)\n",
               DictSegmentTypeName(KindOf(segment)), lang.c_str());
  if (!HasRecordHeader(segment)) {
    std::fprintf(out, "\n");
    return;
  }
  std::fprintf(out, "  %d..%d\n", static_cast<int>(segment->firstnum),
               static_cast<int>(segment->nextnum));
  // The update kinds get no body check: every word read is bounded here.
  const uint64_t length = LengthOf(segment);
  const auto* bytes = reinterpret_cast<const uint8_t*>(segment);
  for (uint64_t n = segment->firstnum; n < segment->nextnum; ++n) {
    const uint64_t at =
        uint64_t{segment->data_offset} + 4 * (1 + (n - segment->firstnum));
    if (at + 4 > length) break;
    if (LoadU32(bytes, at) != 0) {
      std::fprintf(out, "  [%s_s%d] updated\n", lang.c_str(),
                   static_cast<int>(n));
    }
  }
  std::fprintf(out, "\n");
}

void PrintPrebuiltModelSegmentDetail(FILE* out, const MergedDictState& state,
                                     const GenericSegment* segment) {
  std::fprintf(out, "PrintPrebuiltModelSegmentDetail %s (%s)\n",
               DictSegmentTypeName(KindOf(segment)),
               Lang(state, segment).c_str());
  std::fprintf(out, "\n");
}

bool ZeroLine(const uint8_t* bytes, int position) {
  for (int i = 0; i < kHexLine; ++i) {
    if (bytes[position + i] != 0) return false;
  }
  return true;
}

bool RepeatLine(const uint8_t* bytes, int position) {
  return position >= kHexLine &&
         std::memcmp(bytes + position, bytes + position - kHexLine, kHexLine) ==
             0;
}

void DumpHex(FILE* out, const GenericSegment* segment) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(segment);
  const uint32_t length = LengthOf(segment);
  int skipped = 0;
  for (uint32_t at = 0; at < length; at += kHexLine) {
    const uint32_t n = std::min<uint32_t>(kHexLine, length - at);
    // Only whole lines repeat; a short last line is always printed.
    if (at >= kHexLine && n == kHexLine &&
        std::memcmp(bytes + at, bytes + at - kHexLine, kHexLine) == 0) {
      ++skipped;
      continue;
    }
    if (skipped > 0) {
      std::fprintf(out, "  (repeats %d times)\n", skipped);
      skipped = 0;
    }
    std::fprintf(out, "%06x ", at);
    for (uint32_t i = 0; i < n; ++i) {
      std::fprintf(out, "%02x", bytes[at + i]);
      if (i % 4 == 3) std::fprintf(out, " ");
    }
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "\n");
}

std::string DT(int n) {
  const int units = n % 1000;
  const int thousands = n / 1000 % 1000;
  const int millions = n / 1000000 % 1000;
  if (n >= 1000000000) {
    return absl::StrFormat("%d,%03d,%03d,%03d", n / 1000000000, millions,
                           thousands, units);
  }
  if (n / 1000000 >= 1) {
    return absl::StrFormat("%d,%03d,%03d", n / 1000000, thousands, units);
  }
  if (n / 1000 >= 1) return absl::StrFormat("%d,%03d", n / 1000, units);
  return absl::StrFormat("%d", units);
}

void SummaryAppend(char c, int amount, int unit, std::string* out,
                   int* total) {
  const int64_t before = *total;
  const int64_t after = before + amount;
  if (unit != 0) {
    const int64_t letters = after / unit - before / unit;
    if (letters > 0) out->append(static_cast<size_t>(letters), c);
  }
  *total = static_cast<int>(after);
}

void PrintSegmentSummary(FILE* out, const std::vector<SegmentArea>& segments) {}

void PrintDictionarySummary(FILE* out, const MergedDictState& state,
                            const std::vector<MemoryArea>& files,
                            const std::vector<SegmentArea>& segments) {
  std::fprintf(out, "PrintDictionarySummary\n");
  if (files.empty() || files[0].data == nullptr) {
    std::fprintf(out, " No files loaded\n\n");
    return;
  }
  int64_t total = 0;
  for (const MemoryArea& file : files) total += file.length;
  const int file_count = static_cast<int>(files.size());

  std::string build_date;
  if (state.src_encoding != nullptr) {
    const uint32_t probe =
        LookupSrc(state, UTF8ToInternal(*state.src_encoding, kBuildDateProbe));
    const uint32_t reference = probe != 0 ? GetTransTarget(state, probe) : 0;
    if (reference != 0) {
      build_date = TargNumToUTF8(state, reference & kTargetMask);
    }
  }

  int64_t bytes[kNumSegmentTypes] = {};
  int64_t count[kNumSegmentTypes] = {};
  bool present[kNumSegmentTypes] = {};
  for (const SegmentArea& area : segments) {
    const auto* segment = reinterpret_cast<const GenericSegment*>(area.data);
    const uint32_t kind = KindOf(segment);
    if (kind >= kNumSegmentTypes) continue;
    const uint32_t length = LengthOf(segment);
    bytes[kind] += length;
    present[kind] = true;
    if (kind == kSegEnd || kind == kSegEncoding || length < 32) continue;
    count[kind] += int64_t{segment->nextnum} - segment->firstnum;
    if (kind == 10 || kind == 11) {
      count[kind] = int64_t{length / 1024} * 512;  // an entry estimate
    } else if (kind == 26 || kind == 27) {
      count[kind] = length / 6;
    } else if (kind == 28 || kind == 29) {
      count[kind] = 0;
      if (length >= 40) {
        for (uint64_t at = segment->data_offset; at + 4 <= length; at += 4) {
          if (LoadU32(area.data, at) != 0) ++count[kind];
        }
      }
    }
  }

  const std::string a = LangCode(state, false);
  const std::string b = LangCode(state, true);
  const bool ab = count[16] > 0;
  const bool ba = count[17] > 0;
  std::fprintf(out, "This dictionary translates between languages %s and %s,  ",
               a.c_str(), b.c_str());
  if (ab) std::fprintf(out, "%s => %s", a.c_str(), b.c_str());
  if (ab && ba) std::fprintf(out, "  and  ");
  if (ba) std::fprintf(out, "%s => %s", b.c_str(), a.c_str());
  if (ab != ba) std::fprintf(out, "  only");
  std::fprintf(out, "\n");

  std::string composition = absl::StrFormat("%s_%s_%1.0fMB_", a, b, total / 1e6);
  std::fprintf(out, "  It consists of %d files totalling %3.1f MB\n", file_count,
               total / 1e6);
  if (!build_date.empty()) {
    std::fprintf(out, "  Build date-time: %s\n", build_date.c_str());
  }
  const int unit = total <= 16000000 ? 200000 : total <= 40000000 ? 500000 : 1000000;
  int running = 0;
  auto mb = [&](int64_t n) { return n / 1e6; };
  auto dt = [](int64_t n) { return DT(static_cast<int>(n)); };
  auto append = [&](char c, int64_t amount) {
    SummaryAppend(c, static_cast<int>(amount), unit, &composition, &running);
  };

  struct Direction {
    bool available;
    const std::string& from;
    const std::string& to;
    int source_words[2], target_words[2], source_phrases, target_phrases, lm,
        translit, update, options;
  };
  const Direction directions[2] = {
      {ab, a, b, {4, 6}, {5, 9}, 15, 13, 11, 25, 28, 30},
      {ba, b, a, {5, 7}, {4, 8}, 14, 12, 10, 24, 29, 31},
  };
  for (const Direction& d : directions) {
    if (!d.available) continue;
    const int64_t word_bytes = bytes[d.source_words[0]] + bytes[d.source_words[1]] +
                               bytes[d.target_words[0]] + bytes[d.target_words[1]];
    std::fprintf(out,
                 "Translating %s => %s, there are %s source words and %s target "
                 "words (%3.1f MB)\n",
                 d.from.c_str(), d.to.c_str(),
                 dt(count[d.source_words[0]] + count[d.source_words[1]]).c_str(),
                 dt(count[d.target_words[0]] + count[d.target_words[1]]).c_str(),
                 mb(word_bytes));
    append('W', word_bytes);
    const int64_t phrase_bytes = bytes[d.source_phrases] + bytes[d.target_phrases];
    std::fprintf(out,
                 "  In addition, there are %s source phrases and %s target "
                 "phrases (%3.1f MB)\n",
                 dt(count[d.source_phrases]).c_str(),
                 dt(count[d.target_phrases]).c_str(), mb(phrase_bytes));
    append('p', phrase_bytes);
    if (present[d.lm]) {
      std::fprintf(out,
                   "  There is a target language model of ~%s entries (%3.1f "
                   "MB)\n",
                   dt(count[d.lm]).c_str(), mb(bytes[d.lm]));
      append('L', bytes[d.lm]);
    }
    if (present[d.translit]) {
      std::fprintf(out,
                   "  There is a target transliteration table of %s entries "
                   "(%3.1f MB)\n",
                   dt(count[d.translit]).c_str(), mb(bytes[d.translit]));
      append('T', bytes[d.translit]);
    }
    if (present[d.update]) {
      std::fprintf(out, "  There is an update segment of %s entries (%3.1f MB)\n",
                   dt(count[d.update]).c_str(), mb(bytes[d.update]));
      append('+', bytes[d.update]);
    }
    if (present[d.options]) {
      std::fprintf(out,
                   "  There is a decoder options segment of %s entries (%3.1f "
                   "MB)\n",
                   dt(count[d.options]).c_str(), mb(bytes[d.options]));
      append('+', bytes[d.options]);
    }
  }
  if (present[26]) {
    std::fprintf(out,
                 "There is also a Chinese-to-Chinese table of ~%s entries (%3.1f "
                 "MB)\n",
                 dt(count[26]).c_str(), mb(bytes[26]));
    append('C', bytes[26]);
  }
  std::fprintf(out, "%s\n", composition.c_str());
  std::fprintf(out, "\n");
}

void DumpDictionary(FILE* out, const MergedDictState& state, uint32_t flags) {
  if (state.files.empty() && state.dictionary == nullptr) {
    std::fprintf(out, "DumpDictionary no valid dictionary loaded\n");
    return;
  }
  if (flags & kDumpSummary) {
    std::fprintf(out, "\n");
    PrintDictionarySummary(out, state, state.files, state.segments);
  }
  if (flags & (kDumpHeaders | kDumpDetail)) {
    for (size_t i = 0; i < state.files.size(); ++i) {
      std::fprintf(out, "File[%d] ", static_cast<int>(i));
      PrintFileHeader(out, reinterpret_cast<const FileHeader*>(state.files[i].data));
    }
    std::fprintf(out, "\n");
    for (size_t j = 0; j < state.segments.size(); ++j) {
      PrintOneSegmentDetail(
          out, state, reinterpret_cast<const GenericSegment*>(state.segments[j].data),
          static_cast<int>(j), flags);
    }
  }
  std::fprintf(out, "\n");
}

}  // namespace translating::native_app::mergeddict
