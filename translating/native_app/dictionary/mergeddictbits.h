// Field widths, delta costs, the cost map and segment anchors: the small
// codings shared by the record readers and the dumps of merged dictionaries.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTBITS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTBITS_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/mergeddictformat.h"

namespace translating::native_app::mergeddict {

// Six 5-bit widths, w0 in bits 0-4 up to w5 in bits 25-29. Each must be
// below 32; they are not masked.
uint32_t PackBitWidths(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3,
                       uint32_t w4, uint32_t w5);
void UnpackBitWidths(uint32_t word, uint32_t* w0, uint32_t* w1, uint32_t* w2,
                     uint32_t* w3, uint32_t* w4, uint32_t* w5);

// One-byte code of a non-negative cost difference: exact up to 128, in steps
// of 4 up to 632. Never yields 255, which a writer stores for "no cost".
uint32_t PackDeltaCost(int difference);
// 1 to 632, or 4088 for the byte 255.
uint32_t UnpackDeltaCost(uint32_t byte);

// The piece of the float-layout map used for each 512-code band.
extern const int kCostPiecewiseSubscripts[8];

// Piecewise-linear map from 12-bit cost codes to costs, 32 bytes at offset
// 48 of a Phrases segment. Float layout (the u16 at byte 14 is 0): f32
// slopes at 0-12 and bases at 16-28. Integer layout: u16 slopes at 0-14 and
// bases at 16-30, the eighth slope doubling as the layout mark.
struct CostMap {
  uint8_t bytes[32];

  bool IsIntegerLayout() const { return LoadU16(bytes, 14) != 0; }
  float FloatSlope(int i) const { return LoadF32(4 * i); }
  float FloatBase(int i) const { return LoadF32(16 + 4 * i); }
  uint16_t IntSlope(int i) const { return LoadU16(bytes, 2 * i); }
  uint16_t IntBase(int i) const { return LoadU16(bytes, 16 + 2 * i); }

 private:
  float LoadF32(size_t offset) const {
    float v;
    std::memcpy(&v, bytes + offset, sizeof(v));
    return v;
  }
};
static_assert(sizeof(CostMap) == 32);

// The cost of a code below 4096; -999999 for 4088 (no cost).
float CostFloat(const CostMap& map, uint32_t code);
// The code of a cost by the inverse of the float layout's piece 0,
// truncated toward zero and clamped to the u32 range.
uint32_t Cost12(const CostMap& map, float cost);
// The code itself: lookups treat codes as costs.
uint32_t Cost16(const CostMap& map, uint32_t code);

// Pointers into one Encoding segment, valid while its file is loaded.
struct EncodingSegmentAnchor {
  const EncodingSegment* segment = nullptr;
  const uint8_t* upper = nullptr;
  const uint8_t* lower = nullptr;
  const uint8_t* unaccented = nullptr;
  const int8_t* hash = nullptr;
  const uint8_t* fromhash = nullptr;
  const uint16_t* touni = nullptr;
  const uint16_t* fromuni_keys = nullptr;
  const uint8_t* fromuni_codes = nullptr;
  const void* unused[3] = {nullptr, nullptr, nullptr};
  uint32_t charactersize = 0;
  int32_t fromunicount = 0;
};

// Pointers into one word segment (kinds 4-9).
struct WordSegmentAnchor {
  const WordSegment* segment = nullptr;
  const SideTable* sidetable = nullptr;
  const uint8_t* data = nullptr;
  uint32_t bit_widths = 0;
  uint32_t aux_word = 0;
};

// Pointers into any record-bearing segment.
struct GenericSegmentAnchor {
  const GenericSegment* segment = nullptr;
  const SideTable* sidetable = nullptr;
  const uint32_t* data = nullptr;  // the bit-packed data block
  uint32_t bit_widths = 0;
};

// Neither checks the segment's kind.
void EncodingSegmentToAnchor(const EncodingSegment* segment,
                             EncodingSegmentAnchor* anchor);
void WordSegmentToAnchor(const WordSegment* segment, WordSegmentAnchor* anchor);

// Every byte ORed with 0x60 (codes 1-26 become "a" to "z").
std::string OcrWordToUTF8(absl::string_view word);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTBITS_H_
