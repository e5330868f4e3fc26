// Small preprocessing components for tests, one per pass, registered in
// the group nlp::PreprocComponent by the library nlp_preproc_internal_testing
// (linked whole, so that the registrations survive).
//
//   PreprocTestSplitter  split     cuts each piece after every "at" byte
//                                  (default ','); counts "pieces"
//   PreprocTestUpper     tokenize  upper-cases the tokens (ASCII); counts
//                                  "tokens"
//   PreprocTestTagger    annotate  annotates each token's surface with
//                                  "tag" (default "t")
//   PreprocTestRecorder  arbitrary counts the pass it ran in ("split",
//                                  "tokenize", "annotate")
#ifndef NLP_PREPROC_INTERNAL_PREPROC_TEST_COMPONENTS_H_
#define NLP_PREPROC_INTERNAL_PREPROC_TEST_COMPONENTS_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_component.h"

namespace nlp {

class PreprocTestSplitter : public PreprocComponent {
 public:
  PreprocTestSplitter() { SetMode(PREPROC_SPLIT); }
  void Initialize(const std::string& options) override;
  void Split(const ExtendedPreprocOptions& options,
             SplittableSegment* segment) const override;

 private:
  char at_ = ',';
};

class PreprocTestUpper : public PreprocComponent {
 public:
  void Tokenize(const ExtendedPreprocOptions& options,
                const std::vector<TokenizableSegment*>& segments)
      const override;
};

class PreprocTestTagger : public PreprocComponent {
 public:
  PreprocTestTagger() { SetMode(PREPROC_ANNOTATE); }
  void Initialize(const std::string& options) override;
  void Annotate(const ExtendedPreprocOptions& options,
                const std::vector<AnnotatableSegment*>& segments)
      const override;

 private:
  std::string tag_ = "t";
};

class PreprocTestRecorder : public PreprocComponent {
 public:
  PreprocTestRecorder() { SetMode("arbitrary"); }
  void Split(const ExtendedPreprocOptions& options,
             SplittableSegment* segment) const override;
  void Tokenize(const ExtendedPreprocOptions& options,
                const std::vector<TokenizableSegment*>& segments)
      const override;
  void Annotate(const ExtendedPreprocOptions& options,
                const std::vector<AnnotatableSegment*>& segments)
      const override;
};

// Helpers of component tests: a segment of `text` (tokens split at spaces),
// the raw texts and surfaces of its tokens, and one segment run through a
// component's Tokenize.
Segment MakeSegment(absl::string_view text);
std::vector<std::string> Raws(const Segment& segment);
std::vector<std::string> Surfaces(const Segment& segment);
Segment RunTokenize(const PreprocComponent& component,
                    const ExtendedPreprocOptions& options, Segment segment);

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_TEST_COMPONENTS_H_
