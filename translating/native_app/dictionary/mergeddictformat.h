// Byte layout of the merged dictionary file: a 48-byte file header followed
// by a chain of checksummed segments, the last an End segment. All integers
// are little-endian; files are used in place, never copied.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTFORMAT_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTFORMAT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace translating::native_app::mergeddict {

inline constexpr uint32_t kFileMagic = 0xE8E959A1;      // bytes 0-3
inline constexpr uint16_t kFileMagic2 = 0x21F1;         // bytes 4-5
inline constexpr uint32_t kFileHeaderSize = 48;
inline constexpr uint32_t kShortSegmentHeaderSize = 16;
inline constexpr uint32_t kLongSegmentHeaderSize = 32;
// Long header plus the side-table, data, width and aux words.
inline constexpr uint32_t kRecordSegmentHeaderSize = 48;
inline constexpr uint32_t kMinBufferSize = 64;
inline constexpr uint32_t kMaxBufferSize = 0x40000000;
inline constexpr uint32_t kMaxSegmentLength = 0x10000000;
inline constexpr uint32_t kMaxShortSegmentLength = 4096;
inline constexpr uint32_t kEncodingSegmentSize = 2368;
// Segments over all files of one dictionary.
inline constexpr int kMaxSegments = 100;
inline constexpr uint32_t kNumSegmentTypes = 48;
// The cost code meaning "no cost".
inline constexpr uint32_t kNoCost = 4088;

// Segment kinds; every kind but End and Encoding comes as a side-A (even)
// and side-B (odd) pair.
enum DictSegmentType : uint16_t {
  kSegZeroUnusedA = 0,
  kSegZeroUnusedB = 1,
  kSegEnd = 2,
  kSegEncoding = 3,
  kSegSharedWordsLangA = 4,
  kSegSharedWordsLangB = 5,
  kSegSourceOnlyWordsLangA = 6,
  kSegSourceOnlyWordsLangB = 7,
  kSegTargetOnlyWordsLangA = 8,
  kSegTargetOnlyWordsLangB = 9,
  kSegTargetLangModelLangA = 10,
  kSegTargetLangModelLangB = 11,
  kSegPhrasesLangA = 12,
  kSegPhrasesLangB = 13,
  kSegNgramsLangA = 14,
  kSegNgramsLangB = 15,
  kSegTranslatesLangA = 16,
  kSegTranslatesLangB = 17,
  kSegSourceOcrWordsLangA = 18,
  kSegSourceOcrWordsLangB = 19,
  kSegSourceTrigramsLangA = 20,
  kSegSourceTrigramsLangB = 21,
  kSegSourceSegmentationLangA = 22,
  kSegSourceSegmentationLangB = 23,
  kSegTransliterationLangA = 24,
  kSegTransliterationLangB = 25,
  kSegC2CLangA = 26,
  kSegC2CLangB = 27,
  kSegUpdateLangA = 28,
  kSegUpdateLangB = 29,
  kSegDecoderOptionsLangA = 30,
  kSegDecoderOptionsLangB = 31,
  kSegCompoundSplitterModelA = 32,
  kSegCompoundSplitterModelB = 33,
  kSegReorderModelLangA = 34,
  kSegReorderModelLangB = 35,
  kSegSrcCharLMLangA = 36,
  kSegSrcCharLMLangB = 37,
  kSegSrcWPMModelLangA = 38,
  kSegSrcWPMModelLangB = 39,
  kSegSrcWPMVocabLangA = 40,
  kSegSrcWPMVocabLangB = 41,
  kSegTrgWPMVocabLangA = 42,
  kSegTrgWPMVocabLangB = 43,
  kSegNMTDecOptionsLangA = 44,
  kSegNMTDecOptionsLangB = 45,
  kSegNMTGraphLangA = 46,
  kSegNMTGraphLangB = 47,
};

// Kinds whose records are plain bytes found through a side table that ends
// with an uncounted entry marking where the last run ends: the word kinds
// 4-9 and the transliteration kinds 24 and 25.
inline bool HasWordRecords(uint32_t segment_type) {
  return (segment_type >= kSegSharedWordsLangA &&
          segment_type <= kSegTargetOnlyWordsLangB) ||
         segment_type == kSegTransliterationLangA ||
         segment_type == kSegTransliterationLangB;
}

extern const char* const kDictSegmentTypeName[kNumSegmentTypes];
// The kind's name, "UNKNOWN" above 47.
const char* DictSegmentTypeName(uint32_t segment_type);

struct FileHeader {
  uint8_t signature[6];
  uint8_t file_version[2];  // major, minor
  uint32_t length;
  uint32_t rawchecksum;
  char langA[16];
  char langB[16];
};
static_assert(sizeof(FileHeader) == kFileHeaderSize);

// The 16-byte form of End and Encoding segments.
struct SegmentHeaderShort {
  uint16_t segment_type;
  uint8_t version_major;
  uint8_t version_minor;
  uint16_t depend_src_kind;
  uint16_t depend_targ_kind;
  uint32_t length;
  uint32_t rawchecksum;
};
static_assert(sizeof(SegmentHeaderShort) == kShortSegmentHeaderSize);

// Every segment's header; words from 16 on exist only in the long form, and
// words from 32 on only in kinds whose body they organise.
struct SegmentHeaderFull {
  uint16_t segment_type;
  uint8_t version_major;
  uint8_t version_minor;
  uint16_t depend_src_kind;
  uint16_t depend_targ_kind;
  uint32_t length;
  uint32_t rawchecksum;
  uint32_t depend_src;
  uint32_t depend_targ;
  uint32_t firstnum;
  uint32_t nextnum;
  uint32_t sidetable_offset;
  uint32_t data_offset;
  uint32_t bit_widths;
  uint32_t aux_word;
};
static_assert(sizeof(SegmentHeaderFull) == kRecordSegmentHeaderSize);

// The view of any segment through its header words.
using GenericSegment = SegmentHeaderFull;
// Kinds 4-9.
using WordSegment = SegmentHeaderFull;

// Kind 3: a language's private character encoding.
struct EncodingSegment {
  SegmentHeaderShort header;
  uint32_t charactersize;
  int32_t fromunicount;
  uint32_t dictFlags;
  uint32_t builddate;
  uint8_t up[256];
  uint8_t lo[256];
  uint8_t un[256];
  int8_t ha[256];
  uint8_t fromhash[32];
  uint16_t touni[256];
  uint16_t fromuni[256];
  uint8_t cp[256];
};
static_assert(sizeof(EncodingSegment) == kEncodingSegmentSize);
static_assert(offsetof(EncodingSegment, touni) == 1088);
static_assert(offsetof(EncodingSegment, cp) == 2112);

struct SideTableEntry {
  uint32_t num;  // first number of the run
  uint32_t off;  // bit offset of the run's first record
  uint32_t wid;  // record width in bits
  uint32_t ex;   // the run's extra word
};

// A count, a reserved word, then the entries.
struct SideTable {
  uint32_t count;
  uint32_t reserved;
  const SideTableEntry* entries() const {
    return reinterpret_cast<const SideTableEntry*>(this + 1);
  }
};
static_assert(sizeof(SideTable) == 8 && sizeof(SideTableEntry) == 16);

// One loaded file: its first byte and the buffer's size.
struct MemoryArea {
  const uint8_t* data;
  uint32_t length;
};

// One segment of a loaded file list.
struct SegmentArea {
  const uint8_t* data;
  uint32_t length;       // from the segment's header
  uint32_t file_offset;  // from the start of its file
};

// Little-endian loads that need no alignment, for checks on outside bytes.
inline uint16_t LoadU16(const void* base, size_t offset) {
  uint16_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof(v));
  return v;
}
inline uint32_t LoadU32(const void* base, size_t offset) {
  uint32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof(v));
  return v;
}
inline uint64_t LoadU64(const void* base, size_t offset) {
  uint64_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof(v));
  return v;
}

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTFORMAT_H_
