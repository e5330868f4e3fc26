// The connection-cost matrix of the Japanese tokenizer: the cost of a word
// with right id r placed directly before a word with left id l, read in
// place from its image behind a small direct-mapped cache.
//
// Image, little-endian: magic 0xCDAB, resolution, rsize, lsize (equal: n),
// n default costs, 2 bytes of padding when n is odd, then n rows. A row:
// compact-bits size, values size (both multiples of 4), the chunk bits
// (ceil(ceil(n / 8) / 32) * 4 bytes: bit k set when byte k of the row's
// n-bit bitmap is not 0), the compact bits (the non-zero bitmap bytes),
// the values (one per set bitmap bit: one byte when resolution is not 1,
// 255 standing for 30000, else two).
#ifndef I18N_CJK_JA_I18N_YOMIRA_CONVERTER_CONNECTOR_H_
#define I18N_CJK_JA_I18N_YOMIRA_CONVERTER_CONNECTOR_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/status/statusor.h"
#include "absl/synchronization/mutex.h"
#include "i18n/cjk/ja/i18n_yomira/storage/louds/simple_succinct_bit_vector_index.h"

namespace i18n_yomira {

class Connector {
 public:
  static constexpr uint16_t kConnectorMagicNumber = 0xCDAB;
  static constexpr int kInvalidCostOneByte = 30000;  // a stored 255

  class Row {
   public:
    Row() = default;
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    bool Init(const char* chunk_bits, int32_t chunk_bits_size,
              const char* compact_bits, int32_t compact_bits_size,
              const char* values, int32_t values_size, bool use_1byte_value);
    // The stored value for left id `lid` (255 of a one-byte value read as
    // 30000); false when the pair has none.
    bool GetValue(uint16_t lid, uint16_t* value) const;

   private:
    storage::louds::SimpleSuccinctBitVectorIndex chunk_bits_index_;
    storage::louds::SimpleSuccinctBitVectorIndex compact_bits_index_;
    const uint8_t* values_ = nullptr;
    int32_t values_size_ = 0;
    bool use_1byte_value_ = false;
  };

  // Parses `size` bytes of `image`, which must outlive the connector.
  // Fails on a wrong magic number, a matrix that is not square, a row
  // size that is not a multiple of 4 or any part lying outside the image.
  // `cache_size` must be a power of two.
  static absl::StatusOr<std::unique_ptr<Connector>> Create(const char* image,
                                                           size_t size,
                                                           int cache_size);
  Connector(const Connector&) = delete;
  Connector& operator=(const Connector&) = delete;
  ~Connector();

  // LookupCost behind the cache; safe from several threads.
  int GetTransitionCost(uint16_t rid, uint16_t lid) const;
  // The stored value times the resolution, or the unscaled default cost
  // of `rid` for a pair without one; for an id at or beyond the matrix
  // size, the largest cost a stored value can give.
  int LookupCost(uint16_t rid, uint16_t lid) const;
  int GetResolution() const { return resolution_; }
  // Empties the cache; not concurrently with lookups.
  void ClearCache();
  // The largest cost a stored value can give.
  int MaxCost() const;
  size_t matrix_size() const { return rows_.size(); }

 private:
  explicit Connector(int cache_size);

  std::vector<std::unique_ptr<Row>> rows_;
  const uint8_t* default_cost_ = nullptr;  // little-endian uint16 per rid
  int resolution_ = 0;
  const int cache_size_;
  const int cache_hash_mask_;
  mutable absl::Mutex mutex_;
  std::unique_ptr<int[]> cache_key_ ABSL_GUARDED_BY(mutex_);
  std::unique_ptr<int[]> cache_value_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_CONVERTER_CONNECTOR_H_
