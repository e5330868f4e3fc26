// "emoticons": cuts a trailing emoticon of a fixed list off a token and
// keeps it whole ("hello:-)" gives "hello" and ":-)").
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_EMOTICONS_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_EMOTICONS_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocEmoticons : public UniversalPreprocComponent {
 public:
  UniversalPreprocEmoticons();
  ~UniversalPreprocEmoticons() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;

  // In the order they are tried.
  static const std::vector<std::string> kEmoticonStrings;

 private:
  // The last bytes of the emoticons: a text ending otherwise ends with none.
  upp_internal::ByteSet last_bytes_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_EMOTICONS_H_
