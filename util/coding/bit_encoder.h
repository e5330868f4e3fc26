// Constant tables of the bit coder, which writes bit strings least
// significant bit first: masks, floor(log2) of a byte and the Elias gamma
// codes of 1 to 255 (built and checked at start-up).
#ifndef UTIL_CODING_BIT_ENCODER_H_
#define UTIL_CODING_BIT_ENCODER_H_

#include <array>
#include <cstdint>

class BitEncoder {
 public:
  static constexpr int kMaxGammaBits = 63;
  static constexpr int kMaxVarIntBits = 64;
  static constexpr int kMaxVarInt64Bits = 128;

  // mask_[i] = 2^i - 1.
  static const std::array<uint64_t, 65> mask_;
  // log2_table_[i] = floor(log2 i); entry 0 is 0.
  static const std::array<uint8_t, 256> log2_table_;
  // Entry v: the gamma code of v in the low 24 bits, its length from bit 24.
  static uint32_t gamma_[256];

  // Fills gamma_ and checks every code by reading it back; run by the
  // module's static initialiser.
  static void Initialize();

  // The low n bits of v in reverse order.
  static uint32_t ReverseBits(int n, uint32_t v);
  // Writes the characters of bits 0 to n-1 of v, lowest first, and a NUL.
  static void UnparseLSBFirst(char* out, uint32_t v, int n);
};

#endif  // UTIL_CODING_BIT_ENCODER_H_
