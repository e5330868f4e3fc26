// The table-driven engines behind CRC: CRC32 for degrees 8 to 32, CRC64 for
// 33 to 64 and CRC128 for 65 to 128. Each builds, once per polynomial and
// roll length, a byte table, word tables for several words per step, powers
// of x for runs of zero bytes and a roll table. Every result equals the
// byte-at-a-time definition in crc.h.
#ifndef UTIL_HASH_CRC_INTERNAL_H_
#define UTIL_HASH_CRC_INTERNAL_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "absl/numeric/int128.h"
#include "util/hash/crc.h"

namespace crc_internal {

// At least 255 zero bytes, for short runs of ExtendByZeroes.
extern const uint8_t zeroes[256];

class CRCImpl : public CRC {
 public:
  ~CRCImpl() override;

  // A new engine; fatal for a degree outside 8 to 128 or a zero polynomial.
  static CRCImpl* NewInternal(uint64_t lo, uint64_t hi, int degree,
                              size_t roll_length);

  void Empty(uint64_t* lo, uint64_t* hi) const override;

  // Table builders, in 128-bit arithmetic. `tables` holds count × 256
  // entries: table i starts at tables[256 * i].
  static void FillWordTable(absl::uint128 poly, absl::uint128 first, int count,
                            absl::uint128* tables);
  // Entry 15k + d - 1 is x^(2048 · d · 16^k); returns the entries filled.
  static int FillZeroesTable(absl::uint128 poly, int degree,
                             absl::uint128* table);
  static void FillRollTable(const CRCImpl& engine, absl::uint128* table);

  bool is_default() const { return is_default_; }
  int degree() const { return degree_; }

 protected:
  CRCImpl(uint64_t lo, uint64_t hi, int degree, size_t roll_length);
  virtual void InitTables() = 0;

  absl::uint128 poly() const { return absl::MakeUint128(poly_hi_, poly_lo_); }

 private:
  friend CRC* MakeDefault(int, const Poly&, size_t);

  bool is_default_ = false;
  CRCImpl* next_ = nullptr;

 protected:
  const size_t roll_length_;
  const int degree_;
  const int rotation_;
  const uint64_t poly_lo_;
  const uint64_t poly_hi_;
};

// a := a · b modulo the polynomial of the given degree.
void PolyMultiply(absl::uint128* a, absl::uint128 b, absl::uint128 poly,
                  int degree);

// Hooks for hardware-accelerated engines; none exists here.
CRCImpl* TryNewCRC32AcceleratedX86ARMCombined(uint64_t lo, uint64_t hi,
                                              int degree);
CRCImpl* TryNewCRCHWPolyMul(uint64_t lo, uint64_t hi, int degree);
std::vector<CRCImpl*> NewCRC32AcceleratedX86ARMCombinedAll();

}  // namespace crc_internal

#endif  // UTIL_HASH_CRC_INTERNAL_H_
