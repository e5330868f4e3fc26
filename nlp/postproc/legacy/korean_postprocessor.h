// The Korean postprocessor: one spacing pass that glues particles and
// endings to the word before them; none of the other steps runs.
#ifndef NLP_POSTPROC_LEGACY_KOREAN_POSTPROCESSOR_H_
#define NLP_POSTPROC_LEGACY_KOREAN_POSTPROCESSOR_H_

#include <set>
#include <string>

#include "nlp/postproc/legacy/base_postprocessor.h"

namespace nlp {
namespace legacy_postproc {

class KoreanPostProcessor : public BasePostProcessor {
 public:
  explicit KoreanPostProcessor(Language lang);

  bool PostProcess(Language language, absl::string_view source_sentence,
                   bool keep_initial_case, bool case_hint,
                   PreProcText* text) const override;
  void SetSpace(PreProcText* text) const override;
  void SetSpaceUnit(TextUnit* unit, int* apostrophes,
                    int* quotes) const override;

  // The 690 particles and endings, and the empty string.
  const std::set<std::string>& particle_set() const { return particle_set_; }

 private:
  std::set<std::string> particle_set_;
};

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_KOREAN_POSTPROCESSOR_H_
