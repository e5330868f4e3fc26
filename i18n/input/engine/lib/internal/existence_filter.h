// A Bloom filter over 64-bit keys (fingerprints of words): `num_hashes`
// probes per key, each the key modulo the bit length, the key rotated right
// by 8 bits between probes.
//
// Stored form, each part zero-padded to a multiple of 8: num_hashes
// (uint32), the bit length (uint64), then the bits behind a uint64 byte
// count (bit i in byte i / 8 at bit i % 8, least significant first). A
// loaded filter owns a private copy of its bits, so Insert may set more.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_EXISTENCE_FILTER_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_EXISTENCE_FILTER_H_

#include <cstddef>
#include <cstdint>

#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {

class ExistenceFilter {
 public:
  ExistenceFilter() = default;
  // Shares nothing writable: an initialised copy with bits takes a private
  // copy of them.
  ExistenceFilter(const ExistenceFilter& other);
  ExistenceFilter& operator=(const ExistenceFilter&) = delete;

  // `bytes` zero bytes of bits, `bytes` * 8 of them probed.
  void Initialize(int num_hashes, size_t bytes);
  // The fewest bits for `expected_entries` at the false-positive rate, with
  // a byte count that is no multiple of 3, 5 or 17 nor a power of two.
  // False, the filter unchanged, for a negative count, a rate outside
  // (0, 1) or bits that cannot be allocated.
  bool InitializeWithOptimalParameters(int expected_entries,
                                       double false_positive_rate);

  // The bytes used, 0 (logged) when a part is missing or the bit length
  // does not fit the bits stored.
  size_t Load(const MemoryChunk& chunk);
  bool Persist(StoragePersisterInterface* persister) const;
  size_t GetSerializedSizeInBytes() const;

  // Always true without probes (num_hashes below 1).
  bool Exists(uint64_t key) const;
  void Insert(uint64_t key);

  bool initialized() const { return initialized_; }
  int32_t num_hashes() const { return num_hashes_; }
  uint64_t bit_length() const { return bit_length_; }

 private:
  // Probes after the eighth repeat the first eight: the rotation by 8 bits
  // comes back to the key.
  int ProbeCount() const;

  bool initialized_ = false;
  int32_t num_hashes_ = 0;
  uint64_t bit_length_ = 0;
  MemoryChunk bits_chunk_;
  uint8_t* bits_ = nullptr;
};

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_EXISTENCE_FILTER_H_
