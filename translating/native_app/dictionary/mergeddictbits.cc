#include "translating/native_app/dictionary/mergeddictbits.h"

#include <cmath>

namespace translating::native_app::mergeddict {

uint32_t PackBitWidths(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3,
                       uint32_t w4, uint32_t w5) {
  return w0 | w1 << 5 | w2 << 10 | w3 << 15 | w4 << 20 | w5 << 25;
}

void UnpackBitWidths(uint32_t word, uint32_t* w0, uint32_t* w1, uint32_t* w2,
                     uint32_t* w3, uint32_t* w4, uint32_t* w5) {
  *w0 = word & 31;
  *w1 = (word >> 5) & 31;
  *w2 = (word >> 10) & 31;
  *w3 = (word >> 15) & 31;
  *w4 = (word >> 20) & 31;
  *w5 = (word >> 25) & 31;
}

uint32_t PackDeltaCost(int difference) {
  if (difference < 2) return 0;
  if (difference <= 128) return difference - 1;
  if (difference <= 635) return (difference - 128) / 4 + 128;
  return 254;
}

uint32_t UnpackDeltaCost(uint32_t byte) {
  if (byte < 128) return byte + 1;
  if (byte == 255) return kNoCost;
  return (byte - 128) * 4 + 128;
}

const int kCostPiecewiseSubscripts[8] = {0, 1, 1, 1, 1, 1, 1, 2};

float CostFloat(const CostMap& map, uint32_t code) {
  if (code == kNoCost) return -999999.0f;
  // Codes at or above 4096 are outside the map; keep the band in the table.
  const uint32_t band = (code >> 9) & 7;
  if (map.IsIntegerLayout()) {
    return static_cast<float>(
        map.IntBase(band) + (((code & 0x1FF) * map.IntSlope(band)) >> 2));
  }
  const int piece = kCostPiecewiseSubscripts[band];
  return map.FloatSlope(piece) * static_cast<float>(code) + map.FloatBase(piece);
}

uint32_t Cost12(const CostMap& map, float cost) {
  const float code = (cost - map.FloatBase(0)) / map.FloatSlope(0);
  if (!(code > 0.0f)) return 0;  // negative or NaN
  if (code >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(code);
}

uint32_t Cost16(const CostMap& map, uint32_t code) { return code; }

void EncodingSegmentToAnchor(const EncodingSegment* segment,
                             EncodingSegmentAnchor* anchor) {
  *anchor = EncodingSegmentAnchor();
  anchor->segment = segment;
  anchor->upper = segment->up;
  anchor->lower = segment->lo;
  anchor->unaccented = segment->un;
  anchor->hash = segment->ha;
  anchor->fromhash = segment->fromhash;
  anchor->touni = segment->touni;
  anchor->fromuni_keys = segment->fromuni;
  anchor->fromuni_codes = segment->cp;
  anchor->charactersize = segment->charactersize;
  anchor->fromunicount = segment->fromunicount;
}

void WordSegmentToAnchor(const WordSegment* segment, WordSegmentAnchor* anchor) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(segment);
  anchor->segment = segment;
  anchor->sidetable =
      reinterpret_cast<const SideTable*>(base + segment->sidetable_offset);
  anchor->data = base + segment->data_offset;
  anchor->bit_widths = segment->bit_widths;
  anchor->aux_word = segment->aux_word;
}

std::string OcrWordToUTF8(absl::string_view word) {
  std::string out(word);
  for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(c) | 0x60);
  return out;
}

}  // namespace translating::native_app::mergeddict
