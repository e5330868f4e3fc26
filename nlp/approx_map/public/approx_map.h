// The string-keyed approximate map: a signed 64-bit value per text, answered
// approximately (a text never stored may be answered at the false-positive
// rate the map was built with). It reads its container in place.
//
// Stored form: the container prefix ("APPROX00", an nlp.ApproxParams block),
// then a value table, a table set and the uint64 seed of the key hash (a
// block of 8). A text's key is VANTRx_Hash64StringWithSeed(text, seed); the
// low bits of the key pick its table.
#ifndef NLP_APPROX_MAP_PUBLIC_APPROX_MAP_H_
#define NLP_APPROX_MAP_PUBLIC_APPROX_MAP_H_

#include <cstdint>
#include <memory>
#include <string>

#include "nlp/approx_map/public/approx_table.h"
#include "nlp/approx_map/public/value_table.h"

namespace nlp {

class ApproxParams;

namespace approx_map {
class InputReader;
}  // namespace approx_map

struct StringApproxMapHash {
  uint64_t operator()(const std::string& key, uint64_t seed) const;
};

template <typename K, typename V, typename Hash>
class ApproxMap {
 public:
  ApproxMap(const ApproxMap&) = delete;
  ApproxMap& operator=(const ApproxMap&) = delete;
  ~ApproxMap();

  // Loads a map from [input, input + size), which must outlive it;
  // *bytes_loaded receives the bytes consumed, also on failure. Null after
  // a warning on a format fault; null without reading when input is null
  // or padding_factor below 1.
  static std::unique_ptr<ApproxMap> GetApproxMap(const void* input,
                                                 uint64_t size,
                                                 uint64_t* bytes_loaded,
                                                 int padding_factor);
  // Loads a map from the reader's position.
  static std::unique_ptr<ApproxMap> GetApproxMap(
      approx_map::InputReader* reader, int padding_factor);

  // Reads the value table, the table set and the seed.
  bool Load(approx_map::InputReader* reader, int padding_factor);

  // False, leaving *value alone, when the key is not found or its code has
  // no value.
  bool GetValue(const K& key, V* value) const;
  bool Query(const uint64_t& hashed_key, V* value) const;

  const ApproxParams& params() const { return *params_; }
  const ValueTable<V>& value_table() const { return *value_table_; }
  uint32_t table_mask() const { return table_mask_; }
  uint64_t seed() const { return seed_; }

 private:
  explicit ApproxMap(const ApproxParams& params);

  std::unique_ptr<ApproxParams> params_;
  std::unique_ptr<ValueTable<V>> value_table_;
  uint32_t table_mask_ = 0;
  ApproxTableSet tables_;
  uint64_t seed_ = 0;
  Hash hash_;
};

using StringApproxMap = ApproxMap<std::string, int64_t, StringApproxMapHash>;

extern template class ApproxMap<std::string, int64_t, StringApproxMapHash>;

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_APPROX_MAP_H_
