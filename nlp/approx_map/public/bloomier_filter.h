// Bloomier filters: a key's code is the XOR of three array cells and a
// fingerprint of the key, masked; codes above max_code mean "not stored".
//
// Body after the table header (each block followed by filler): the array;
// the hash-function count H (uint32, block of 4); H records a, b, p (three
// u64, block of 24 each); the fingerprint record (block of 24);
// fingerprint_mask (u64, block of 8); for subtype 4 max_table_index_bits_
// (int32, block of 4).
#ifndef NLP_APPROX_MAP_PUBLIC_BLOOMIER_FILTER_H_
#define NLP_APPROX_MAP_PUBLIC_BLOOMIER_FILTER_H_

#include <cstdint>
#include <memory>

#include "nlp/approx_map/public/approx_table.h"

namespace nlp {

// Subtype 1: three hash functions, cells read word by word.
class BloomierFilter : public BoundedTable {
 public:
  BloomierFilter() : BloomierFilter("BloomierFilter", false) {}

  bool Query(const uint64_t& key, uint64_t* code) const override;
  // Shifts the rate and the fingerprint mask right by n, once.
  bool IncreaseFalsePositiveRate(int n) override;
  // Also refuses hash records that could point outside the array.
  bool Load(approx_map::InputReader* reader, int padding_factor) override;

  // A new empty table of the subtype (1-4), or null.
  static std::unique_ptr<BloomierFilter> GetBloomierFilter(int subtype);

  const UniversalHash& fingerprint_hash() const { return fingerprint_hash_; }
  uint64_t fingerprint_mask() const { return fingerprint_mask_; }

 protected:
  // name: the kind in warnings; one_hash: the queries derive all three
  // positions from hash record 0.
  BloomierFilter(const char* name, bool one_hash)
      : name_(name), one_hash_(one_hash) {}

  UniversalHash fingerprint_hash_;
  uint64_t fingerprint_mask_ = 0;
  // Set by a complete load; queries of a table without one find nothing.
  bool ready_ = false;

 private:
  const char* const name_;
  const bool one_hash_;
};

// Subtype 2: the same answers, cells read with one unaligned load each.
class FastBloomierFilter : public BloomierFilter {
 public:
  FastBloomierFilter() : FastBloomierFilter("FastBloomierFilter", false) {}

  bool Query(const uint64_t& key, uint64_t* code) const override;
  // Needs a fast array (type word 2).
  bool Load(approx_map::InputReader* reader, int padding_factor) override;

 protected:
  FastBloomierFilter(const char* name, bool one_hash)
      : BloomierFilter(name, one_hash) {}

  // The table's own array, typed; null until loaded.
  const FastApproxVarWidthArray* fast_array_ = nullptr;
};

// Subtype 3: one hash split three ways (UniversalHash::ThreeWay); the array
// holds at least p + 65,535 cells.
class FastOneHashBloomierFilter : public FastBloomierFilter {
 public:
  FastOneHashBloomierFilter()
      : FastOneHashBloomierFilter("FastOneHashBloomierFilter") {}

  bool Query(const uint64_t& key, uint64_t* code) const override;

 protected:
  explicit FastOneHashBloomierFilter(const char* name)
      : FastBloomierFilter(name, true) {}

  // The key's code for fingerprint f; only on a loaded table.
  bool QueryWithFingerprint(uint64_t key, uint64_t fingerprint,
                            uint64_t* code) const {
    const UniversalHash::ThreeWayPositions at = hash_funcs_[0].ThreeWay(key);
    *code = (fast_array_->ReadFast(at.first) ^
             fast_array_->ReadFast(at.second) ^
             fast_array_->ReadFast(at.third) ^ fingerprint) &
            fingerprint_mask_;
    return *code <= max_code_;
  }
};

// Subtype 4: as subtype 3 with the key's bits from bit 10 on as fingerprint.
class FastOneHashUseHighBitsBloomierFilter : public FastOneHashBloomierFilter {
 public:
  FastOneHashUseHighBitsBloomierFilter()
      : FastOneHashBloomierFilter("FastOneHashUseHighBitsBloomierFilter") {}

  bool Query(const uint64_t& key, uint64_t* code) const override;
  bool Load(approx_map::InputReader* reader, int padding_factor) override;

  // Loaded and kept; no query reads it.
  int32_t max_table_index_bits() const { return max_table_index_bits_; }

 private:
  int32_t max_table_index_bits_ = 0;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_BLOOMIER_FILTER_H_
