// A plain array of 8- or 16-bit labels read in place from a chunk. Stored
// form: uint64 byte length, the little-endian elements, zero padding to 8.
// Nothing here writes one; model files bring them.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SIMPLE_ARRAY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SIMPLE_ARRAY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "absl/log/check.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

template <typename T>
class SimpleArray {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2, "8- or 16-bit elements");

 public:
  using value_type = T;

  // The bytes used, padding included; 0, with the contents kept and "Failed
  // to read edge chunk." logged, when the chunk is shorter than announced.
  size_t Load(const MemoryChunk& chunk);

  // Callers keep their indexes below size() through other structures.
  T operator[](size_t i) const {
    DCHECK_LT(i, size_);
    T value;
    // Elements may sit at any address in a loaded chunk.
    std::memcpy(&value, elements_ + i * sizeof(T), sizeof(T));
    return value;
  }

  // The stored byte length divided by the element size.
  size_t size() const { return size_; }

 private:
  const char* elements_ = nullptr;
  MemoryChunk element_chunk_;
  size_t size_ = 0;
};

extern template class SimpleArray<unsigned char>;
extern template class SimpleArray<unsigned short>;

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SIMPLE_ARRAY_H_
