// "num": cuts a number written directly against letters of scripts that
// do not separate numbers from words (Arabic, Hebrew, the Indic scripts,
// Thai, ...) from those letters.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_NUMBERS_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_NUMBERS_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocNumbers : public UniversalPreprocComponent {
 public:
  UniversalPreprocNumbers();
  ~UniversalPreprocNumbers() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

  // Whether the pattern can leave nothing to cut in `text`: ASCII text
  // without the pattern's white space has no script letter or space inside,
  // so it matches only a whole number, which comes back as itself.
  static bool CannotCut(absl::string_view text);

  // A character-class body of the 22 scripts.
  static const char kNonWesternCharacters[];

 private:
  std::unique_ptr<re2::RE2> pattern_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_NUMBERS_H_
