// The entropy stage of the block compressor: the bit codes of commands,
// the per-block choice between raw and coded literals, the 6/8/10-bit
// literal code with its table, and the bit streams they are written in.
//
// Bit streams are 64-bit words stored little-endian whose bits are used
// from the most significant end; the last word is padded with zero bits.
#ifndef UTIL_COMPRESSION_BRIOKO_INTERNAL_ENTROPY_H_
#define UTIL_COMPRESSION_BRIOKO_INTERNAL_ENTROPY_H_

#include <cstddef>
#include <cstdint>

namespace util {
namespace compression {
namespace brioko {

// Command words as the matcher writes and the decoder produces them: a
// literal run is its length; a copy is D | (L << 24) | kCopyFlag.
constexpr uint32_t kCopyFlag = 0x800000;
inline bool IsCopy(uint32_t command) { return (command & kCopyFlag) != 0; }
inline uint32_t CopyLength(uint32_t command) { return command >> 24; }
inline uint32_t CopyDistance(uint32_t command) { return command & 0x1FFFF; }

// Copy types 0 to 7 as the decoder reads them (0 and 1 are literal runs).
extern const uint8_t kTypeLengthBits[8];
extern const uint8_t kTypeDistanceBits[8];
extern const uint8_t kTypeLengthBase[8];

// The encoder's choice by length class (rows: floor(log2 L) 2 to 6) and
// distance class (columns: floor(log2((D - 1) | 1))).
extern const uint8_t kBitsType[5][16];
extern const uint8_t kLengthBits[5][16];  // length and distance field bits
extern const uint8_t kOffsetBits[5][16];  // distance field bits
extern const uint8_t kLengthPlus[5];

// Literal classes: a 5-bit sample mask to a class 0 to 15, and the expected
// occurrences per 43000 bytes of a byte value of each class.
extern const uint8_t g_order[32];
extern const uint32_t kClassWeight[16];

// The 96 byte values with short literal codes, in increasing order.
struct LiteralLists {
  uint8_t six[32];    // 6-bit codes
  uint8_t eight[64];  // 8-bit codes
};

// Assigns the literal codes of a block from the classes of its byte values.
class EntropyCodeBuilder {
 public:
  // `class_counts[c]`: the number of byte values of class c (0 to 31).
  void FindLimits(const int class_counts[32]);
  // Code of every byte value: 6-bit 0..31, 8-bit 0x80..0xBF, 10-bit
  // 0x300 + value; ties within a class go to the smaller value.
  void ProduceSymbolOrder(const uint8_t value_class[256], uint16_t codes[256],
                          uint8_t code_lengths[256]);

 private:
  int six_class_ = 0;
  int six_share_ = 0;
  int eight_class_ = 0;
  int eight_share_ = 0;
};

class Entropy {
 public:
  // Writes one block (command count, command stream, literal mask, raw
  // literals or code table and literal stream) at `out`; returns its end.
  static char* Compress(const char* literals, size_t literal_count,
                        const uint32_t* commands, size_t command_count,
                        char* out);
  // Writes the command stream; returns its end.
  static char* CompressCommands(const uint32_t* commands, size_t count,
                                char* out);
  // Writes the code table for the codes' lengths (6, 8 or 10); returns its
  // length.
  static size_t BuildEntropyCodeBitmask(const uint8_t code_lengths[256],
                                        char* out);
};

// Reads the code table after a non-zero mask; false unless it marks 96
// values of which 32 have 6-bit codes. `table` holds popcount(mask) + 12
// bytes.
bool DecompressMask(uint32_t mask, const uint8_t* table, LiteralLists* lists);

// Reads bits from the most significant end of little-endian 64-bit words
// that `next_word` supplies; a word it cannot supply reads as zero bits
// and sets failed().
template <typename WordSource>
class BitReader {
 public:
  explicit BitReader(WordSource* words) : words_(words) {}

  // 1 to 32 bits.
  uint32_t Read(int n) {
    if (n <= left_) {
      const uint32_t v = static_cast<uint32_t>(window_ >> (64 - n));
      window_ <<= n;
      left_ -= n;
      return v;
    }
    const int need = n - left_;
    const uint64_t high = left_ == 0 ? 0 : window_ >> (64 - left_);
    uint64_t word = 0;
    if (!words_->NextWord(&word)) failed_ = true;
    const uint32_t v =
        static_cast<uint32_t>((high << need) | (word >> (64 - need)));
    window_ = word << need;
    left_ = 64 - need;
    return v;
  }

  bool failed() const { return failed_; }

 private:
  WordSource* const words_;
  uint64_t window_ = 0;
  int left_ = 0;
  bool failed_ = false;
};

// Decodes `count` commands into `commands`; false when the stream ends
// early.
template <typename WordSource>
bool DecompressCommands(BitReader<WordSource>* bits, size_t count,
                        uint32_t* commands) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t type = bits->Read(3);
    if (type < 2) {
      const uint32_t v = (type << 5) | bits->Read(5);
      commands[i] = v <= 52 ? v + 1 : bits->Read(static_cast<int>(v) - 47) + 1;
    } else {
      const uint32_t length =
          bits->Read(kTypeLengthBits[type]) + kTypeLengthBase[type];
      const uint32_t distance = bits->Read(kTypeDistanceBits[type]) + 1;
      commands[i] = distance | (length << 24) | kCopyFlag;
    }
  }
  return !bits->failed();
}

// One literal byte of the coded literal stream.
template <typename WordSource>
uint8_t DecodeLiteral(BitReader<WordSource>* bits, const LiteralLists& lists) {
  const uint32_t p = bits->Read(6);
  if (p < 32) return lists.six[p];
  if (p < 48) return lists.eight[((p - 32) << 2) | bits->Read(2)];
  return static_cast<uint8_t>(((p - 48) << 4) | bits->Read(4));
}

namespace testing {
int ExposeOrder(int i);
int ExposeKLengthBits(int i);
int ExposeKOffsetBits(int i);
int ExposeKBitsType(int i);
}  // namespace testing

}  // namespace brioko
}  // namespace compression
}  // namespace util

#endif  // UTIL_COMPRESSION_BRIOKO_INTERNAL_ENTROPY_H_
