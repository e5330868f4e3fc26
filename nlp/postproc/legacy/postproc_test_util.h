// Runs a postprocessor over one unit of tokens and renders the result.
#ifndef NLP_POSTPROC_LEGACY_POSTPROC_TEST_UTIL_H_
#define NLP_POSTPROC_LEGACY_POSTPROC_TEST_UTIL_H_

#include <string>
#include <vector>

#include "nlp/postproc/legacy/base_postprocessor.h"
#include "nlp/preproc/internal/preproc_text.h"

namespace nlp {
namespace legacy_postproc {

inline std::string Render(const BasePostProcessor& postprocessor,
                          std::vector<std::string> tokens,
                          absl::string_view source = "Source",
                          bool keep_initial_case = false) {
  PreProcText text(&tokens);
  postprocessor.PostProcess(postprocessor.GetLanguage(), source,
                            keep_initial_case, false, &text);
  return text.GetRawString();
}

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_POSTPROC_TEST_UTIL_H_
