// "finalpunct": cuts the last one or two of "!,;:.?" off a word ("word!!"
// gives "word" and "!!", fixed); a period that closes an abbreviation
// stays with it ("etc.," gives "etc." and ",").
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_FINAL_PUNCT_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_FINAL_PUNCT_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocFinalPunct : public UniversalPreprocComponent {
 public:
  static constexpr char kPuncts[] = "!,;:.?";

  UniversalPreprocFinalPunct();
  ~UniversalPreprocFinalPunct() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

 private:
  std::unique_ptr<re2::RE2> final_pattern_;
  std::unique_ptr<re2::RE2> abbreviation_pattern_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_FINAL_PUNCT_H_
