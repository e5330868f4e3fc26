#include "util/compression/brioko/internal/entropy.h"

#include <cstdint>
#include <cstring>

#include "absl/base/internal/endian.h"
#include "absl/log/check.h"
#include "absl/numeric/bits.h"

namespace util {
namespace compression {
namespace brioko {

const uint8_t kTypeLengthBits[8] = {0, 0, 2, 2, 2, 3, 3, 6};
const uint8_t kTypeDistanceBits[8] = {0, 0, 10, 13, 16, 10, 16, 16};
const uint8_t kTypeLengthBase[8] = {0, 0, 4, 4, 4, 8, 8, 4};

const uint8_t kBitsType[5][16] = {
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6},
    {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
};
const uint8_t kLengthBits[5][16] = {
    {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 15, 15, 15, 18, 18, 18},
    {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 19, 19, 19, 19, 19, 19},
    {22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22},
    {22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22},
    {22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22},
};
const uint8_t kOffsetBits[5][16] = {
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 13, 13, 13, 16, 16, 16},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 16, 16, 16, 16, 16, 16},
    {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
    {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
    {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
};
const uint8_t kLengthPlus[5] = {4, 8, 4, 4, 4};

const uint8_t g_order[32] = {0, 3, 2, 7, 2, 7, 5, 11, 2, 7, 5,  11, 5, 11, 9, 14,
                             1, 6, 4, 10, 4, 10, 8, 13, 4, 10, 8, 13, 8, 13, 12, 15};
const uint32_t kClassWeight[16] = {33,  81,  86,  93,  145, 157, 161, 177,
                                   239, 266, 270, 312, 387, 492, 717, 1000};

namespace {

constexpr size_t kMaxMaskLength = 48;

// Gathers codes most significant bit first into 64-bit words.
class BitWriter {
 public:
  explicit BitWriter(char* out) : out_(out) {}

  // `code` holds exactly `n` bits, 1 to 32.
  void Write(uint32_t code, int n) {
    if (used_ + n < 64) {
      acc_ |= static_cast<uint64_t>(code) << (64 - used_ - n);
      used_ += n;
      return;
    }
    const int rest = used_ + n - 64;  // bits left over for the next word
    acc_ |= static_cast<uint64_t>(code) >> rest;
    absl::little_endian::Store64(out_, acc_);
    out_ += 8;
    acc_ = rest == 0 ? 0 : static_cast<uint64_t>(code) << (64 - rest);
    used_ = rest;
  }

  // Writes the last, zero-padded word; returns the end of the stream.
  char* Finish() {
    if (used_ > 0) {
      absl::little_endian::Store64(out_, acc_);
      out_ += 8;
      acc_ = 0;
      used_ = 0;
    }
    return out_;
  }

 private:
  char* out_;
  uint64_t acc_ = 0;
  int used_ = 0;
};

int FloorLog2(uint32_t v) { return 31 - absl::countl_zero(v | 1); }

void WriteCommand(uint32_t command, BitWriter* bits) {
  if (!IsCopy(command)) {
    const uint32_t v = command - 1;
    if (command <= 53) {
      bits->Write(v, 8);
    } else {
      const int width = FloorLog2(v) + 1;
      bits->Write(47 + width, 8);
      bits->Write(v, width);
    }
    return;
  }
  const uint32_t length = CopyLength(command);
  const uint32_t distance = CopyDistance(command);
  const int row = FloorLog2(length) - 2;
  const int column = FloorLog2(distance - 1);
  const int offset_bits = kOffsetBits[row][column];
  const int field_bits = kLengthBits[row][column];
  const uint32_t code = (static_cast<uint32_t>(kBitsType[row][column])
                         << field_bits) |
                        ((length - kLengthPlus[row]) << offset_bits) |
                        (distance - 1);
  bits->Write(code, field_bits + 3);
}

// Whether coding the literals pays, estimated from samples at fixed offsets
// of each 43-byte window; `value_class` gets each byte value's class.
bool CodingPays(const uint8_t* literals, size_t count,
                uint8_t value_class[256]) {
  static constexpr int kOffsets[10] = {0, 2, 7, 13, 16, 23, 25, 30, 36, 39};
  static constexpr uint8_t kBits[10] = {1, 2, 4, 8, 16, 1, 2, 4, 8, 1};
  uint8_t mask[256] = {0};
  const size_t windows = count / 43;
  for (size_t w = 0; w < windows; ++w) {
    const uint8_t* window = literals + w * 43;
    for (int k = 0; k < 10; ++k) mask[window[kOffsets[k]]] |= kBits[k];
  }
  uint32_t counts[16] = {0};
  for (int v = 0; v < 256; ++v) {
    value_class[v] = g_order[mask[v]];
    if (counts[value_class[v]] < 255) ++counts[value_class[v]];
  }
  uint32_t weight[16];
  memcpy(weight, kClassWeight, sizeof(weight));
  int64_t remaining = 43000;
  for (int c = 0; c < 15; ++c) remaining -= int64_t{weight[c]} * counts[c];
  if (counts[15] > 0) {
    const int64_t share = remaining / counts[15];
    weight[15] = static_cast<uint32_t>(share > 1000 ? share : 1000);
  }
  uint32_t top = 0;
  uint32_t covered = 0;
  for (int c = 15; c >= 0; --c) {
    top += weight[c] * counts[c];
    covered += counts[c];
    if (covered >= 32) {
      top -= weight[c] * (covered - 32);
      break;
    }
  }
  uint32_t bottom = 0;
  covered = 0;
  for (int c = 0; c < 16; ++c) {
    bottom += weight[c] * counts[c];
    covered += counts[c];
    if (covered >= 160) {
      bottom -= weight[c] * (covered - 160);
      break;
    }
  }
  return 6 * top + 352 > 10 * bottom;
}

}  // namespace

void EntropyCodeBuilder::FindLimits(const int class_counts[32]) {
  int total = 0;
  bool six_found = false;
  for (int c = 31; c >= 0; --c) {
    const int before = total;
    total += class_counts[c];
    if (!six_found && total >= 32) {
      six_found = true;
      six_class_ = c;
      six_share_ = 32 - before;
    }
    if (total >= 96) {
      eight_class_ = c;
      eight_share_ = c == six_class_ ? 64 : 96 - before;
      return;
    }
  }
}

void EntropyCodeBuilder::ProduceSymbolOrder(const uint8_t value_class[256],
                                            uint16_t codes[256],
                                            uint8_t code_lengths[256]) {
  int six_limit = six_class_;
  int six_left = six_share_;
  int eight_limit = eight_class_;
  int eight_left = eight_share_;
  uint16_t next_six = 0;
  uint16_t next_eight = 0;
  for (int v = 0; v < 256; ++v) {
    const int c = value_class[v];
    if (c >= six_limit && next_six < 32) {
      codes[v] = next_six++;
      code_lengths[v] = 6;
      if (c == six_limit && --six_left == 0) ++six_limit;
    } else if (c >= eight_limit && next_eight < 64) {
      codes[v] = 0x80 + next_eight++;
      code_lengths[v] = 8;
      if (c == eight_limit && --eight_left == 0) ++eight_limit;
    } else {
      codes[v] = static_cast<uint16_t>(0x300 + v);
      code_lengths[v] = 10;
    }
  }
}

size_t Entropy::BuildEntropyCodeBitmask(const uint8_t code_lengths[256],
                                        char* out) {
  uint32_t mask = 0;
  size_t length = 4;
  uint8_t flags[12] = {0};
  int marked = 0;
  for (int s = 0; s < 32; ++s) {
    uint8_t group = 0;
    for (int m = 0; m < 8; ++m) {
      const int v = 8 * s + m;
      if (code_lengths[v] == 10) continue;
      group |= 0x80 >> m;
      if (code_lengths[v] == 6) flags[marked >> 3] |= 0x80 >> (marked & 7);
      ++marked;
    }
    if (group != 0) {
      mask |= 0x80000000u >> s;
      out[length++] = static_cast<char>(group);
    }
  }
  absl::big_endian::Store32(out, mask);
  memcpy(out + length, flags, sizeof(flags));
  length += sizeof(flags);
  const size_t mask_length = length;
  CHECK(mask_length <= kMaxMaskLength);
  return length;
}

char* Entropy::CompressCommands(const uint32_t* commands, size_t count,
                                char* out) {
  BitWriter bits(out);
  for (size_t i = 0; i < count; ++i) WriteCommand(commands[i], &bits);
  return bits.Finish();
}

char* Entropy::Compress(const char* literals, size_t literal_count,
                        const uint32_t* commands, size_t command_count,
                        char* out) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(literals);
  uint8_t value_class[256];
  const bool code = literal_count > 200 &&
                    CodingPays(bytes, literal_count, value_class);

  absl::little_endian::Store16(out, static_cast<uint16_t>(command_count));
  out = CompressCommands(commands, command_count, out + 2);

  if (code) {
    int class_counts[32] = {0};
    for (int v = 0; v < 256; ++v) ++class_counts[value_class[v]];
    EntropyCodeBuilder builder;
    builder.FindLimits(class_counts);
    uint16_t codes[256];
    uint8_t code_lengths[256];
    builder.ProduceSymbolOrder(value_class, codes, code_lengths);
    // A sample can misjudge the data: never code into more than the raw
    // bytes, which also keeps every block within its size bound.
    uint64_t histogram[256] = {0};
    for (size_t i = 0; i < literal_count; ++i) ++histogram[bytes[i]];
    uint64_t total_bits = 0;
    for (int v = 0; v < 256; ++v) total_bits += histogram[v] * code_lengths[v];
    const uint64_t coded_size = 4 + 12 + 32 + (total_bits + 63) / 64 * 8;
    if (coded_size < literal_count) {
      out += BuildEntropyCodeBitmask(code_lengths, out);
      BitWriter stream(out);
      for (size_t i = 0; i < literal_count; ++i) {
        stream.Write(codes[bytes[i]], code_lengths[bytes[i]]);
      }
      return stream.Finish();
    }
  }
  absl::big_endian::Store32(out, 0);
  memcpy(out + 4, literals, literal_count);
  return out + 4 + literal_count;
}

bool DecompressMask(uint32_t mask, const uint8_t* table, LiteralLists* lists) {
  uint8_t marked[96];
  int count = 0;
  for (int s = 0; s < 32; ++s) {
    if ((mask & (0x80000000u >> s)) == 0) continue;
    const uint8_t group = *table++;
    for (int m = 0; m < 8; ++m) {
      if ((group & (0x80 >> m)) == 0) continue;
      if (count == 96) return false;
      marked[count++] = static_cast<uint8_t>(8 * s + m);
    }
  }
  if (count != 96) return false;
  int six = 0;
  int eight = 0;
  for (int i = 0; i < 96; ++i) {
    if (table[i >> 3] & (0x80 >> (i & 7))) {
      if (six == 32) return false;
      lists->six[six++] = marked[i];
    } else {
      if (eight == 64) return false;
      lists->eight[eight++] = marked[i];
    }
  }
  return true;
}

namespace testing {
int ExposeOrder(int i) { return g_order[i]; }
int ExposeKLengthBits(int i) { return kLengthBits[i / 16][i % 16]; }
int ExposeKOffsetBits(int i) { return kOffsetBits[i / 16][i % 16]; }
int ExposeKBitsType(int i) { return kBitsType[i / 16][i % 16]; }
}  // namespace testing

}  // namespace brioko
}  // namespace compression
}  // namespace util
