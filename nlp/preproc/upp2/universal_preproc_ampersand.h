// "ampersand": keeps one or two capitals on each side of an ampersand
// ("AT&T", "R&D") as one fixed token.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_AMPERSAND_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_AMPERSAND_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocAmpersand : public UniversalPreprocComponent {
 public:
  UniversalPreprocAmpersand();
  ~UniversalPreprocAmpersand() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

 private:
  std::unique_ptr<re2::RE2> pattern_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_AMPERSAND_H_
