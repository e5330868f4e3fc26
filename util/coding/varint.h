// Base-128 variable-length integers (the protocol-buffer varint): 7-bit
// groups, least significant first, bit 7 set on every byte but the last.
// A 32-bit value takes at most 5 bytes and a 64-bit value at most 10.
#ifndef UTIL_CODING_VARINT_H_
#define UTIL_CODING_VARINT_H_

#include <cstdint>
#include <string>

namespace util {
namespace coding {
class TwoValuesVarint;
}  // namespace coding
}  // namespace util

class Varint {
 public:
  static constexpr int kMax32 = 5;
  static constexpr int kMax64 = 10;

  // Bytes needed to encode `v`.
  static int Length32(uint32_t v) { return Length64(v); }
  static int Length64(uint64_t v) {
    return ((63 - __builtin_clzll(v | 1)) * 9 + 73) / 64;
  }

  // Write `v` at `p` (room for kMax32 / kMax64 bytes) and return the
  // position after the last byte written.
  static char* Encode32(char* p, uint32_t v);
  static char* Encode64(char* p, uint64_t v);

  static void Append32(std::string* s, uint32_t v) {
    if (v < 128 && s->size() < s->capacity()) {
      s->push_back(static_cast<char>(v));
    } else {
      Append32Slow(s, v);
    }
  }
  static void Append64(std::string* s, uint64_t v) {
    if (v < 128 && s->size() < s->capacity()) {
      s->push_back(static_cast<char>(v));
    } else {
      Append64Slow(s, v);
    }
  }
  static void Append32Slow(std::string* s, uint32_t v);
  static void Append64Slow(std::string* s, uint64_t v);

  // Decode a complete varint at `p`; return the position after it, or null
  // when it is malformed (too long or overflowing). The caller guarantees
  // that the bytes are there.
  static const char* Parse32(const char* p, uint32_t* v) {
    uint8_t b = static_cast<uint8_t>(*p);
    if (b < 128) {
      *v = b;
      return p + 1;
    }
    return Parse32Fallback(p, v);
  }
  static const char* Parse64(const char* p, uint64_t* v) {
    uint8_t b = static_cast<uint8_t>(*p);
    if (b < 128) {
      *v = b;
      return p + 1;
    }
    return Parse64Fallback(p, v);
  }
  static const char* Parse32Fallback(const char* p, uint32_t* v);
  static const char* Parse64Fallback(const char* p, uint64_t* v);

  // As Parse32/Parse64, but never reads at or past `limit`: null when the
  // value runs into the limit or is malformed.
  static const char* Parse32WithLimit(const char* p, const char* limit,
                                      uint32_t* v);
  static const char* Parse64WithLimit(const char* p, const char* limit,
                                      uint64_t* v);

  // Parse the value whose last byte is just before `end`, never reading
  // before `begin`; return the position of its first byte, or null.
  static const char* Parse32BackwardSlow(const char* end, const char* begin,
                                         uint32_t* v);
  static const char* Parse64BackwardSlow(const char* end, const char* begin,
                                         uint64_t* v);
  static const char* Skip32BackwardSlow(const char* end, const char* begin);
  static const char* Skip64BackwardSlow(const char* end, const char* begin);

  static void EncodeTwo32Values(std::string* s, uint32_t x, uint32_t y);
};

namespace util {
namespace coding {

// Two unsigned integers packed into one varint by interleaving their 4-bit
// groups: byte i of the packed number is (nibble i of y) << 4 | (nibble i of
// x), so a pair of small values shares one byte.
class TwoValuesVarint {
 public:
  static void Encode32(std::string* s, uint32_t x, uint32_t y);
  static void Encode64(std::string* s, uint64_t x, uint64_t y);

  // Return the position after the value, or null when it is malformed.
  static const char* Decode32(const char* p, uint32_t* x, uint32_t* y) {
    uint8_t b = static_cast<uint8_t>(*p);
    if (b < 128) {
      *x = b & 0x0F;
      *y = b >> 4;
      return p + 1;
    }
    return Decode32Slow(p, x, y);
  }
  static const char* Decode64(const char* p, uint64_t* x, uint64_t* y) {
    uint8_t b = static_cast<uint8_t>(*p);
    if (b < 128) {
      *x = b & 0x0F;
      *y = b >> 4;
      return p + 1;
    }
    return Decode64Slow(p, x, y);
  }
  static const char* Decode32Slow(const char* p, uint32_t* x, uint32_t* y);
  static const char* Decode64Slow(const char* p, uint64_t* x, uint64_t* y);

  // Never read at or past `limit`; null when the value runs into it.
  static const char* Decode32WithLimit(const char* p, const char* limit,
                                       uint32_t* x, uint32_t* y);
  static const char* Decode64WithLimit(const char* p, const char* limit,
                                       uint64_t* x, uint64_t* y);
};

}  // namespace coding
}  // namespace util

#endif  // UTIL_CODING_VARINT_H_
