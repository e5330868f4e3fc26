#include "util/coding/bit_encoder.h"

#include <array>
#include <cstring>

#include "absl/log/check.h"

namespace {

constexpr std::array<uint64_t, 65> MakeMasks() {
  std::array<uint64_t, 65> masks{};
  for (int i = 0; i < 64; ++i) masks[i] = (uint64_t{1} << i) - 1;
  masks[64] = ~uint64_t{0};
  return masks;
}

constexpr std::array<uint8_t, 256> MakeLog2() {
  std::array<uint8_t, 256> table{};
  for (int i = 2; i < 256; ++i) table[i] = table[i / 2] + 1;
  return table;
}

// Least-significant-first bits in a byte buffer; just what the start-up check
// needs.
class BitWriter {
 public:
  explicit BitWriter(unsigned char* buffer) : buffer_(buffer) {}
  void Put(uint32_t bits, int n) {
    for (int i = 0; i < n; ++i, ++pos_) {
      if ((bits >> i) & 1) buffer_[pos_ / 8] |= 1 << (pos_ % 8);
    }
  }

 private:
  unsigned char* buffer_;
  size_t pos_ = 0;
};

class BitReader {
 public:
  BitReader(const unsigned char* buffer, size_t bytes)
      : buffer_(buffer), bits_(bytes * 8) {}
  bool GetBit(int* bit) {
    if (pos_ >= bits_) return false;
    *bit = (buffer_[pos_ / 8] >> (pos_ % 8)) & 1;
    ++pos_;
    return true;
  }
  // a one-bits, a zero-bit, then the a bits below the value's leading one.
  bool GetGamma(uint32_t* value) {
    int a = 0, bit;
    while (true) {
      if (!GetBit(&bit)) return false;
      if (bit == 0) break;
      if (++a > BitEncoder::kMaxGammaBits) return false;
    }
    uint64_t low = 0;
    for (int i = 0; i < a; ++i) {
      if (!GetBit(&bit)) return false;
      low |= static_cast<uint64_t>(bit) << i;
    }
    *value = static_cast<uint32_t>((uint64_t{1} << a) | low);
    return true;
  }

 private:
  const unsigned char* buffer_;
  size_t bits_;
  size_t pos_ = 0;
};

struct BitEncoderInit {
  BitEncoderInit() { BitEncoder::Initialize(); }
} bit_encoder_init;

}  // namespace

const std::array<uint64_t, 65> BitEncoder::mask_ = MakeMasks();
const std::array<uint8_t, 256> BitEncoder::log2_table_ = MakeLog2();

uint32_t BitEncoder::gamma_[256];

void BitEncoder::Initialize() {
  for (uint32_t v = 1; v < 256; ++v) {
    const int a = log2_table_[v];
    // a ones, a zero, then the low a bits of v: lowest bit written first.
    const uint32_t ones = (1u << a) - 1;
    const uint32_t low = v & ((1u << a) - 1);
    const uint32_t value = ones | (low << (a + 1));
    CHECK((value & 0xffffff) == value);
    gamma_[v] = value | static_cast<uint32_t>(2 * a + 1) << 24;
  }
  unsigned char buffer[2048];
  memset(buffer, 0, sizeof(buffer));
  BitWriter writer(buffer);
  for (int i = 1; i < 256; ++i) writer.Put(gamma_[i] & 0xffffff, gamma_[i] >> 24);
  BitReader bd(buffer, sizeof(buffer));
  for (uint32_t i = 1; i < 256; ++i) {
    uint32_t v = 0;
    CHECK(bd.GetGamma(&v));
    CHECK(v == i);
  }
}

uint32_t BitEncoder::ReverseBits(int n, uint32_t v) {
  uint32_t reversed = 0;
  for (int i = 0; i < n; ++i) reversed |= ((v >> i) & 1) << (n - 1 - i);
  return reversed;
}

void BitEncoder::UnparseLSBFirst(char* out, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out[i] = ((v >> i) & 1) ? '1' : '0';
  out[n] = '\0';
}
