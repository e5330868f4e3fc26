#include "i18n/cjk/ja/i18n_yomira/storage/louds/simple_succinct_bit_vector_index.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "absl/base/internal/endian.h"
#include "absl/log/log.h"
#include "absl/numeric/bits.h"

namespace i18n_yomira {
namespace storage {
namespace louds {
namespace {

constexpr int32_t kBitsPerBlock = 256;
constexpr int32_t kWordsPerBlock = kBitsPerBlock / 64;
// A select hint for every 256th bit of a kind.
constexpr int32_t kSelectHintShift = 8;
// Beyond this many blocks between two hints a select searches them by
// halves rather than in order.
constexpr int32_t kLinearScanBlocks = 8;

constexpr uint64_t kOnesStep8 = 0x0101010101010101ULL;
constexpr uint64_t kMsbsStep8 = 0x80ULL * kOnesStep8;

// entries[b | j << 8]: the position of set bit j (from 0) of byte b.
struct SelectInByteTable {
  constexpr SelectInByteTable() : entries() {
    for (int b = 0; b < 256; ++b) {
      int j = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if ((b >> bit) & 1) entries[b | j++ << 8] = static_cast<uint8_t>(bit);
      }
    }
  }
  uint8_t entries[256 * 8];
};
constexpr SelectInByteTable kSelectInByte;

// Fills `samples` with pointers into `index`: its start, for each k in
// 1 ... `count` the first entry whose count before it (`before`) reaches
// k * `step`, and its end.
template <typename CountBefore>
void BuildSamples(const std::vector<int32_t>& index, size_t count,
                  int32_t step, CountBefore before,
                  std::vector<const int32_t*>* samples) {
  samples->clear();
  samples->reserve(count + 2);
  const int32_t* begin = index.data();
  const int32_t* end = begin + index.size();
  samples->push_back(begin);
  for (size_t k = 1; k <= count; ++k) {
    const int64_t target = static_cast<int64_t>(k) * step;
    samples->push_back(std::partition_point(
        begin, end, [&](const int32_t& entry) {
          return before(&entry - begin, entry) < target;
        }));
  }
  samples->push_back(end);
}

// Position of the r-th (from 1) set bit of `word`, which has at least r:
// the bytes' running counts locate the byte, a table the bit in it.
int32_t SelectInWord(uint64_t word, int32_t r) {
  const uint64_t k = static_cast<uint64_t>(r - 1);
  uint64_t counts = word - ((word >> 1) & 0x5555555555555555ULL);
  counts = (counts & 0x3333333333333333ULL) +
           ((counts >> 2) & 0x3333333333333333ULL);
  counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  const uint64_t running = counts * kOnesStep8;  // byte i: bytes 0 ... i
  // The MSB of byte i is set where the running count is at most k.
  const uint64_t at_most_k =
      ((k * kOnesStep8 | kMsbsStep8) - running) & kMsbsStep8;
  const int place =
      static_cast<int>((((at_most_k >> 7) * kOnesStep8) >> 56) * 8);
  const uint64_t before_byte = ((running << 8) >> place) & 0xFF;
  const uint64_t rank_in_byte = k - before_byte;
  return place + kSelectInByte.entries[((word >> place) & 0xFF) |
                                       rank_in_byte << 8];
}

int32_t StepFor(int32_t total, size_t samples) {
  const int32_t step =
      samples == 0 ? total : static_cast<int32_t>(total / samples);
  return step == 0 ? 1 : step;
}

}  // namespace

bool SimpleSuccinctBitVectorIndex::Init(const char* data, int32_t length,
                                        size_t select0_samples,
                                        size_t select1_samples) {
  if (length < 0 || length > std::numeric_limits<int32_t>::max() / 8) {
    LOG(ERROR) << "bit string length out of range: " << length;
    Reset();
    return false;
  }
  data_ = data;
  length_ = length;
  const int32_t chunk_length = (length + chunk_size_ - 1) / chunk_size_;
  index_.clear();
  index_.reserve(chunk_length + 1);
  ranks_.clear();
  ranks_.reserve(chunk_length + 1);
  const int32_t words = length / 4;
  const int32_t block_words = chunk_size_ / 4;
  int32_t total = 0;
  for (int32_t block = 0; block < words; block += block_words) {
    index_.push_back(total);
    const int32_t end = std::min(words, block + block_words);
    // Counted by 64-bit words (a last odd 32-bit word alone), noting the
    // count before each; words past the string add nothing.
    uint32_t packed = 0;
    for (int32_t k = 0; k < kWordsPerBlock; ++k) {
      packed |= static_cast<uint32_t>(total - index_.back()) << (8 * k);
      const int32_t w = block + 2 * k;
      if (w + 1 < end) {
        total += absl::popcount(Word64(w / 2));
      } else if (w < end) {
        total += absl::popcount(Word(w));
      }
    }
    ranks_.push_back({index_.back(), packed});
  }
  index_.push_back(total);
  ranks_.push_back({total, 0});
  if (static_cast<size_t>(chunk_length) + 1 != index_.size()) {
    LOG(ERROR) << "Check failed: chunk_length + 1 == index->size() ("
               << chunk_length + 1 << " vs. " << index_.size() << ")";
    Reset();
    return false;
  }
  // Rank and select read whole words only: a shorter tail would hold bits
  // they count as zeros but never read.
  if (length % 4 != 0) {
    LOG(ERROR) << "Check failed: length % 4 == 0 (" << length << ")";
    Reset();
    return false;
  }

  const int32_t block_bits = chunk_size_ * 8;
  select0_step_ = StepFor(zeros(), select0_samples);
  BuildSamples(
      index_, select0_samples, select0_step_,
      [block_bits](int64_t j, int32_t ones) { return j * block_bits - ones; },
      &select0_index_);
  select1_step_ = StepFor(total, select1_samples);
  BuildSamples(
      index_, select1_samples, select1_step_,
      [](int64_t, int32_t ones) { return int64_t{ones}; }, &select1_index_);

  BuildSelectHints<false>(&select0_hints_);
  BuildSelectHints<true>(&select1_hints_);
  return true;
}

template <bool kOnes>
void SimpleSuccinctBitVectorIndex::BuildSelectHints(
    std::vector<int32_t>* hints) const {
  // Bits of the kind before block b; past the string's end the count of
  // zeros is too large, which only stops the walks below sooner.
  auto before = [this](int32_t b) -> int64_t {
    return kOnes ? index_[b]
                 : static_cast<int64_t>(b) * kBitsPerBlock - index_[b];
  };
  const int32_t total = kOnes ? ones() : zeros();
  const int32_t last_block =
      std::max<int32_t>(0, static_cast<int32_t>(index_.size()) - 2);
  hints->clear();
  // A short string is scanned whole (the connector's rows, for one).
  if (last_block < kLinearScanBlocks) return;
  hints->reserve((total >> kSelectHintShift) + 2);
  int32_t block = 0;
  for (int64_t target = 1; target <= total;
       target += int64_t{1} << kSelectHintShift) {
    while (before(block + 1) < target) ++block;
    hints->push_back(block);
  }
  hints->push_back(last_block);
}

void SimpleSuccinctBitVectorIndex::Reset() {
  data_ = nullptr;
  length_ = 0;
  index_.clear();
  select0_index_.clear();
  select1_index_.clear();
  ranks_.clear();
  select0_hints_.clear();
  select1_hints_.clear();
  select0_step_ = 1;
  select1_step_ = 1;
}

uint32_t SimpleSuccinctBitVectorIndex::Word(int32_t word) const {
  uint32_t value;
  std::memcpy(&value, data_ + static_cast<size_t>(word) * 4, sizeof(value));
  return absl::little_endian::ToHost32(value);
}

int32_t SimpleSuccinctBitVectorIndex::Rank1(int32_t n) const {
  if (index_.empty()) return 0;
  n = std::max(0, std::min(n, bit_count()));
  const BlockRanks& ranks = ranks_[n / kBitsPerBlock];
  const int32_t word = n / 64;
  int32_t result = ranks.before + static_cast<int32_t>(
                                      (ranks.in_block >> (8 * (word % 4))) &
                                      0xFF);
  const int32_t rest = n % 64;
  if (rest > 0) {
    result += absl::popcount(Word64(word) & ((uint64_t{1} << rest) - 1));
  }
  return result;
}

int32_t SimpleSuccinctBitVectorIndex::OnesFromAcrossWords(int32_t pos) const {
  int32_t count = 0;
  int32_t word = pos / 64;
  uint64_t bits = ~(Word64(word) >> (pos % 64));  // the run's end is a 1
  int32_t available = 64 - pos % 64;
  // Past the string's end the words read as 0, which ends any run.
  while (bits == 0 || absl::countr_zero(bits) >= available) {
    count += available;
    bits = ~Word64(++word);
    available = 64;
  }
  return count + absl::countr_zero(bits);
}

template <bool kOnes>
int32_t SimpleSuccinctBitVectorIndex::Select(int32_t n) const {
  if (n < 1 || n > (kOnes ? ones() : zeros())) return -1;
  // Bits of the kind before block b.
  auto before = [this](int32_t b) -> int64_t {
    return kOnes ? ranks_[b].before
                 : int64_t{b} * kBitsPerBlock - ranks_[b].before;
  };
  const std::vector<int32_t>& hints = kOnes ? select1_hints_ : select0_hints_;
  const size_t k = static_cast<size_t>(n - 1) >> kSelectHintShift;
  // The block of the n-th bit lies in [hints[k], hints[k + 1]], or, without
  // hints, in the few blocks there are.
  int32_t block = hints.empty() ? 0 : hints[k];
  const int32_t last = hints.empty()
                           ? static_cast<int32_t>(ranks_.size()) - 2
                           : hints[k + 1];
  if (last - block > kLinearScanBlocks) {
    int32_t lo = block + 1, hi = last + 1;  // first b with before(b) >= n
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (before(mid) < n) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    block = lo - 1;
  } else {
    while (block < last && before(block + 1) < n) ++block;
  }
  int32_t remaining = n - static_cast<int32_t>(before(block));
  // The word holding it: the number of words 1 ... 3 with fewer bits of
  // the kind before them than `remaining` (the counts only grow).
  const uint32_t in_block = ranks_[block].in_block;
  int32_t w = 0;
  int32_t before_w = 0;
  for (int32_t j = 1; j < kWordsPerBlock; ++j) {
    const int32_t ones = static_cast<int32_t>((in_block >> (8 * j)) & 0xFF);
    const int32_t count = kOnes ? ones : 64 * j - ones;
    if (count < remaining) {
      w = j;
      before_w = count;
    }
  }
  remaining -= before_w;
  const int32_t word = block * kWordsPerBlock + w;
  const uint64_t bits = kOnes ? Word64(word) : ~Word64(word);
  return word * 64 + SelectInWord(bits, remaining);
}

int32_t SimpleSuccinctBitVectorIndex::Select0(int32_t n) const {
  return Select<false>(n);
}

int32_t SimpleSuccinctBitVectorIndex::Select1(int32_t n) const {
  return Select<true>(n);
}

}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira
