// PreprocC2C: converts the tokens of Chinese segments between simplified
// and traditional characters with the Chinese script converter; every token
// of a converted segment gets its converted surface as raw text and
// surface. Tokenize pass.
//
//   PreprocC2C/c2c:direction=SC2TC|TC2SC[:activate_languages=<list>]
//
// Without activate_languages segments of every language are converted. The
// engine is the one the flag c2c_converter names; a name no engine is
// registered under is a configuration error.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_C2C_H_
#define NLP_PREPROC_INTERNAL_PREPROC_C2C_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "i18n/cjk/c2c/c2c_converter_interface.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/preproc/internal/preproc_component.h"

class C2CConverter;

namespace nlp {

class PreprocC2C : public PreprocComponent {
 public:
  PreprocC2C();
  ~PreprocC2C() override;

  void Initialize(const std::string& options) override;
  void Tokenize(const ExtendedPreprocOptions& options,
                const std::vector<TokenizableSegment*>& segments)
      const override;

  C2CDirection direction() const { return c2c_direction_; }

 private:
  std::set<i18n::languages::Language> active_languages_;
  C2CDirection c2c_direction_ = NOC2C;
  std::unique_ptr<C2CConverter> converter_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_C2C_H_
