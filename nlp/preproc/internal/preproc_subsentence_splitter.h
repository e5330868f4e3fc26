// PreprocSubSentenceSplitter: a split-pass component that cuts every piece
// whose preprocessed form holds more blank-separated words than a budget
// into consecutive sub-pieces within the budget, so that no piece handed
// to a translation model exceeds its input length. A piece is measured by
// an inner pipeline (a PelloryLight built from the options) whose last step
// is normally a sub-word tokenizer in annotate mode; cuts fall at token
// boundaries, and a token that alone exceeds the budget is cut every
// `budget` characters of its raw text.
//
//   PreprocSubSentenceSplitter/subsplit_en_de
//       :epp_components="<specifications of the inner pipeline>"
//       :max_length=71:todo="upp:subsentence_splitter_tokenizer"
//
// Options: max_length (default 100, at least 1), todo, epp_components,
// spm_model, wpm_model, pellory_map (variables "name=value,..."),
// get_todo_from_options, strict, skip_in_training. Per call it reads the
// options "budget" (overrides max_length; empty counts as absent) and,
// with get_todo_from_options, "preproc_todo". A bad budget, or a strict
// splitter reading its todo from options that have none, fail the call
// (CheckCallOptions); a piece the inner pipeline cannot measure is left
// whole, with an error log.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_SUBSENTENCE_SPLITTER_H_
#define NLP_PREPROC_INTERNAL_PREPROC_SUBSENTENCE_SPLITTER_H_

#include <list>
#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/protos/segment.pb.h"

namespace nlp {

class PelloryLight;

class PreprocSubSentenceSplitter : public PreprocComponent {
 public:
  PreprocSubSentenceSplitter();
  ~PreprocSubSentenceSplitter() override;

  void Initialize(const std::string& options) override;
  void Split(const ExtendedPreprocOptions& options,
             SplittableSegment* segment) const override;
  absl::Status CheckCallOptions(
      const ExtendedPreprocOptions& options) const override;

  // Examines one piece; returns the piece to examine next (after the
  // piece, or after the sub-pieces that replaced it).
  SplittableSegment::Iterator SplitSegment(
      const ExtendedPreprocOptions& options, SplittableSegment* segment,
      const SplittableSegment::Iterator& piece) const;
  // Append cut offsets for the token(s) from `index` on and return the
  // index of the next token to consider. SplitLongToken cuts one token
  // every `budget` characters of its raw text; CombineTokensToSegment packs
  // whole tokens while their words fit the budget (INTERNAL when the range
  // ends at byte 0: tokens without offsets).
  absl::StatusOr<int> SplitLongToken(const Segment& segment, int budget,
                                     int index, std::list<int>* offsets) const;
  absl::StatusOr<int> CombineTokensToSegment(const Segment& segment,
                                             int budget, int index,
                                             std::list<int>* offsets) const;
  // The number of non-empty pieces of the text cut at blanks.
  static int GetNumTokens(absl::string_view text);

 private:
  bool SkipsCall(const ExtendedPreprocOptions& options) const;
  // The call's budget: "budget" when present and not empty, else
  // max_length_.
  absl::StatusOr<int> GetBudget(const ExtendedPreprocOptions& options) const;

  int max_length_ = 100;
  std::string todo_;
  std::unique_ptr<PelloryLight> pellory_light_;
  bool get_todo_from_options_ = false;
  bool strict_ = false;
  bool skip_in_training_ = false;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_SUBSENTENCE_SPLITTER_H_
