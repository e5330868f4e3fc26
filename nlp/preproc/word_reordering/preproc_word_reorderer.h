// The preprocessing component "PreprocWordReorderer": gives every token of
// a segment its position in the order a word-reordering model predicts, as
// the first label of its REORDERING annotation.
//   PreprocWordReorderer/<short name>:spec="<WordReordering spec>"
//       [:nbest=<n>][:use_singleton_factory=<bool>]
#ifndef NLP_PREPROC_WORD_REORDERING_PREPROC_WORD_REORDERER_H_
#define NLP_PREPROC_WORD_REORDERING_PREPROC_WORD_REORDERER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/internal/preproc_component.h"

namespace nlp {

class WordReordering;
class WordReorderingFactory;

class PreprocWordReorderer : public PreprocComponent {
 public:
  PreprocWordReorderer();
  ~PreprocWordReorderer() override;

  // With use_singleton_factory (the default) components with one spec share
  // one model for the life of the process; otherwise the model is owned.
  void Initialize(const std::string& options) override;
  // Segments with only whitespace get nothing; an order that is not a
  // permutation of the segment's tokens leaves the segment alone.
  void Annotate(const ExtendedPreprocOptions& options,
                const std::vector<AnnotatableSegment*>& segments)
      const override;

 private:
  const WordReordering* reorderer_ = nullptr;
  int32_t nbest_ = 1;
  std::unique_ptr<WordReorderingFactory> owned_factory_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_WORD_REORDERING_PREPROC_WORD_REORDERER_H_
