// The peeling procedure of the building side: decides, for a set of keys
// and the cells their hash functions point at, in which order and through
// which hash function each key gets a cell of its own, so that a Bloomier
// filter can be filled by setting the cells in reverse order.
#ifndef NLP_APPROX_MAP_INTERNAL_ORDERED_MATCHING_H_
#define NLP_APPROX_MAP_INTERNAL_ORDERED_MATCHING_H_

#include <cstdint>
#include <utility>
#include <vector>

class RandomBase;

namespace nlp {

class UniversalHash;

class OrderedMatching {
 public:
  OrderedMatching() = default;
  OrderedMatching(const OrderedMatching&) = delete;
  OrderedMatching& operator=(const OrderedMatching&) = delete;

  // The keys, hash records and generator stay the caller's and must outlive
  // the matching. num_hashes equals lhs_degree (one hash per node), or is 1
  // with lhs_degree 3 (the single three-way hash).
  bool Init(const std::vector<uint64_t>* keys, int lhs_degree,
            UniversalHash* hashes, int num_hashes, RandomBase* rnd);
  // New hash parameters for rhs_size nodes (overwriting the caller's
  // records), and the node degrees.
  bool Reset(uint32_t rhs_size);
  // One peeling run over the current hashes.
  bool AttemptMatching();
  // Searches sizes from ratio·(keys + slack) up and hash parameters until
  // a matching is found, or the size passes max_ratio·(keys + slack).
  // retries attempts at one size before the ratio rises by 0.01; with 0 the
  // ratio never rises and the search gives up after ten attempts.
  bool SolveMatching(float ratio, float max_ratio, int retries);
  // Hands out the placed keys in reverse placing order.
  bool GetNextNodeAndHashFunc(uint32_t* key_index, uint8_t* hash_index);
  // The key's lhs_degree node numbers.
  bool HashApproxKeyToRHSNodes(uint64_t key, uint32_t* nodes) const;
  // Logs how many nodes have each degree.
  bool PrintGraphStats() const;
  // Empties the matched bits and the degrees.
  bool DeleteGraph();

  uint32_t rhs_size() const { return rhs_size_; }

 private:
  bool ThreeWay() const { return num_hashes_ == 1 && lhs_degree_ == 3; }
  // Reset, up to ten times.
  bool ResetWithRetries(uint32_t rhs_size);

  bool solved_ = false;
  const std::vector<uint64_t>* keys_ = nullptr;
  std::vector<bool> matched_;
  std::vector<std::pair<uint32_t, uint8_t>> order_;
  // Unplaced keys per node; 255 marks a node a placed key took.
  std::vector<uint8_t> degrees_;
  uint32_t rhs_size_ = 0;
  uint8_t lhs_degree_ = 0;
  int32_t num_hashes_ = 0;
  UniversalHash* hashes_ = nullptr;
  RandomBase* rnd_ = nullptr;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_INTERNAL_ORDERED_MATCHING_H_
