// Approximate tables answer the code stored for a 64-bit key with a few hash
// functions over a compact array, without storing the keys; keys that were
// not stored may be answered too, at the false-positive rate fixed when the
// table was built.
//
// Stored form of one table (little-endian; each block followed by filler):
//   type int32 (an ApproxParams.Implementation value), subtype int32    8
//   false_positive_rate, false_negative_rate, misassignment_rate int32,
//   num_keys u64, max_code u64                                         28
//   body by type: Bloomier filters (type 0, subtypes 1-4), the unary Bloom
//   filter (type 2), the test table (type 4); see the classes.
// A table set is a table count N (uint32, block of 4) followed N times by a
// table index (uint32, block of 4, each of 0 … N − 1 once) and that table.
#ifndef NLP_APPROX_MAP_PUBLIC_APPROX_TABLE_H_
#define NLP_APPROX_MAP_PUBLIC_APPROX_TABLE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "nlp/approx_map/public/approx_array.h"
#include "nlp/approx_map/public/universal_hash.h"

namespace nlp {
namespace approx_map {
class InputReader;
}  // namespace approx_map

class ApproxTable {
 public:
  ApproxTable() = default;
  ApproxTable(const ApproxTable&) = delete;
  ApproxTable& operator=(const ApproxTable&) = delete;
  virtual ~ApproxTable();

  // Writes only *code; found or not.
  virtual bool Query(const uint64_t& key, uint64_t* code) const = 0;
  // Raises the false-positive rate right after loading; false unless the
  // kind allows it.
  virtual bool IncreaseFalsePositiveRate(int n);
  virtual bool Load(approx_map::InputReader* reader, int padding_factor) = 0;
  // The common load steps.
  virtual bool LoadHeader(approx_map::InputReader* reader, int padding_factor);
  virtual bool LoadApproxArray(approx_map::InputReader* reader,
                               int padding_factor);
  virtual bool LoadHashFuncs(approx_map::InputReader* reader,
                             int padding_factor);

  // Reads the type, the subtype and the table of that kind; null on failure.
  static std::unique_ptr<ApproxTable> LoadApproxTable(
      approx_map::InputReader* reader, int padding_factor);

  int32_t false_positive_rate() const { return false_positive_rate_; }
  int32_t false_negative_rate() const { return false_negative_rate_; }
  int32_t misassignment_rate() const { return misassignment_rate_; }
  uint64_t num_keys() const { return num_keys_; }
  uint64_t max_code() const { return max_code_; }
  const ApproxArray* approx_array() const { return approx_array_.get(); }
  const std::vector<UniversalHash>& hash_funcs() const { return hash_funcs_; }

 protected:
  // The first steps of the Bloomier and unary Bloom filter loads, each
  // failure reported.
  bool LoadHeaderArrayAndHashFuncs(approx_map::InputReader* reader,
                                   int padding_factor);
  // Refuses hash records that could point outside the array: the table
  // needs num_used records, and each of them 0 < p <= addresses_ - window.
  bool HashRangesFit(absl::string_view table_name, size_t num_used,
                     uint64_t window) const;

  int32_t false_positive_rate_ = 0;
  int32_t false_negative_rate_ = 0;
  int32_t misassignment_rate_ = 0;
  bool rate_raised_ = false;
  uint64_t num_keys_ = 0;
  uint64_t max_code_ = 0;
  std::unique_ptr<ApproxArray> approx_array_;
  std::vector<UniversalHash> hash_funcs_;
};

// Tables that never miss a stored key.
class OneSidedTable : public ApproxTable {};

// Tables that can answer under a bound on the code.
class BoundedTable : public OneSidedTable {
 public:
  // Found only if Query finds the key with a code <= bound; *code holds
  // whatever Query stored.
  virtual bool BoundedQuery(const uint64_t& key, const uint64_t& bound,
                            uint64_t* code) const;
};

// The tables of one map, or of one key length of a structured map, by index.
using ApproxTableSet = std::vector<std::unique_ptr<ApproxTable>>;

class ApproxBuilderUtilLoader {
 public:
  ApproxBuilderUtilLoader() = delete;

  // Reads a table set; empty on failure, else N tables with
  // *table_mask = N - 1.
  static ApproxTableSet LoadTables(approx_map::InputReader* reader,
                                   int padding_factor, uint32_t* table_mask);

  // Raises the false-positive rates of every table by the comma-separated
  // shifts of `shifts` (the increase_false_pos_rate setting), one shift per
  // key length; table_sets[L - 1] holds the set of length L, empty for
  // lengths without one. The body of a structured map's IncreaseErrorRate.
  static bool IncreaseErrorRate(absl::string_view shifts,
                                absl::Span<ApproxTableSet> table_sets);
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_APPROX_TABLE_H_
