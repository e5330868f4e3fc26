// "dates": cuts the numbers of Chinese and Japanese dates from the date
// characters ("2020年五月", "3-5日"); the pieces go through the todo again.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_DATES_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_DATES_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocDates : public UniversalPreprocComponent {
 public:
  UniversalPreprocDates();
  ~UniversalPreprocDates() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

 private:
  // Tried in order; the first that matches cuts the token.
  std::vector<std::unique_ptr<re2::RE2>> patterns_;
  std::vector<std::string> rewrites_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_DATES_H_
