// "identity": a todo entry that changes nothing.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_IDENTITY_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_IDENTITY_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocIdentity : public UniversalPreprocComponent {
 public:
  UniversalPreprocIdentity();
  ~UniversalPreprocIdentity() override;

  void Initialize(const std::string& options) override;
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_IDENTITY_H_
