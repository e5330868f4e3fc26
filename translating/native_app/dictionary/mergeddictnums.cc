#include "translating/native_app/dictionary/mergeddictnums.h"

#include <algorithm>
#include <utility>

#include "translating/native_app/dictionary/mergeddictencoding.h"

namespace translating::native_app::mergeddict {
namespace {

const SideTable* SideTableOf(const GenericSegment* segment) {
  return reinterpret_cast<const SideTable*>(
      reinterpret_cast<const uint8_t*>(segment) + segment->sidetable_offset);
}

// Byte offset of a word record from the segment start, or 0 when there is
// none or it would end outside its run or the segment.
uint64_t WordRecordOffset(const GenericSegment* segment, uint32_t number,
                          uint32_t* record_bytes) {
  const SideTable* table = SideTableOf(segment);
  const int k = BinarySearchSideTableNum(table, number);
  if (k < 0) return 0;
  const SideTableEntry* entries = table->entries();
  const SideTableEntry& e = entries[k];
  const uint64_t width = e.wid / 8;
  const uint64_t offset = uint64_t{segment->data_offset} + e.off / 8 +
                          uint64_t{number - e.num} * width;
  // The next entry (the uncounted last one after the last run of word
  // records) marks where the run ends.
  uint64_t end = segment->length;
  const uint64_t table_entries =
      uint64_t{table->count} + (HasWordRecords(segment->segment_type) ? 1 : 0);
  if (static_cast<uint64_t>(k) + 1 < table_entries) {
    end = std::min<uint64_t>(
        end, uint64_t{segment->data_offset} + entries[k + 1].off / 8);
  }
  if (offset + width > end) return 0;
  *record_bytes = static_cast<uint32_t>(width);
  return offset;
}

}  // namespace

int BinarySearchSideTableNum(const SideTable* table, uint32_t number) {
  const SideTableEntry* entries = table->entries();
  uint32_t lo = 0;
  uint32_t hi = table->count;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (entries[mid].num > number) {
      hi = mid;
    } else if (entries[mid].num < number) {
      lo = mid + 1;
    } else {
      uint32_t last = mid;
      while (last + 1 < table->count && entries[last + 1].num == number) {
        ++last;
      }
      return static_cast<int>(last);
    }
  }
  return static_cast<int>(lo) - 1;
}

int BinarySearchSideTable(const SideTable* table, int number) {
  return BinarySearchSideTableNum(table, static_cast<uint32_t>(number));
}

const GenericSegment* FindContainingSegment(SegmentList segments,
                                            uint32_t number) {
  for (const GenericSegment* segment : segments) {
    if (segment->firstnum <= number && number < segment->nextnum) {
      return segment;
    }
  }
  return nullptr;
}

void GenericSegToAnchor(const GenericSegment* segment,
                        GenericSegmentAnchor* anchor) {
  const auto* base = reinterpret_cast<const uint8_t*>(segment);
  anchor->segment = segment;
  anchor->sidetable =
      reinterpret_cast<const SideTable*>(base + segment->sidetable_offset);
  anchor->data =
      reinterpret_cast<const uint32_t*>(base + segment->data_offset);
  anchor->bit_widths = segment->bit_widths;
}

const SideTableEntry* SeekToNum(const GenericSegmentAnchor& anchor,
                                uint32_t number) {
  const int k = BinarySearchSideTableNum(anchor.sidetable, number);
  return k < 0 ? nullptr : &anchor.sidetable->entries()[k];
}

const uint8_t* WordNumToPointer(SegmentList segments, uint32_t number) {
  if (number <= 1) return nullptr;
  const GenericSegment* segment =
      FindContainingSegment(std::move(segments), number);
  if (segment == nullptr) return nullptr;
  uint32_t width = 0;
  const uint64_t offset = WordRecordOffset(segment, number, &width);
  if (offset == 0) return nullptr;
  return reinterpret_cast<const uint8_t*>(segment) + offset;
}

std::string WordNumToInternal(SegmentList segments, uint32_t number) {
  if (number == 1) return "-IDENTITY-";
  if (number == 0) return "";
  const GenericSegment* segment =
      FindContainingSegment(std::move(segments), number);
  if (segment == nullptr) return "-bogus-";
  uint32_t width = 0;
  const uint64_t offset = WordRecordOffset(segment, number, &width);
  if (offset == 0) return "";
  return std::string(reinterpret_cast<const char*>(segment) + offset, width);
}

std::string SrcNumToInternal(const MergedDictState& state, uint32_t number) {
  return WordNumToInternal(state.src_word_segments, number);
}

std::string TargNumToInternal(const MergedDictState& state, uint32_t number) {
  return WordNumToInternal(state.trg_segments, number);
}

std::string SrcNumToUTF8(const MergedDictState& state, uint32_t number) {
  if (state.src_encoding == nullptr) return "";
  return InternalToUTF8(*state.src_encoding, SrcNumToInternal(state, number));
}

std::string TargNumToUTF8(const MergedDictState& state, uint32_t number,
                          int caps) {
  if (state.trg_encoding == nullptr) return "";
  std::string word = TargNumToInternal(state, number);
  const EncodingSegment& enc = *state.trg_encoding;
  if (!word.empty() && (caps == 1 || caps == 2)) {
    const size_t end = caps == 1 ? 1 : word.size();
    for (size_t i = 0; i < end; ++i) {
      word[i] = static_cast<char>(enc.up[static_cast<uint8_t>(word[i])]);
    }
  }
  return InternalToUTF8(enc, word);
}

std::string TargNumToUTF8(const MergedDictState& state, uint32_t number) {
  return TargNumToUTF8(state, number, 0);
}

std::string ABNumToUTF8(const EncodingSegment& enc, SegmentList segments,
                        uint32_t number) {
  return InternalToUTF8(enc, WordNumToInternal(std::move(segments), number));
}

std::string GetNmtDictTimestamp(const MergedDictState& state) {
  const std::string& stamp = state.nmt_decoder_options.dict_timestamp();
  if (stamp.empty()) return "20171219-0730_N";
  return stamp + "_N";
}

}  // namespace translating::native_app::mergeddict
