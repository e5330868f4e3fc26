// "right": cuts a closing bracket or quote off the end of a token ("abc)"
// gives "abc" and ")"), and a trailing run of 48 or more equal closing bytes
// in one piece.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_RIGHT_CLOSINGS_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_RIGHT_CLOSINGS_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocRightClosings : public UniversalPreprocComponent {
 public:
  static constexpr char kClosingSymbols[] = ")]}\"'";
  // Counted as the opening side counts, plus two: a run of 48 bytes will do.
  static constexpr int kMinSequenceLength = 50;

  UniversalPreprocRightClosings();
  ~UniversalPreprocRightClosings() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

  // The pattern's rewrite of `text` plus a space, by hand where that is
  // plain: a text without spaces whose last byte, a closing symbol, follows
  // an ASCII character other than a newline. False (and `cut` untouched)
  // elsewhere.
  static bool CutBeforeLastClosing(absl::string_view text, std::string* cut);

 private:
  std::unique_ptr<re2::RE2> closing_pattern_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_RIGHT_CLOSINGS_H_
