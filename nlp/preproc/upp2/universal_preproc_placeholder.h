// "placeholder": cuts numbered placeholders ("{1}", "{/2}") out of a token
// and keeps them whole.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_PLACEHOLDER_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_PLACEHOLDER_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocPlaceholder : public UniversalPreprocComponent {
 public:
  UniversalPreprocPlaceholder();
  ~UniversalPreprocPlaceholder() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

 private:
  std::unique_ptr<re2::RE2> split_pattern_;
  std::unique_ptr<re2::RE2> whole_pattern_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_PLACEHOLDER_H_
