// A bit vector with rank and select in the engine's framing: an 8-byte
// length, the LOUDS trie library's bit-vector image, zero padding to 8.
// Loaded vectors are used in place over the chunk, which they keep alive.
//
// The image is made once, on the first Persist or size query: a vector
// changed after that keeps persisting the old image. Readers may share a
// vector; building, and the first Persist or size query, need it alone.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_BIT_VECTOR_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_BIT_VECTOR_H_

#include <cstdint>

#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"
#include "louds_trie/vector/bit_vector.h"

namespace i18n_input {
namespace engine {

class BitVector {
 public:
  BitVector();
  ~BitVector();
  BitVector(const BitVector&) = delete;
  BitVector& operator=(const BitVector&) = delete;

  // The bytes used (8 + the image padded to 8); 0, with the vector
  // unchanged, when the length or the image is missing or refused.
  uint64_t Load(const MemoryChunk& chunk);
  // False for a vector never built nor loaded.
  bool Persist(StoragePersisterInterface* persister) const;
  // 0 for a vector never built nor loaded.
  uint64_t GetSerializedSizeInBytes() const;
  // The image as the library writes it.
  void WriteToMemoryChunk(MemoryChunk* chunk) const;

  // Building: bits, then build with the select samples wanted. False when
  // the vector is loaded (read-only), full (2^32 - 1 bits) or out of
  // memory.
  bool push_back(bool bit);
  bool build(bool enables_select0, bool enables_select1);

  // Queries need a built or loaded vector and, as in the library, an index
  // inside it: bit i < size(), rank1 of i <= size(), select0 of i <
  // num_0s(), select1 of i < num_1s(); outside that they answer 0 (select:
  // size()), as they do when a stored index turns out damaged.
  bool operator[](uint64_t i) const;
  uint64_t rank1(uint64_t i) const;
  uint64_t select0(uint64_t i) const;
  uint64_t select1(uint64_t i) const;

  uint64_t size() const { return bits_.size(); }
  uint64_t num_1s() const { return bits_.num_1s(); }
  uint64_t num_0s() const { return bits_.num_0s(); }
  bool empty() const { return bits_.empty(); }
  // Built or loaded.
  bool usable() const { return usable_; }

 private:
  // Makes the image unless one is held.
  const MemoryChunk& Image() const;

  marisa_quillon::grimoire::vector::BitVector<64> bits_;
  bool usable_;
  bool loaded_;
  // What Load mapped, or the image made on first demand.
  mutable MemoryChunk image_;
};

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_BIT_VECTOR_H_
