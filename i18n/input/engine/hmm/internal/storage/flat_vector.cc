#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "util/bits/bits.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

// The bit length of the largest value; N when it is all ones.
template <typename Word>
uint32_t BitWidthFor(Word largest) {
  if (largest == std::numeric_limits<Word>::max()) return sizeof(Word) * 8;
  if (sizeof(Word) == 8) return Bits::Log2Ceiling64(uint64_t{largest} + 1);
  return Bits::Log2Ceiling(static_cast<uint32_t>(largest) + 1);
}

template <typename Word>
Word LowBitsMask(uint32_t width) {
  if (width == 0) return 0;
  return std::numeric_limits<Word>::max() >> (sizeof(Word) * 8 - width);
}

}  // namespace

template <int N>
bool FlatVector<N>::Build(const std::vector<value_type>& values) {
  if (values.size() > std::numeric_limits<uint32_t>::max()) return false;
  const uint32_t count = static_cast<uint32_t>(values.size());
  const value_type largest =
      values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  const uint32_t width = BitWidthFor(largest);

  MemoryChunk words;
  const uint64_t word_bytes = WordBytes(count, width);
  if (word_bytes > 0) {
    if (!words.Resize(word_bytes)) return false;
    char* bytes = words.GetBasePointer();
    if (bytes == nullptr) return false;
    auto or_into_word = [bytes](uint64_t k, value_type bits) {
      value_type word;
      std::memcpy(&word, bytes + k * sizeof(word), sizeof(word));
      word |= bits;
      std::memcpy(bytes + k * sizeof(word), &word, sizeof(word));
    };
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t position = uint64_t{i} * width;
      const uint32_t shift = static_cast<uint32_t>(position % N);
      or_into_word(position / N, values[i] << shift);
      if (shift + width > N) {
        or_into_word(position / N + 1, values[i] >> (N - shift));
      }
    }
  }
  Assign(count, width, words);
  return true;
}

template <int N>
size_t FlatVector<N>::Load(const MemoryChunk& chunk) {
  const char* base = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  uint32_t count = 0;
  uint32_t width = 0;
  if (!buffer_utils::ReadFromPtr(base, size, sizeof(count), &position,
                                 &count) ||
      !buffer_utils::ReadFromPtr(base, size, sizeof(width), &position,
                                 &width) ||
      width > N) {
    return 0;
  }
  MemoryChunk words;
  // The padding after the words must be there too: a load never reports
  // more bytes than the chunk has.
  if (!buffer_utils::GetSubMemoryChunkAligned(chunk, WordBytes(count, width),
                                              8, &position, &words) ||
      position > size) {
    return 0;
  }
  Assign(count, width, words);
  return position;
}

template <int N>
bool FlatVector<N>::Persist(StoragePersisterInterface* persister) const {
  const uint32_t header[2] = {vector_size_, bit_width_};
  return persister != nullptr &&
         persister->Append(header, sizeof(header)) &&
         buffer_utils::PersistAligned(words_, WordBytes(vector_size_,
                                                        bit_width_),
                                      8, persister);
}

template <int N>
uint64_t FlatVector<N>::GetSerializedSizeInBytes() const {
  return 8 + buffer_utils::PaddedSize(WordBytes(vector_size_, bit_width_), 8);
}

template <int N>
void FlatVector<N>::Assign(uint32_t count, uint32_t width,
                           const MemoryChunk& words) {
  vector_size_ = count;
  bit_width_ = width;
  value_mask_ = LowBitsMask<value_type>(width);
  word_chunk_ = words;
  words_ = word_chunk_.GetConstBasePointer();
}

template class FlatVector<32>;
template class FlatVector<64>;

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
