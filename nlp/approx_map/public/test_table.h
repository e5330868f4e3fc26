// An exact table of key/code pairs, for tests and small maps.
//
// Body after the table header: num_keys pairs of key and code (u64 each),
// then filler over the 16·num_keys bytes.
#ifndef NLP_APPROX_MAP_PUBLIC_TEST_TABLE_H_
#define NLP_APPROX_MAP_PUBLIC_TEST_TABLE_H_

#include <cstdint>
#include <map>

#include "nlp/approx_map/public/approx_table.h"

namespace nlp {

class TestTable : public BoundedTable {
 public:
  // The code is not compared with max_code.
  bool Query(const uint64_t& key, uint64_t* code) const override;
  // A repeated key keeps the later code.
  bool Load(approx_map::InputReader* reader, int padding_factor) override;

  const std::map<uint64_t, uint64_t>& table() const { return table_; }

 private:
  std::map<uint64_t, uint64_t> table_;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_TEST_TABLE_H_
