// The word-reordering model "MobileSortReordering": the transition-based
// sort reorderer over an in-memory model.
//   MobileSortReordering/<short name>:model_data_address=<hex>:model_data_size=<n>
#ifndef NLP_PREPROC_WORD_REORDERING_MOBILE_SORT_REORDERING_H_
#define NLP_PREPROC_WORD_REORDERING_MOBILE_SORT_REORDERING_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/word_reordering/word_reordering.h"

namespace nlp_kelp::mobile {
class SortReordering;
}  // namespace nlp_kelp::mobile

namespace nlp {

class MobileSortReordering : public WordReordering {
 public:
  MobileSortReordering();
  ~MobileSortReordering() override;

  // Options "model_file" (only empty), "model_data_address" and
  // "model_data_size". A model that does not load is kept: it gives every
  // segment its own order.
  void Initialize(const std::string& options) override;
  // The SHA-256 digest of the model bytes the options point to; empty when
  // the options do not name a model in memory.
  std::string InPlaceModelIdentity(const std::string& options) const override;
  bool NeedsParse() const override { return false; }
  bool SupportsNbest() const override { return false; }
  std::string Reorder(int32_t nbest, const AnnotatableSegment& segment,
                      std::vector<std::vector<int32_t>>* orders,
                      std::vector<double>* scores) const override;

 private:
  std::unique_ptr<nlp_kelp::mobile::SortReordering> reorderer_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_WORD_REORDERING_MOBILE_SORT_REORDERING_H_
