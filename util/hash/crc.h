// Cyclic redundancy checks of any degree from 8 to 128 bits. Values and
// polynomials are two 64-bit words (low, high) in the bit-reflected form: the
// constant term is bit degree-1, the x^(degree-1) coefficient bit 0, x^degree
// implicit. The empty value is the polynomial itself and there is no final
// inversion; stored data depend on these conventions.
//
//   const CRC* crc = CRC::Default(32, 0);
//   uint64_t lo, hi;
//   crc->Empty(&lo, &hi);
//   crc->Extend(&lo, &hi, data, size);
//
// Engines are immutable and may be shared by any number of threads.
#ifndef UTIL_HASH_CRC_H_
#define UTIL_HASH_CRC_H_

#include <array>
#include <cstddef>
#include <cstdint>

class CRC {
 public:
  // The standard polynomials; only the polynomials come from the standards.
  enum CRCName {
    CRC8_ATM = 0,
    CRC8_8D = 1,
    CRC8_ONE_WIRE = 2,
    CRC8_DVB_S2 = 3,
    CRC8_SAE_J1850 = 4,
    CRC10 = 5,
    CRC11_FLEXRAY = 6,
    CRC12 = 7,
    CRC15_CAN = 8,
    CRC16_CCITT = 9,
    CRC16_DNP = 10,
    CRC16_ANSI = 11,
    CRC24_OPENPGP = 12,
    CRC30_CDMA = 13,
    CRC32_IEEE = 14,
    CRC32C = 15,
    CRC32K = 16,
    CRC64_ISO = 17,
    CRC64_ECMA = 18,
  };

  virtual ~CRC();

  // Sets the value to the CRC of no bytes.
  virtual void Empty(uint64_t* lo, uint64_t* hi) const = 0;
  // Extends the value by `length` bytes.
  virtual void Extend(uint64_t* lo, uint64_t* hi, const void* bytes,
                      size_t length) const = 0;
  // Extends the value by n zero bytes, in at most 255 byte steps and 14
  // multiplications.
  virtual void ExtendByZeroes(uint64_t* lo, uint64_t* hi, size_t n) const = 0;
  // Turns the CRC of A into the CRC of A followed by B, given B's CRC and
  // length.
  virtual void Concat(uint64_t* lo, uint64_t* hi, uint64_t b_lo, uint64_t b_hi,
                      size_t b_length) const;
  // A reversible mixing of a value, and its inverse.
  virtual void Scramble(uint64_t* lo, uint64_t* hi) const = 0;
  virtual void Unscramble(uint64_t* lo, uint64_t* hi) const = 0;
  // For the CRC of a window of the engine's roll length, drops the byte
  // leaving at the front and appends the byte entering at the back.
  virtual void Roll(uint64_t* lo, uint64_t* hi, uint8_t leaving,
                    uint8_t entering) const = 0;

  // The cached engine of the degree's default polynomial; never deleted.
  static CRC* Default(int degree, size_t roll_length);
  // The cached engine of a standard polynomial; never deleted.
  static CRC* Standard(CRCName name, size_t roll_length);
  // A new engine owned by the caller.
  static CRC* New(uint64_t lo, uint64_t hi, int degree, size_t roll_length);

 protected:
  CRC() = default;
};

namespace crc_internal {

struct Poly {
  uint64_t lo;
  uint64_t hi;
  int degree;
};

// Indexed by degree; entries 8 to 128 are set.
extern const std::array<Poly, 129> poly_list;

struct StandardPoly {
  CRC::CRCName name;
  Poly poly;
};

extern const std::array<StandardPoly, 19> standard_poly_list;

// The standard table's polynomial of `name`, or null.
const Poly* LookupStandardPolyByName(CRC::CRCName name);

// The default-cache engine at `index` (the degree, or 129 plus a position in
// the standard table) for this polynomial and roll length.
CRC* MakeDefault(int index, const Poly& poly, size_t roll_length);

}  // namespace crc_internal

#endif  // UTIL_HASH_CRC_H_
