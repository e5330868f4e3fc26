// PreprocAddTrgLangToken: puts the target-language token "<2xx>" (xx the
// code under the key "2xx" of the call's options) as a meta token in front
// of the first segment that has tokens, telling the model which language to
// translate into. Tokenize pass.
//
//   PreprocAddTrgLangToken/trg[:strict=<b>][:skip_in_training=<b>]
//       [:enforce_backward_compatible_language_code=<b>]
//
// With strict a call without the "2xx" key fails before any component runs
// (CheckCallOptions). "trg_lang" and "use_yy2xx" are accepted and ignored.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_ADD_TRGLANG_TOKEN_H_
#define NLP_PREPROC_INTERNAL_PREPROC_ADD_TRGLANG_TOKEN_H_

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "nlp/preproc/internal/preproc_component.h"

namespace nlp {

class PreprocAddTrgLangToken : public PreprocComponent {
 public:
  PreprocAddTrgLangToken() { SetMode(PREPROC_TOKENIZE); }

  void Initialize(const std::string& options) override;
  void Tokenize(const ExtendedPreprocOptions& options,
                const std::vector<TokenizableSegment*>& segments)
      const override;
  // INVALID_ARGUMENT with strict and no target language.
  absl::Status CheckCallOptions(
      const ExtendedPreprocOptions& options) const override;

 private:
  // The code to write, "" when the options name none.
  std::string TargetLanguageCode(const ExtendedPreprocOptions& options) const;

  bool skip_in_training_ = false;
  bool enforce_backward_compatible_language_code_ = true;
  bool strict_ = false;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_ADD_TRGLANG_TOKEN_H_
