// "upp1_hyphen_splitter": cuts hyphen runs between words into tokens of
// their own ("well-known" gives "well", "-" and "known"), except between
// two digits and at either end of the token.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_UPP1_HYPHEN_SPLITTER_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_UPP1_HYPHEN_SPLITTER_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocUPP1HyphenSplitter : public UniversalPreprocComponent {
 public:
  UniversalPreprocUPP1HyphenSplitter();
  ~UniversalPreprocUPP1HyphenSplitter() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_UPP1_HYPHEN_SPLITTER_H_
