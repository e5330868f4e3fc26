// Structured approximate maps: a value per key sequence of 1 to 32 elements,
// answered approximately. Each key length has its own table set (keyed by
// the IterHashFunc hash of the key) and a value table, shared by all
// lengths or one per length. The constraint a map was built with lets
// lookups walk a key one element at a time:
//   NoConstraint  every length is looked up on its own;
//   Affix         every leading part (Forward: prefix) or trailing part
//                 (Reverse: suffix) of a stored key is stored too, so a walk
//                 stops at the first absent length;
//   Bounded       moreover a key's code never exceeds its shorter affix's,
//                 so each probe is bounded by the previous code.
// "Affix" means prefix for Forward maps and suffix for Reverse maps.
//
// Stored form: the container prefix ("APPROX00", an nlp.StructuredParams
// block); num_table_sets and num_value_tables (int32 each, one block of 8);
// per set its set_index (int32, block of 4; keys of length set_index + 1),
// a value table (every set when there is one per set, only the first when
// one is shared) and the table set; then the uint64 seed (block of 8).
#ifndef NLP_APPROX_MAP_PUBLIC_STRUCTURED_MAP_H_
#define NLP_APPROX_MAP_PUBLIC_STRUCTURED_MAP_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "nlp/approx_map/public/approx_table.h"
#include "nlp/approx_map/public/iter_hash_func.h"
#include "nlp/approx_map/public/value_table.h"

namespace nlp {

class StructuredParams;

namespace approx_map {
class InputReader;
}  // namespace approx_map

// A lookup whose len lies outside 1 to 32 (GetValue and GetExtension: 1 to
// max_key_len()) answers false without writing any output; so do probes of
// lengths without a table set.
template <typename K, typename V, typename Hash>
class StructuredMap {
 public:
  StructuredMap(const StructuredMap&) = delete;
  StructuredMap& operator=(const StructuredMap&) = delete;
  virtual ~StructuredMap();

  // The value of the whole key.
  virtual bool GetValue(const K* keys, int len, V* value) const = 0;
  // The value of the longest stored affix; *found its length (0 if none).
  virtual bool GetLongestAffix(const K* keys, int len, V* value,
                               int* found) const = 0;
  // values[L − 1] = the value of the affix of length L for every stored L;
  // *longest the longest length found.
  virtual bool GetAllAffixes(const K* keys, int len, V* values,
                             int* longest) const = 0;
  // The value of the whole key, when its affix of length start is known to
  // be stored.
  virtual bool GetExtension(const K* keys, int len, int start,
                            V* value) const = 0;
  // The value of the longest stored affix longer than start; *found its
  // length.
  virtual bool GetLongestExtension(const K* keys, int len, int start,
                                   V* value, int* found) const = 0;

  // Reads a whole map; with override_constraint the stored constraint is
  // replaced by `constraint` before the class is chosen. Null after a
  // warning.
  static std::unique_ptr<StructuredMap> GetStructuredMap(
      approx_map::InputReader* reader, int padding_factor, int constraint,
      bool override_constraint);
  // The empty map of the class that the constraint and direction select.
  static std::unique_ptr<StructuredMap> SelectStructuredMapFromParam(
      const StructuredParams& params);

  // Reads the body after the parameters, then prepares the lookups and
  // applies the increase_false_pos_rate setting.
  bool Load(approx_map::InputReader* reader, int padding_factor);
  // One probe of the set of length len and the decoding of its code.
  bool Query(const uint64_t& hash, int len, V* value) const;
  // Raises the tables' false-positive rates by the increase_false_pos_rate
  // setting.
  bool IncreaseErrorRate();

  const StructuredParams& params() const { return *params_; }
  int max_key_len() const { return max_key_len_; }
  int num_value_tables() const { return num_value_tables_; }
  // Null for lengths without one.
  const ValueTable<V>* value_table(int len) const {
    return len >= 1 && len <= max_key_len_ ? value_tables_[len - 1] : nullptr;
  }
  // Empty for lengths without a set.
  const ApproxTableSet& table_set(int len) const;
  uint64_t seed() const { return seed_; }

 protected:
  explicit StructuredMap(const StructuredParams& params);

  virtual bool InitImpl() = 0;

  // The table of set len that h picks answers h; false for absent sets.
  bool Probe(uint64_t h, int len, uint64_t* code) const {
    const ApproxTableSet& set = table_sets_[len - 1];
    return !set.empty() && set[h & table_masks_[len - 1]]->Query(h, code);
  }
  bool Decode(int len, const uint64_t& code, V* value) const {
    const ValueTable<V>* table = value_tables_[len - 1];
    return table != nullptr && table->CodeToValue(code, value);
  }

  std::unique_ptr<StructuredParams> params_;
  int32_t max_key_len_ = 0;
  int32_t num_value_tables_ = 0;
  // Index length − 1; with one shared table every entry points to it.
  std::vector<const ValueTable<V>*> value_tables_;
  std::vector<std::unique_ptr<ValueTable<V>>> owned_value_tables_;
  std::vector<uint32_t> table_masks_;
  std::vector<ApproxTableSet> table_sets_;
  uint64_t seed_ = 0;
};

// NoConstraint: every length is hashed up front and looked up on its own.
template <typename K, typename V, typename Hash, typename Iter>
class StructuredIteratorMap : public StructuredMap<K, V, Hash> {
 public:
  explicit StructuredIteratorMap(const StructuredParams& params);

  bool GetValue(const K* keys, int len, V* value) const override;
  bool GetLongestAffix(const K* keys, int len, V* value,
                       int* found) const override;
  bool GetAllAffixes(const K* keys, int len, V* values,
                     int* longest) const override;
  bool GetExtension(const K* keys, int len, int start,
                    V* value) const override;
  bool GetLongestExtension(const K* keys, int len, int start, V* value,
                           int* found) const override;

 protected:
  bool InitImpl() override;

  std::unique_ptr<IterHashFunc<K, Hash, Iter>> hash_func_;
};

// Affix: walks the key with a running hash and stops at the first miss.
template <typename K, typename V, typename Hash, typename Iter>
class AffixMap : public StructuredIteratorMap<K, V, Hash, Iter> {
 public:
  using StructuredIteratorMap<K, V, Hash, Iter>::StructuredIteratorMap;

  bool GetValue(const K* keys, int len, V* value) const override;
  bool GetLongestAffix(const K* keys, int len, V* value,
                       int* found) const override;
  bool GetAllAffixes(const K* keys, int len, V* values,
                     int* longest) const override;
  bool GetExtension(const K* keys, int len, int start,
                    V* value) const override;
  bool GetLongestExtension(const K* keys, int len, int start, V* value,
                           int* found) const override;

 protected:
  // Every table must be one-sided.
  bool InitImpl() override;
};

// Bounded: walks like the affix map, each probe bounded by the code found
// at the previous position. GetLongestExtension is the unconstrained one.
template <typename K, typename V, typename Hash, typename Iter>
class BoundedMap : public StructuredIteratorMap<K, V, Hash, Iter> {
 public:
  using StructuredIteratorMap<K, V, Hash, Iter>::StructuredIteratorMap;

  bool GetValue(const K* keys, int len, V* value) const override;
  bool GetLongestAffix(const K* keys, int len, V* value,
                       int* found) const override;
  bool GetAllAffixes(const K* keys, int len, V* values,
                     int* longest) const override;
  bool GetExtension(const K* keys, int len, int start,
                    V* value) const override;
  // The bounded form of GetLongestExtension, probing from position
  // start − 1 on.
  virtual bool GetLongestExtensions(const K* keys, int len, int start,
                                    V* value, int* found) const;

 protected:
  // Every table must be a bounded table.
  bool InitImpl() override;

 private:
  bool BoundedProbe(uint64_t h, int len, const uint64_t& bound,
                    uint64_t* code) const {
    const std::vector<const BoundedTable*>& set = bounded_tables_[len - 1];
    return !set.empty() &&
           set[h & this->table_masks_[len - 1]]->BoundedQuery(h, bound, code);
  }

  // The tables of each set viewed as bounded tables (not owned).
  std::vector<std::vector<const BoundedTable*>> bounded_tables_;
};

template <typename K, typename V, typename Hash>
using ForwardMap = StructuredIteratorMap<K, V, Hash, ForwardIter<K>>;
template <typename K, typename V, typename Hash>
using ReverseMap = StructuredIteratorMap<K, V, Hash, ReverseIter<K>>;
template <typename K, typename V, typename Hash>
using PrefixMap = AffixMap<K, V, Hash, ForwardIter<K>>;
template <typename K, typename V, typename Hash>
using SuffixMap = AffixMap<K, V, Hash, ReverseIter<K>>;
template <typename K, typename V, typename Hash>
using BoundedPrefixMap = BoundedMap<K, V, Hash, ForwardIter<K>>;
template <typename K, typename V, typename Hash>
using BoundedSuffixMap = BoundedMap<K, V, Hash, ReverseIter<K>>;

// The instance of the n-gram language model: word ids to score codes.
using NGramStructuredMap = StructuredMap<uint32_t, uint64_t, OfflineNGramHash>;

extern template class StructuredMap<uint32_t, uint64_t, OfflineNGramHash>;
extern template class StructuredIteratorMap<uint32_t, uint64_t,
                                            OfflineNGramHash,
                                            ForwardIter<uint32_t>>;
extern template class StructuredIteratorMap<uint32_t, uint64_t,
                                            OfflineNGramHash,
                                            ReverseIter<uint32_t>>;
extern template class AffixMap<uint32_t, uint64_t, OfflineNGramHash,
                               ForwardIter<uint32_t>>;
extern template class AffixMap<uint32_t, uint64_t, OfflineNGramHash,
                               ReverseIter<uint32_t>>;
extern template class BoundedMap<uint32_t, uint64_t, OfflineNGramHash,
                                 ForwardIter<uint32_t>>;
extern template class BoundedMap<uint32_t, uint64_t, OfflineNGramHash,
                                 ReverseIter<uint32_t>>;

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_STRUCTURED_MAP_H_
