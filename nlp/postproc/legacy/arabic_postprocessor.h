// The Arabic-script postprocessor: maps ASCII punctuation to Arabic
// punctuation and resolves "@" join markers at the ends of tokens.
#ifndef NLP_POSTPROC_LEGACY_ARABIC_POSTPROCESSOR_H_
#define NLP_POSTPROC_LEGACY_ARABIC_POSTPROCESSOR_H_

#include <string>

#include "absl/container/flat_hash_map.h"
#include "nlp/postproc/legacy/base_postprocessor.h"

namespace nlp {
namespace legacy_postproc {

class ArabicPostProcessor : public BasePostProcessor {
 public:
  explicit ArabicPostProcessor(Language lang);

  bool Finish(PreProcText* text) const override;

  // A token "@x" joins the token before it, "x@" the token after it.
  void DeNormalize(PreProcText* text) const;
  // Maps each character of `word` into `out`; true when out differs.
  bool DeNormalizeToken(const std::string& word, std::string* out) const;

 private:
  absl::flat_hash_map<std::string, std::string> denormalization_map_;
};

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_ARABIC_POSTPROCESSOR_H_
