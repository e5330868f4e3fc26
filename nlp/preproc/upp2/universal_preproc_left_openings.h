// "left": cuts an opening bracket or quote off the front of a token
// ("(abc" gives "(" and "abc"), keeps a year written "'99" whole, and cuts a
// run of 50 or more equal opening bytes off in one piece.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_LEFT_OPENINGS_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_LEFT_OPENINGS_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocLeftOpenings : public UniversalPreprocComponent {
 public:
  // ( [ { " ' ` ¡ ¿: 10 bytes.
  static constexpr char kOpeningSymbols[] = "([{\"'`\xC2\xA1\xC2\xBF";
  static constexpr int kMinSequenceLength = 50;

  UniversalPreprocLeftOpenings();
  ~UniversalPreprocLeftOpenings() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

  // The opening pattern's rewrite of " <text> ", by hand where that is
  // plain: `text` starts with an opening symbol followed by an ASCII
  // character other than a newline, or by nothing. False (and `cut`
  // untouched) elsewhere.
  static bool CutAfterFirstOpening(absl::string_view text, std::string* cut);

 private:
  std::unique_ptr<re2::RE2> opening_pattern_;
  std::unique_ptr<re2::RE2> year_pattern_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_LEFT_OPENINGS_H_
