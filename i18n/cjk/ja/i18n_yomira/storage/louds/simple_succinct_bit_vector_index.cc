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

constexpr int32_t kBitsPerWord = 32;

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

// Position of the r-th (from 1) set bit of `word`, which has at least r.
int32_t SelectInWord(uint32_t word, int32_t r) {
  for (; r > 1; --r) word &= word - 1;  // drop the lowest set bit
  return absl::countr_zero(word);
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
  const int32_t words = length / 4;
  const int32_t block_words = chunk_size_ / 4;
  int32_t total = 0;
  for (int32_t block = 0; block < words; block += block_words) {
    index_.push_back(total);
    const int32_t end = std::min(words, block + block_words);
    for (int32_t w = block; w < end; ++w) total += absl::popcount(Word(w));
  }
  index_.push_back(total);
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
  return true;
}

void SimpleSuccinctBitVectorIndex::Reset() {
  data_ = nullptr;
  length_ = 0;
  index_.clear();
  select0_index_.clear();
  select1_index_.clear();
  select0_step_ = 1;
  select1_step_ = 1;
}

uint32_t SimpleSuccinctBitVectorIndex::Word(int32_t word) const {
  uint32_t value;
  std::memcpy(&value, data_ + static_cast<size_t>(word) * 4, sizeof(value));
  return absl::little_endian::ToHost32(value);
}

bool SimpleSuccinctBitVectorIndex::Get(int32_t pos) const {
  if (pos < 0 || pos >= bit_count()) return false;
  return (static_cast<uint8_t>(data_[pos / 8]) >> (pos % 8)) & 1;
}

int32_t SimpleSuccinctBitVectorIndex::Rank1(int32_t n) const {
  if (index_.empty()) return 0;
  n = std::max(0, std::min(n, bit_count()));
  const int32_t block = n / (chunk_size_ * 8);
  int32_t result = index_[block];
  const int32_t last_word = n / kBitsPerWord;
  for (int32_t w = block * (chunk_size_ / 4); w < last_word; ++w) {
    result += absl::popcount(Word(w));
  }
  const int32_t rest = n % kBitsPerWord;
  if (rest > 0) {
    result += absl::popcount(Word(last_word) & ((uint32_t{1} << rest) - 1));
  }
  return result;
}

template <bool kOnes>
int32_t SimpleSuccinctBitVectorIndex::Select(int32_t n) const {
  if (n < 1 || n > (kOnes ? ones() : zeros())) return -1;
  const std::vector<const int32_t*>& samples =
      kOnes ? select1_index_ : select0_index_;
  const int32_t step = kOnes ? select1_step_ : select0_step_;
  const int32_t* const begin = index_.data();
  const int32_t block_bits = chunk_size_ * 8;
  // The bits of the wanted kind before the block of entry `p`.
  auto before = [&](const int32_t* p) -> int64_t {
    return kOnes ? *p : static_cast<int64_t>(p - begin) * block_bits - *p;
  };
  const size_t s = std::min(static_cast<size_t>(n / step), samples.size() - 2);
  const int32_t* found = std::partition_point(
      samples[s], samples[s + 1],
      [&](const int32_t& entry) { return before(&entry) < n; });
  const int32_t block = static_cast<int32_t>(found - begin) - 1;
  int32_t remaining = n - static_cast<int32_t>(before(begin + block));
  const int32_t words = length_ / 4;
  for (int32_t w = block * (chunk_size_ / 4); w < words; ++w) {
    const uint32_t word = kOnes ? Word(w) : ~Word(w);
    const int32_t count = absl::popcount(word);
    if (count < remaining) {
      remaining -= count;
      continue;
    }
    return w * kBitsPerWord + SelectInWord(word, remaining);
  }
  return -1;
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
