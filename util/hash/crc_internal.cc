#include "util/hash/crc_internal.h"

#include <cstring>

#include "absl/base/internal/endian.h"
#include "absl/base/internal/raw_logging.h"

namespace crc_internal {
namespace {

using absl::uint128;

uint128 MultiplyByX(uint128 v, uint128 poly) {
  const bool carry = (absl::Uint128Low64(v) & 1) != 0;
  v >>= 1;
  return carry ? v ^ poly : v;
}

uint128 Mask(int degree) {
  return degree == 128 ? ~uint128(0) : (uint128(1) << degree) - 1;
}

// The scrambling constant; engines use its low `degree` bits.
const uint128 kScrambleConstant =
    absl::MakeUint128(0x4F1BBCDCBFA53E0AULL, 0xF9CE60302E76E41BULL);

template <typename Word>
Word Truncate(uint128 v);
template <>
uint32_t Truncate<uint32_t>(uint128 v) {
  return static_cast<uint32_t>(absl::Uint128Low64(v));
}
template <>
uint64_t Truncate<uint64_t>(uint128 v) {
  return absl::Uint128Low64(v);
}
template <>
uint128 Truncate<uint128>(uint128 v) {
  return v;
}

inline uint32_t LowByte(uint32_t v) { return v & 0xFF; }
inline uint32_t LowByte(uint64_t v) { return v & 0xFF; }
inline uint32_t LowByte(uint128 v) { return absl::Uint128Low64(v) & 0xFF; }

// One engine for all three widths. `Word` holds a value; input is read in
// words of kWordBytes bytes. With kInterleave, four streams each take one
// word of every 4-word block, and the word tables advance a word's bytes past
// the other three words of the block; without it (the 128-bit engine, whose
// value is wider than a word) one stream takes word after word and the word
// tables advance by the word alone.
template <typename Word, int kWordBytes, bool kInterleave>
class Engine : public CRCImpl {
 public:
  Engine(uint64_t lo, uint64_t hi, int degree, size_t roll_length)
      : CRCImpl(lo, hi, degree, roll_length) {}

  void Extend(uint64_t* lo, uint64_t* hi, const void* bytes,
              size_t length) const override {
    Word crc = Load(*lo, *hi);
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const uint8_t* const end = p + length;
    // Align to 4 bytes, when the input reaches that far.
    while (p != end && (reinterpret_cast<uintptr_t>(p) & 3) != 0) {
      crc = ByteStep(crc, *p++);
    }
    if (kInterleave) {
      constexpr size_t kBlock = 4 * kWordBytes;
      if (static_cast<size_t>(end - p) >= kBlock) {
        Word s[4];
        for (int k = 0; k < 4; ++k) s[k] = ReadWord(p + k * kWordBytes);
        s[0] ^= crc;
        p += kBlock;
        while (static_cast<size_t>(end - p) >= kBlock) {
          for (int k = 0; k < 4; ++k) {
            s[k] = ReadWord(p + k * kWordBytes) ^ Advance(s[k]);
          }
          p += kBlock;
        }
        // Whole words left: the oldest stream takes each and becomes newest.
        int oldest = 0;
        while (static_cast<size_t>(end - p) >= kWordBytes) {
          s[oldest] = ReadWord(p) ^ Advance(s[oldest]);
          oldest = (oldest + 1) & 3;
          p += kWordBytes;
        }
        crc = s[oldest];
        for (int k = 1; k < 4; ++k) {
          crc = WordOfZeroes(crc) ^ s[(oldest + k) & 3];
        }
        crc = WordOfZeroes(crc);
      }
    } else {
      while (static_cast<size_t>(end - p) >= kWordBytes) {
        crc = Advance(crc ^ ReadWord(p));
        p += kWordBytes;
      }
    }
    while (p != end) crc = ByteStep(crc, *p++);
    Store(crc, lo, hi);
  }

  void ExtendByZeroes(uint64_t* lo, uint64_t* hi, size_t n) const override {
    if ((n & 0xFF) != 0) Extend(lo, hi, zeroes, n & 0xFF);
    uint128 value = absl::MakeUint128(*hi, *lo);
    size_t m = n >> 8;
    for (int k = 0;; ++k) {
      const int d = m & 15;
      if (d != 0) {
        PolyMultiply(&value, zeroes_[15 * k + d - 1], poly(), degree_);
      }
      if (m < 16) break;
      m >>= 4;
    }
    *lo = absl::Uint128Low64(value);
    *hi = absl::Uint128High64(value);
  }

  void Scramble(uint64_t* lo, uint64_t* hi) const override {
    const uint128 mask = Mask(degree_);
    uint128 v = (absl::MakeUint128(*hi, *lo) + kScrambleConstant) & mask;
    v = ((v >> rotation_) | (v << (degree_ - rotation_))) & mask;
    *lo = absl::Uint128Low64(v);
    *hi = absl::Uint128High64(v);
  }

  void Unscramble(uint64_t* lo, uint64_t* hi) const override {
    const uint128 mask = Mask(degree_);
    uint128 v = absl::MakeUint128(*hi, *lo);
    v = ((v << rotation_) | (v >> (degree_ - rotation_))) & mask;
    v = (v - kScrambleConstant) & mask;
    *lo = absl::Uint128Low64(v);
    *hi = absl::Uint128High64(v);
  }

  void Roll(uint64_t* lo, uint64_t* hi, uint8_t leaving,
            uint8_t entering) const override {
    Store(ByteStep(Load(*lo, *hi), entering) ^ roll_[leaving], lo, hi);
  }

 protected:
  void InitTables() override {
    const uint128 p = poly();
    uint128 work[kWordBytes * 256];
    FillWordTable(p, p, 1, work);
    for (int i = 0; i < 256; ++i) byte_table_[i] = Truncate<Word>(work[i]);

    // The first word table advances past the other words of a block.
    Word first = Truncate<Word>(p);
    if (kInterleave) {
      for (int i = 0; i < 3 * kWordBytes; ++i) first = ByteStep(first, 0);
    }
    FillWordTable(p, uint128(first), kWordBytes, work);
    for (int t = 0; t < kWordBytes; ++t) {
      for (int i = 0; i < 256; ++i) {
        word_[t][i] = Truncate<Word>(work[256 * t + i]);
      }
    }

    const int used = FillZeroesTable(p, degree_, work);
    if (!(used <= static_cast<int>(sizeof(zeroes_) / sizeof(zeroes_[0])))) {
      ABSL_RAW_LOG(FATAL, "Check %s failed: %s",
                   "j <= static_cast<int>(ABSL_ARRAYSIZE(this->zeroes_))",
                   "zeroes table too small");
    }
    for (int i = 0; i < used; ++i) zeroes_[i] = work[i];

    FillRollTable(*this, work);
    for (int i = 0; i < 256; ++i) roll_[i] = Truncate<Word>(work[i]);
  }

 private:
  static Word Load(uint64_t lo, uint64_t hi) {
    return Truncate<Word>(absl::MakeUint128(hi, lo));
  }
  static void Store(Word v, uint64_t* lo, uint64_t* hi) {
    const uint128 wide(v);
    *lo = absl::Uint128Low64(wide);
    *hi = absl::Uint128High64(wide);
  }
  static Word ReadWord(const uint8_t* p) {
    if (kWordBytes == 8) return Word(absl::little_endian::Load64(p));
    return Word(absl::little_endian::Load32(p));
  }

  Word ByteStep(Word crc, uint8_t b) const {
    return byte_table_[LowByte(crc ^ Word(b))] ^ (crc >> 8);
  }
  // One word of zero bytes, byte by byte.
  Word WordOfZeroes(Word crc) const {
    for (int i = 0; i < kWordBytes; ++i) crc = ByteStep(crc, 0);
    return crc;
  }
  // The lowest word's bytes go through the word tables, highest byte first;
  // a wider value's other bits move down by a word.
  Word Advance(Word v) const {
    Word out = 0;
    if constexpr (sizeof(Word) > kWordBytes) out = v >> (8 * kWordBytes);
    for (int i = 0; i < kWordBytes; ++i) {
      out ^= word_[kWordBytes - 1 - i][LowByte(v >> (8 * i))];
    }
    return out;
  }

  Word byte_table_[256];
  Word roll_[256];
  uint128 zeroes_[256];
  Word word_[kWordBytes][256];
};

}  // namespace

class CRC32 : public Engine<uint32_t, 4, true> {
 public:
  using Engine::Engine;
};
class CRC64 : public Engine<uint64_t, 8, true> {
 public:
  using Engine::Engine;
};
class CRC128 : public Engine<uint128, 4, false> {
 public:
  using Engine::Engine;
};

const uint8_t zeroes[256] = {};

CRCImpl::CRCImpl(uint64_t lo, uint64_t hi, int degree, size_t roll_length)
    : roll_length_(roll_length),
      degree_(degree),
      rotation_(degree / 2 + 1),
      poly_lo_(lo),
      poly_hi_(hi) {}

CRCImpl::~CRCImpl() {
  if (is_default_) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "!this->is_default_",
                 "default CRC engines are never deleted");
  }
}

void CRCImpl::Empty(uint64_t* lo, uint64_t* hi) const {
  *lo = poly_lo_;
  *hi = poly_hi_;
}

CRCImpl* CRCImpl::NewInternal(uint64_t lo, uint64_t hi, int degree,
                              size_t roll_length) {
  if (!(8 <= degree && degree <= 128)) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "8 <= degree && degree <= 128",
                 "precondition");
  }
  if (!(lo != 0 || hi != 0)) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "lo != 0 || hi != 0",
                 "precondition");
  }
  if (CRCImpl* fast = TryNewCRC32AcceleratedX86ARMCombined(lo, hi, degree)) {
    return fast;
  }
  if (CRCImpl* fast = TryNewCRCHWPolyMul(lo, hi, degree)) return fast;
  CRCImpl* engine;
  if (degree <= 32) {
    engine = new CRC32(lo, hi, degree, roll_length);
  } else if (degree <= 64) {
    engine = new CRC64(lo, hi, degree, roll_length);
  } else {
    engine = new CRC128(lo, hi, degree, roll_length);
  }
  engine->InitTables();
  return engine;
}

void CRCImpl::FillWordTable(uint128 poly, uint128 first, int count,
                            uint128* tables) {
  for (int i = 0; i < count; ++i) {
    uint128* t = tables + 256 * i;
    t[0] = 0;
    t[128] = i == 0 ? first : MultiplyByX(tables[256 * (i - 1) + 1], poly);
    for (int b = 64; b >= 1; b >>= 1) t[b] = MultiplyByX(t[2 * b], poly);
    for (int a = 2; a <= 128; a <<= 1) {
      for (int j = 1; j < a; ++j) t[a + j] = t[a] ^ t[j];
    }
  }
}

int CRCImpl::FillZeroesTable(uint128 poly, int degree, uint128* table) {
  uint128 v = uint128(1) << (degree - 2);  // x
  for (int i = 0; i < 11; ++i) PolyMultiply(&v, v, poly, degree);  // x^2048
  int j = 0;
  for (int k = 0; k < 14; ++k) {
    uint128 power = v;
    for (int d = 1; d <= 15; ++d) {
      table[j++] = power;
      PolyMultiply(&power, v, poly, degree);
    }
    v = power;  // v^16
  }
  if (!(j <= 256)) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "j <= 256",
                 "zeroes table too small");
  }
  return j;
}

void CRCImpl::FillRollTable(const CRCImpl& engine, uint128* table) {
  uint64_t lo, hi;
  engine.Empty(&lo, &hi);
  engine.ExtendByZeroes(&lo, &hi, engine.roll_length_);
  const uint128 empty_rolled = absl::MakeUint128(hi, lo);
  FillWordTable(engine.poly(), empty_rolled, 1, table);
  const uint8_t high_bit = 0x80;
  engine.Empty(&lo, &hi);
  engine.Extend(&lo, &hi, &high_bit, 1);
  engine.ExtendByZeroes(&lo, &hi, engine.roll_length_);
  const uint128 x = absl::MakeUint128(hi, lo);
  for (int i = 0; i < 256; ++i) table[i] ^= x;
}

void PolyMultiply(uint128* a, uint128 b, uint128 poly, int degree) {
  uint128 product = 0;
  // Coefficients of a from x^0 (stored bit degree-1) up.
  for (int bit = degree - 1; bit >= 0; --bit) {
    if (absl::Uint128Low64(*a >> bit) & 1) product ^= b;
    b = MultiplyByX(b, poly);
  }
  *a = product;
}

CRCImpl* TryNewCRC32AcceleratedX86ARMCombined(uint64_t, uint64_t, int) {
  return nullptr;
}
CRCImpl* TryNewCRCHWPolyMul(uint64_t, uint64_t, int) { return nullptr; }
std::vector<CRCImpl*> NewCRC32AcceleratedX86ARMCombinedAll() { return {}; }

}  // namespace crc_internal
