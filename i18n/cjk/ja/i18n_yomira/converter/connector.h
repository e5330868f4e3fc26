// The connection-cost matrix of the Japanese tokenizer: the cost of a word
// with right id r placed directly before a word with left id l, read in
// place from its image behind a small direct-mapped cache. Each cache slot
// is one atomic word holding both the pair and its cost, so lookups from
// several threads take no lock and never see a pair with another's cost.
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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "absl/status/statusor.h"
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
  int GetTransitionCost(uint16_t rid, uint16_t lid) const {
    if (rid >= rows_.size() || lid >= rows_.size()) return MaxCost();
    const uint32_t key = (uint32_t{rid} << 16) | lid;
    std::atomic<uint64_t>& slot =
        cache_[(3 * uint32_t{rid} + lid) & cache_hash_mask_];
    // Relaxed suffices: the slot is the only shared state, and a slot
    // holds one whole (pair, cost) entry.
    const uint64_t entry = slot.load(std::memory_order_relaxed);
    if (static_cast<uint32_t>(entry >> 32) == key) {
      return static_cast<int>(static_cast<uint32_t>(entry));
    }
    const int cost = LookupCost(rid, lid);
    slot.store(uint64_t{key} << 32 | static_cast<uint32_t>(cost),
               std::memory_order_relaxed);
    return cost;
  }
  // The stored value times the resolution, or the unscaled default cost
  // of `rid` for a pair without one; for an id at or beyond the matrix
  // size, the largest cost a stored value can give.
  int LookupCost(uint16_t rid, uint16_t lid) const;
  int GetResolution() const { return resolution_; }
  // Empties the cache; safe beside lookups.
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
  const uint32_t cache_hash_mask_;
  // Pair (rid << 16 | lid) in the high half, cost in the low half; an
  // empty slot has pair 0xFFFFFFFF, which no id below 0xFFFF gives.
  const std::unique_ptr<std::atomic<uint64_t>[]> cache_;
};

}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_CONVERTER_CONNECTOR_H_
