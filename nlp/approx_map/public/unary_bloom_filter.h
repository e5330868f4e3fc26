// The unary Bloom filter: a key's code is told by how many of the leading
// hash functions hit set bits. With k = false_positive_rate and
// s = misassignment_rate, c leading hits (c >= k) mean code (c - k) / s.
//
// Body after the table header: the array (read as bits), the hash-function
// count H (uint32, block of 4) and H records (block of 24 each).
#ifndef NLP_APPROX_MAP_PUBLIC_UNARY_BLOOM_FILTER_H_
#define NLP_APPROX_MAP_PUBLIC_UNARY_BLOOM_FILTER_H_

#include <cstdint>

#include "nlp/approx_map/public/approx_table.h"

namespace nlp {

class UnaryBloomFilter : public BoundedTable {
 public:
  // The code is not compared with max_code. Keys stored with a code may be
  // answered with a larger one when further bits happen to be set; a
  // bounded query with the stored code as bound answers it exactly.
  bool Query(const uint64_t& key, uint64_t* code) const override;
  // Tests at most k + s·min(bound, max_code) functions, and never more than
  // the table has (a missing function counts as a clear bit).
  bool BoundedQuery(const uint64_t& key, const uint64_t& bound,
                    uint64_t* code) const override;
  // Refuses hash records that could point outside the array.
  bool Load(approx_map::InputReader* reader, int padding_factor) override;

 private:
  // Leading set bits among the first `limit` hash functions.
  uint64_t LeadingHits(uint64_t key, uint64_t limit) const;
  // Found for c >= k, with the code of c.
  bool CodeOfHits(uint64_t hits, uint64_t* code) const;

  // The table's own array, read as bits; null until loaded.
  const ApproxArray* bit_array_ = nullptr;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_UNARY_BLOOM_FILTER_H_
