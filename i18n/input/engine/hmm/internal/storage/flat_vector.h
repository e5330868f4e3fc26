// A bit-packed vector of unsigned N-bit values (N = 32 or 64) that all share
// the smallest bit width holding the largest one. Element i takes bits
// [i * w, i * w + w) of the words read least-significant bit first; an
// element may straddle two words.
//
// Stored form: uint32 count, uint32 width, the words, zero padding to 8.
// A loaded vector reads its words in place from the chunk it came from.
// Immutable once built or loaded: readers may share it.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_FLAT_VECTOR_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_FLAT_VECTOR_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "absl/log/check.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

template <int N>
class FlatVector {
  static_assert(N == 32 || N == 64, "32- or 64-bit words");

 public:
  using value_type =
      typename std::conditional<N == 64, uint64_t, uint32_t>::type;

  FlatVector() = default;
  explicit FlatVector(const std::vector<value_type>& values) { Build(values); }

  // False, with the contents kept, when the words cannot be allocated or
  // there are 2^32 values or more.
  bool Build(const std::vector<value_type>& values);

  // The bytes used, padding included; 0, with the contents kept, when the
  // chunk is shorter than its header announces or the width exceeds N.
  size_t Load(const MemoryChunk& chunk);

  // Header, words and padding to 8; storage_utils::PersistModelAligned pads
  // further to its alignment.
  bool Persist(StoragePersisterInterface* persister) const;
  uint64_t GetSerializedSizeInBytes() const;

  value_type at(size_t idx) const {
    CHECK_LT(idx, vector_size_);
    if (bit_width_ == 0) return 0;
    const uint64_t position = uint64_t{idx} * bit_width_;
    const uint64_t word = position / N;
    const uint32_t shift = static_cast<uint32_t>(position % N);
    value_type value = WordAt(word) >> shift;
    if (shift + bit_width_ > N) {
      // Two shifts, since a shift by N is undefined.
      value |= (WordAt(word + 1) << 1) << (N - 1 - shift);
    }
    return value & value_mask_;
  }

  uint32_t size() const { return vector_size_; }
  uint32_t bit_width() const { return bit_width_; }

 private:
  // Words may sit at any address in a loaded chunk.
  value_type WordAt(uint64_t k) const {
    value_type word;
    std::memcpy(&word, words_ + k * sizeof(value_type), sizeof(word));
    return word;
  }

  // The bytes of ceil(count * width / N) words.
  static uint64_t WordBytes(uint64_t count, uint64_t width) {
    return (count * width + N - 1) / N * (N / 8);
  }

  void Assign(uint32_t count, uint32_t width, const MemoryChunk& words);

  uint32_t vector_size_ = 0;
  uint32_t bit_width_ = 0;
  value_type value_mask_ = 0;
  MemoryChunk word_chunk_;
  const char* words_ = nullptr;
};

extern template class FlatVector<32>;
extern template class FlatVector<64>;

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_FLAT_VECTOR_H_
