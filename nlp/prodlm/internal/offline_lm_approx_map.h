// The compact n-gram language model: quantised scores of word-id sequences
// in a structured approximate map, read in place from a memory block that
// must outlive the model. The package engine opens it through the opener
// seam below; this library registers the real opener at start-up.
//
// Block (little-endian; pf is the caller's padding factor):
//   "SANDOM00"                         8
//   subtype 0x0000000100000000         8
//   metadata size N                    uint64
//   serialized ProdLMMetaData          N
//   max order                          int32, then filler over N + 28
//   the structured map (Reverse for suffix lookups), read with the same pf
// The map's value for an n-gram of order k is the code of its score under
// an EqualSizeBinQuantizer(maxvalue[k − 1], nbits[k − 1]).
#ifndef NLP_PRODLM_INTERNAL_OFFLINE_LM_APPROX_MAP_H_
#define NLP_PRODLM_INTERNAL_OFFLINE_LM_APPROX_MAP_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/statusor.h"

class ProdLMMetaData;
class Quantizer;

namespace nlp {
struct OfflineNGramHash;
template <typename K, typename V, typename Hash>
class StructuredMap;
namespace approx_map {
class InputReader;
}  // namespace approx_map
}  // namespace nlp

class OfflineLMApproxMap {
 public:
  // "SANDOM00" and the only subtype, read as little-endian words.
  static constexpr uint64_t kApproxMapLMFileCode = 0x30304D4F444E4153ull;
  static constexpr uint64_t kDefaultSubTypeCode = 0x0000000100000000ull;

  // Loads the model from [data, data + size); *success tells whether it
  // loaded (a model that did not must not be used) and *bytes_loaded how
  // many bytes the load consumed, filler included. Fatal for a padding
  // factor below 1.
  OfflineLMApproxMap(void* data, uint64_t size, int padding_factor,
                     bool* success, uint64_t* bytes_loaded);
  OfflineLMApproxMap(const OfflineLMApproxMap&) = delete;
  OfflineLMApproxMap& operator=(const OfflineLMApproxMap&) = delete;
  virtual ~OfflineLMApproxMap();

  // False at the first format fault, after an error line naming it.
  bool Load(nlp::approx_map::InputReader* reader, int padding_factor);

  // ids hold n word ids, oldest first. Every lookup answers false, leaving
  // its outputs alone, for n outside 1 to max_order() and for a stored code
  // beyond its order's quantiser.
  //
  // The code of the whole sequence.
  bool Lookup(const uint32_t* ids, int n, uint64_t* code) const;
  // The code of the longest stored walk from the newest word back (oldest
  // forwards in a Forward model); *nfound its length. A miss sets *nfound
  // to 0.
  bool LookupWithBackoff(const uint32_t* ids, int n, int* nfound,
                         uint64_t* code) const;
  // The same, decoded by the quantiser of the order found.
  bool Lookup(const uint32_t* ids, int n, float* value) const;
  bool LookupWithBackoff(const uint32_t* ids, int n, int* nfound,
                         float* value) const;

  // The word-fingerprint function the ids were made with; empty when the
  // metadata does not say or cannot be read. Virtual for test doubles.
  virtual std::string GetVocabFingerprintingName() const;

  const ProdLMMetaData& metadata() const { return *metadata_; }
  int max_order() const { return max_order_; }

 protected:
  // An empty model that answers no lookup (for test doubles).
  OfflineLMApproxMap();

 private:
  using NGramMap = nlp::StructuredMap<uint32_t, uint64_t, nlp::OfflineNGramHash>;

  // Whether the whole block loaded (a failed load may leave a map).
  bool Loaded() const;
  // Whether code fits the quantiser of that order.
  bool CodeFits(int order, uint64_t code) const;

  std::unique_ptr<ProdLMMetaData> metadata_;
  int32_t max_order_ = 0;
  std::unique_ptr<NGramMap> map_;
  // Entry k decodes the codes of order k + 1.
  std::vector<std::unique_ptr<Quantizer>> quantizers_;
};

// Opens the model stored in place in data (mode 1 for segment version 1.0,
// 8 for 1.1); *used receives the bytes it consumed.
using OfflineLMApproxMapOpener =
    std::function<absl::StatusOr<std::unique_ptr<OfflineLMApproxMap>>(
        void* data, uint64_t size, int mode, uint64_t* used)>;
void RegisterOfflineLMApproxMapOpener(OfflineLMApproxMapOpener opener);
// FailedPrecondition when no model library is registered.
absl::StatusOr<std::unique_ptr<OfflineLMApproxMap>> OpenOfflineLMApproxMap(
    void* data, uint64_t size, int mode, uint64_t* used);

// The real opener, which this library registers at start-up: the mode is
// the padding factor. Tests that swap in a double register it back.
absl::StatusOr<std::unique_ptr<OfflineLMApproxMap>> OpenApproxMapLanguageModel(
    void* data, uint64_t size, int mode, uint64_t* used);

#endif  // NLP_PRODLM_INTERNAL_OFFLINE_LM_APPROX_MAP_H_
