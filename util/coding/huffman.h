// Length-limited Huffman codes: code lengths from symbol frequencies, the
// canonical code table for an encoder, and a small verified saved form
// (magic, N, N length bytes, checksum).
#ifndef UTIL_CODING_HUFFMAN_H_
#define UTIL_CODING_HUFFMAN_H_

#include <cstdint>
#include <memory>
#include <vector>

// One word per symbol: the code length in bits 27 to 31 and the code,
// bit-reversed for least-significant-first output, in the low bits.
class TableEncoder {
 public:
  int num_symbols() const { return num_symbols_; }
  uint32_t entry(int symbol) const { return table_[symbol]; }
  static int Length(uint32_t entry) { return entry >> 27; }
  static uint32_t Code(uint32_t entry) { return entry & ((1u << 27) - 1); }

 private:
  friend class HuffmanCode;
  int num_symbols_ = 0;
  std::unique_ptr<uint32_t[]> table_;
};

class HuffmanCode {
 public:
  static constexpr uint32_t kMagicNumber = 0x7AF663FB;
  static constexpr int kMaxLength = 27;

  // Code lengths of at most max_length bits for N symbols with these
  // frequencies; frequencies are halved until the lengths fit.
  static HuffmanCode* Create(const int* freqs, int N, int max_length);
  // The same from (symbol, count) pairs; symbols without a pair, and counts
  // below 2, weigh 1.
  static HuffmanCode* CreateFromFreqCountPairs(const int* pairs, int num_pairs,
                                               int num_symbols, int max_length);
  // Reads a saved code; null for data that is not one (too short, wrong
  // magic, bad count or length, checksum mismatch). On success sets
  // *bytes_used to 12 + N.
  static HuffmanCode* Restore(const char* data, int size, int* bytes_used);

  // Appends the saved form to `out`.
  void Save(std::vector<char>* out) const;
  // Fills `table` with the canonical code of these lengths.
  void InitializeEncoder(TableEncoder* table) const;
  // Prints the lengths to standard output.
  void Dump(const char* name) const;

  int num_symbols() const { return num_symbols_; }
  int length(int symbol) const { return lengths_[symbol]; }

 private:
  HuffmanCode(int num_symbols, std::unique_ptr<int32_t[]> lengths)
      : num_symbols_(num_symbols), lengths_(std::move(lengths)) {}

  int32_t num_symbols_;
  std::unique_ptr<int32_t[]> lengths_;
};

#endif  // UTIL_CODING_HUFFMAN_H_
