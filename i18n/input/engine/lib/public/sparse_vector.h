// Values for a sparse subset of the indexes 0..n-1: a rank bit vector marks
// the present indexes, and their values lie back to back in index order,
// all of one element size. A lookup is a bit test and a rank count.
//
// Instances: SparseVector<unsigned short> (element size 2) and
// SparseVector<MemoryChunk> (chunks of one common length, 0 allowed; a
// lookup gives a window of the values, no copy).
//
// Stored form: the bit vector (8-byte length, image, padding to 8), the
// values as an 8-byte length, the bytes and padding to 8, then the uint32
// element size, unpadded. Immutable once built or loaded: readers may share
// it.
#ifndef I18N_INPUT_ENGINE_LIB_PUBLIC_SPARSE_VECTOR_H_
#define I18N_INPUT_ENGINE_LIB_PUBLIC_SPARSE_VECTOR_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "i18n/input/engine/lib/internal/bit_vector.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {

template <typename T>
class SparseVector {
 public:
  // Empty and not loaded.
  SparseVector();
  // Loaded, over `presence` (built with rank support) and `values` (shared).
  SparseVector(uint32_t element_size, std::unique_ptr<BitVector> presence,
               const MemoryChunk& values);
  ~SparseVector();
  SparseVector(const SparseVector&) = delete;
  SparseVector& operator=(const SparseVector&) = delete;

  // The items may come in any order. Null when two share an index, when an
  // index reaches the bit vector's limit of 2^32 - 1 bits, when chunks
  // differ in length ("The size of all memory chunk objects must be
  // identical") or when memory runs out.
  static std::unique_ptr<SparseVector> Build(
      const std::vector<std::pair<uint64_t, T>>& items);

  // False, with nothing appended, for a vector not loaded; a failed append
  // leaves what was appended before it.
  bool Persist(StoragePersisterInterface* persister) const;
  // The bytes used; 0, with the vector left not loaded, when a part is
  // missing or short, also when the values hold fewer than (present
  // elements) x (element size) bytes.
  size_t Load(const MemoryChunk& chunk);

  // False when the index is absent, or when damaged stored values do not
  // reach its element.
  bool Get(uint64_t index, T* value) const;

  bool loaded() const { return loaded_; }
  uint32_t element_size() const { return element_size_; }
  const BitVector& presence() const { return *presence_; }

 private:
  bool loaded_ = false;
  uint32_t element_size_ = 0;
  std::unique_ptr<BitVector> presence_;
  MemoryChunk values_;
  const char* value_bytes_ = nullptr;
};

extern template class SparseVector<unsigned short>;
extern template class SparseVector<MemoryChunk>;

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_PUBLIC_SPARSE_VECTOR_H_
