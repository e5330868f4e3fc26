// The one process-wide entry to post-processing: every target language has
// one postprocessing component, created when the selector is first made.
#ifndef NLP_POSTPROC_LEGACY_POSTPROCESSOR_SELECTOR_H_
#define NLP_POSTPROC_LEGACY_POSTPROCESSOR_SELECTOR_H_

#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"

class PreProcText;

namespace nlp {
namespace legacy_postproc {

class PostProcessorSelector {
 public:
  // Created on first call, with a component for every language except
  // UNKNOWN_LANGUAGE; never freed.
  static PostProcessorSelector* GetSingletonPostProcessorSelector();

  // Post-processes `pptext` in place with the language's component and
  // returns its result. The component may change the number of tokens.
  bool PostProcess(i18n::languages::Language language,
                   absl::string_view source_sentence, bool keep_initial_case,
                   bool case_hint, PreProcText* pptext) const;
  // Loads `text` (units at tabs, tokens at spaces), then PostProcess.
  bool PostProcessString(i18n::languages::Language language,
                         absl::string_view text,
                         absl::string_view source_sentence,
                         bool keep_initial_case, bool case_hint,
                         PreProcText* pptext) const;

 private:
  PostProcessorSelector();
};

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_POSTPROCESSOR_SELECTOR_H_
