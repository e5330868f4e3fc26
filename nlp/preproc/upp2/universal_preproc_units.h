// "units": cuts a time of day from its am/pm marker ("10pm", "10:30a.m.");
// both pieces are fixed.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_UNITS_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_UNITS_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocUnits : public UniversalPreprocComponent {
 public:
  UniversalPreprocUnits();
  ~UniversalPreprocUnits() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

 private:
  std::unique_ptr<re2::RE2> pattern_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_UNITS_H_
