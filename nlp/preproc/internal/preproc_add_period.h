// PreprocAddPeriod: gives a short segment that does not end in punctuation
// an artificial full stop in the script of its language ("。" for "ja",
// "।" for "hi", "." for codes not in its table) and marks the segment
// HAS_PERIOD_TRICK. In the tokenize pass the period becomes a token after
// the last real token; in the annotate pass it is recorded as a surface
// insertion to that token's right.
//
//   PreprocAddPeriod/add_period[:max_sent_len=<n>][:ignore_punct_sequences=<b>]
//       [:use_wpm_tokens=<b>][:skip_in_training=<b>][:mode=annotate|tokenize]
//
// Counts "num-added-artificial-period".
#ifndef NLP_PREPROC_INTERNAL_PREPROC_ADD_PERIOD_H_
#define NLP_PREPROC_INTERNAL_PREPROC_ADD_PERIOD_H_

#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/protos/segment.pb.h"

namespace nlp {

class PreprocAddPeriod : public PreprocComponent {
 public:
  static constexpr char kDefault[] = ".";
  static constexpr char kEos[] = "</s>";
  static constexpr char kCounterName[] = "num-added-artificial-period";

  PreprocAddPeriod();

  void Initialize(const std::string& options) override;
  void Tokenize(const ExtendedPreprocOptions& options,
                const std::vector<TokenizableSegment*>& segments)
      const override;
  void Annotate(const ExtendedPreprocOptions& options,
                const std::vector<AnnotatableSegment*>& segments)
      const override;

  // Whether the token's raw text ends in a punctuation character (with
  // ignore_punct_sequences, not in a run of two).
  bool EndsWithPunctuation(const Token& token) const;
  // One segment; instantiated for TokenizableSegment and
  // AnnotatableSegment.
  template <typename SegmentView>
  void AddPeriod(absl::string_view language_code, SegmentView* segment) const;

 private:
  void ResetToDefaults();

  absl::flat_hash_map<std::string, std::string> periods_;
  int max_sent_len_ = 5;
  bool ignore_punct_sequences_ = false;
  bool use_wpm_tokens_ = false;
  bool skip_in_training_ = false;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_ADD_PERIOD_H_
